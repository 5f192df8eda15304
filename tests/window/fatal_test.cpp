// A failed check shows "Fatal Error" in a message box, waits for the user, then ends
// the process with -1. The test answers the box as a user would, through XTEST.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "support/files.h"
#include "support/process.h"
#include "support/x_input.h"
#include "support/x_server.h"

namespace {

enum class Answer { kEnter, kEscape, kClickOk };

void AnswerBox(Window box, Answer answer) {
  Display* d = TestDisplay();
  XSetInputFocus(d, box, RevertToParent, CurrentTime);
  XSync(d, False);
  if (answer == Answer::kClickOk) {
    XWindowAttributes attributes;
    XGetWindowAttributes(d, box, &attributes);
    Window child;
    int x, y;
    XTranslateCoordinates(d, box, DefaultRootWindow(d), attributes.width / 2,
                          attributes.height - 16 - 13, &x, &y, &child);
    MovePointer(x, y);
    PressButton(1);
    ReleaseButton(1);
  } else {
    TapKey(answer == Answer::kEnter ? XK_Return : XK_Escape);
  }
  XSync(d, False);
}

TEST(FatalError, FailedCheckShowsTheBoxAndExitsWithMinusOne) {
  ASSERT_TRUE(StartPrivateXServer());
  for (Answer answer : {Answer::kEnter, Answer::kEscape, Answer::kClickOk}) {
    TempDir dir;
    ProcessOptions options;
    options.errors = dir.Path("stderr");
    Process helper;
    ASSERT_TRUE(helper.Start({FATAL_HELPER}, options));
    Window box = WaitForViewableWindow("Fatal Error");
    EXPECT_NE(box, 0u);
    if (box) AnswerBox(box, answer);
    EXPECT_EQ(helper.Wait(kPatienceMs), 255) << int(answer);
    std::string stderr_text = ReadFile(options.errors);
    EXPECT_NE(stderr_text.find("Fatal Error: Assertion failed on line #"), std::string::npos)
        << stderr_text;
    EXPECT_NE(stderr_text.find("fatal_helper.cpp:\n\nanswer == 42."), std::string::npos)
        << stderr_text;
    XSync(TestDisplay(), False);
    EXPECT_EQ(FindTopLevelWindow("Fatal Error"), 0u);
  }
}

}  // namespace
