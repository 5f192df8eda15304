// The real road of a key press under the X server: XTEST input reaches the polling
// thread's raw events and arrives at Input::Think as keys, names and characters.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"
#include "private_x_server.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct Recorder : KeyListener {
  std::vector<std::string> events;
  Recorder() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent &event) override {
    if (event.IsNothing()) return;
    static const char *const kKinds[] = {"tick", "release", "press", "repeat", "double"};
    events.push_back(std::string(kKinds[event.GetType()]) + " " + event.GetMainKey().GetName());
  }
};

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class XInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(StartPrivateXServer());
    System::Init();
    KestWindowSettings settings;
    settings.is_resizable = false;
    ASSERT_TRUE(window()->Create(320, 240, false, settings));
  }

  void SetUp() override {
    ASSERT_TRUE(window()->IsCreated());
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    Frames(3);  // past the first frame after creation, which counts as a loss of focus
    recorder_.events.clear();
  }
  void TearDown() override { XCloseDisplay(display_); }

  void Frames(int n) {
    for (int i = 0; i < n; i++) {
      Wait(15);
      system()->Think();
    }
  }
  // Sends, waits for two polls, and runs one frame.
  void Frame() {
    XFlush(display_);
    Wait(30);
    system()->Think();
  }
  void Key(KeySym sym, bool press) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, sym), press, CurrentTime);
  }
  void Tap(KeySym sym) {
    Key(sym, true);
    Key(sym, false);
  }
  void Button(int button, bool press) {
    XTestFakeButtonEvent(display_, button, press, CurrentTime);
  }

  Display *display_ = nullptr;
  Recorder recorder_;
};

using Events = std::vector<std::string>;

TEST_F(XInputTest, KeysArriveInTheFrameTheyWerePressed) {
  Key(XK_a, true);
  Frame();
  EXPECT_EQ(recorder_.events, Events{"press A"});
  EXPECT_TRUE(input()->IsKeyDownNow(KeyId('a', -1)));
  EXPECT_TRUE(input()->WasKeyPressed(KeyId('a', -1), false));
  EXPECT_EQ(input()->GetAsciiValue(KeyId('a', -1)), 'a');
  Key(XK_Shift_L, true);
  Frame();
  EXPECT_EQ(input()->GetAsciiValue(KeyId('a', -1)), 'A');
  Key(XK_Shift_L, false);
  Key(XK_Shift_L, false);  // a repeated release, as xdotool sends
  Key(XK_a, false);
  Frame();
  EXPECT_EQ(recorder_.events,
            (Events{"press A", "press Left shift", "release Left shift", "release A"}));
  EXPECT_FALSE(input()->IsKeyDownNow(kKeyEitherShift));
}

TEST_F(XInputTest, ExtendedAndNamedKeys) {
  for (KeySym sym : {XK_Up, XK_KP_Enter, XK_Delete, XK_F12, XK_grave, XK_Control_R, XK_Super_L})
    Tap(sym);
  Frame();
  // The Windows key has no key here.
  EXPECT_EQ(recorder_.events,
            (Events{"press Up", "release Up", "press Key pad enter", "release Key pad enter",
                    "press Delete", "release Delete", "press F12", "release F12", "press `",
                    "release `", "press Right control", "release Right control"}));
}

TEST_F(XInputTest, ATapBetweenTwoPollsGivesBothEventsInOrder) {
  Tap(XK_Return);
  Frame();
  EXPECT_EQ(recorder_.events, (Events{"press Enter", "release Enter"}));
  EXPECT_TRUE(input()->IsKeyDownFrame(kKeyEnter));
  EXPECT_TRUE(input()->WasKeyPressed(kGuiKeyConfirm, false));
  EXPECT_FALSE(input()->IsKeyDownNow(kKeyEnter));
}

TEST_F(XInputTest, WheelAndButtons) {
  Button(4, true);
  Button(4, false);
  Frame();
  EXPECT_EQ(recorder_.events, Events{"press Mouse wheel up"});
  Button(5, true);
  Button(5, false);
  Button(1, true);
  Button(1, false);
  Button(3, true);
  Frame();
  EXPECT_EQ(recorder_.events,
            (Events{"press Mouse wheel up", "press Mouse wheel down", "press Left mouse button",
                    "release Left mouse button", "press Right mouse button"}));
  EXPECT_TRUE(input()->IsKeyDownNow(kGuiKeySecondaryClick));
  Button(3, false);
  Frame();
  EXPECT_FALSE(input()->IsKeyDownNow(kMouseRButton));
}

TEST_F(XInputTest, RelativeMotionAndTheCursor) {
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, 400, 300);
  Frame();
  int x, y;
  Os::GetWindowPosition(window()->GetOsData(), &x, &y);
  EXPECT_EQ(input()->GetMouseX(), 400 - x);
  EXPECT_EQ(input()->GetMouseY(), 300 - y);
  XTestFakeRelativeMotionEvent(display_, 0, -20, CurrentTime);
  Frame();
  EXPECT_TRUE(input()->IsKeyDownFrame(kMouseUp));
  EXPECT_EQ(input()->GetMouseY(), 280 - y);
}

TEST_F(XInputTest, LockKeys) {
  bool caps = input()->IsCapsLockSet();
  Tap(XK_Caps_Lock);
  Frame();
  EXPECT_EQ(input()->IsCapsLockSet(), !caps);
  EXPECT_EQ(input()->GetAsciiValue(KeyId('q', -1)), caps ? 'q' : 'Q');
  Tap(XK_Caps_Lock);
  Frame();
  EXPECT_EQ(input()->IsCapsLockSet(), caps);

  bool num = input()->IsNumLockSet();
  Tap(XK_Num_Lock);
  Frame();
  EXPECT_EQ(input()->IsNumLockSet(), !num);
  EXPECT_EQ(input()->GetAsciiValue(kKeyPad7), num ? 0 : '7');
  Tap(XK_Num_Lock);
  Frame();
}

TEST_F(XInputTest, NothingCountsWithoutTheFocus) {
  XSetInputFocus(display_, None, RevertToNone, CurrentTime);
  Frame();
  Frames(2);
  recorder_.events.clear();
  Tap(XK_b);
  Frame();
  EXPECT_TRUE(recorder_.events.empty());
  XSetInputFocus(display_, window()->GetOsData()->window, RevertToParent, CurrentTime);
  Frame();
  Frames(2);
  Tap(XK_b);
  Frame();
  EXPECT_EQ(recorder_.events, (Events{"press B", "release B"}));
}

TEST_F(XInputTest, WaitForKeyPressReturnsTheKey) {
  std::thread typist([] {
    Display *d = XOpenDisplay(nullptr);
    Wait(100);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_x), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_x), False, CurrentTime);
    XCloseDisplay(d);
  });
  EXPECT_EQ(input()->WaitForKeyPress(false, false, false), KeyId('x', -1));
  typist.join();
}

// Closes the window after a few ticks, from inside the input update.
struct Closer : KeyListener {
  int ticks = 0;
  Closer() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent &event) override {
    if (event.IsNothing() && ++ticks == 20) window()->Destroy();
  }
};

TEST_F(XInputTest, WaitForKeyPressEndsWhenTheWindowGoes) {
  Closer closer;
  EXPECT_EQ(input()->WaitForKeyPress(true, true, true), kNoKey);
  EXPECT_FALSE(window()->IsCreated());
}

}  // namespace
