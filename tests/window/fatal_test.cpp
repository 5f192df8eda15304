// A failed check shows "Fatal Error" in a message box, waits for the user, then ends
// the process with -1. The test answers the box as a user would, through XTEST.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Os.h"
#include "test_support.h"

namespace {

Window FindWindowNamed(const char *name) {
  Display *d = TestDisplay();
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) {
    char *title = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(d, children[i], &title) && title && std::string(title) == name &&
        XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
      found = children[i];
    if (title) XFree(title);
  }
  if (children) XFree(children);
  return found;
}

Window WaitForWindowNamed(const char *name) {
  for (int i = 0; i < 500; i++) {
    if (Window window = FindWindowNamed(name)) return window;
    usleep(10000);
  }
  return 0;
}

// Waits up to five seconds for the child; kills it if it is still there.
int WaitForExit(pid_t pid) {
  for (int i = 0; i < 500; i++) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -2000;
}

enum class Answer { kEnter, kEscape, kClickOk };

void AnswerBox(Window box, Answer answer) {
  Display *d = TestDisplay();
  XSetInputFocus(d, box, RevertToParent, CurrentTime);
  XSync(d, False);
  if (answer == Answer::kClickOk) {
    XWindowAttributes attributes;
    XGetWindowAttributes(d, box, &attributes);
    Window child;
    int x, y;
    XTranslateCoordinates(d, box, DefaultRootWindow(d), attributes.width / 2,
                          attributes.height - 16 - 13, &x, &y, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
  } else {
    KeyCode key = XKeysymToKeycode(d, answer == Answer::kEnter ? XK_Return : XK_Escape);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
  }
  XSync(d, False);
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof(buffer))) > 0) text.append(buffer, size_t(n));
  return text;
}

TEST(FatalError, FailedCheckShowsTheBoxAndExitsWithMinusOne) {
  ASSERT_TRUE(StartPrivateXServer());
  for (Answer answer : {Answer::kEnter, Answer::kEscape, Answer::kClickOk}) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(err[1], 2);
      close(err[0]);
      execl(FATAL_HELPER, FATAL_HELPER, static_cast<char *>(nullptr));
      _exit(127);
    }
    close(err[1]);
    Window box = WaitForWindowNamed("Fatal Error");
    EXPECT_NE(box, 0u);
    if (box) AnswerBox(box, answer);
    EXPECT_EQ(WaitForExit(pid), 255) << int(answer);
    std::string stderr_text = ReadAll(err[0]);
    close(err[0]);
    EXPECT_NE(stderr_text.find("Fatal Error: Assertion failed on line #"), std::string::npos)
        << stderr_text;
    EXPECT_NE(stderr_text.find("fatal_helper.cpp:\n\nanswer == 42."), std::string::npos)
        << stderr_text;
    XSync(TestDisplay(), False);
    EXPECT_EQ(FindWindowNamed("Fatal Error"), 0u);
  }
}

}  // namespace
