// The real road of a key press under the X server: XTEST input reaches the polling
// thread's raw events and arrives at Input::Think as keys, names and characters.
#include <gtest/gtest.h>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "Os.h"
#include "support/window.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Repeats are left out: how many a held key makes is up to how long its frames take
// (the key model's tests time them exactly).
struct Recorder : KeyListener {
  std::vector<std::string> events;
  Recorder() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.IsNothing() || event.IsRepeatPress()) return;
    static const char* const kKinds[] = {"tick", "release", "press", "repeat", "double"};
    events.push_back(std::string(kKinds[event.GetType()]) + " " + event.GetMainKey().GetName());
  }
};

// Key presses go through the X server: each test runs on one of its own.
class XInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { OpenWindowForInput(320, 240); }

  void SetUp() override {
    ASSERT_TRUE(window()->IsCreated());
    ThinkAfterInput(3);  // past the first frame after creation, which counts as a loss of focus
    recorder_.events.clear();
  }

  Recorder recorder_;
};

using Events = std::vector<std::string>;

TEST_F(XInputTest, KeysArriveInTheFrameTheyWerePressed) {
  PressKey(XK_a);
  ThinkAfterInput();
  EXPECT_EQ(recorder_.events, Events{"press A"});
  EXPECT_TRUE(input()->IsKeyDownNow(KeyId('a', -1)));
  EXPECT_TRUE(input()->WasKeyPressed(KeyId('a', -1), false));
  EXPECT_EQ(input()->GetAsciiValue(KeyId('a', -1)), 'a');
  PressKey(XK_Shift_L);
  ThinkAfterInput();
  EXPECT_EQ(input()->GetAsciiValue(KeyId('a', -1)), 'A');
  ReleaseKey(XK_Shift_L);
  ReleaseKey(XK_Shift_L);  // a repeated release, as xdotool sends
  ReleaseKey(XK_a);
  ThinkAfterInput();
  EXPECT_EQ(recorder_.events,
            (Events{"press A", "press Left shift", "release Left shift", "release A"}));
  EXPECT_FALSE(input()->IsKeyDownNow(kKeyEitherShift));
}

TEST_F(XInputTest, ExtendedAndNamedKeys) {
  for (unsigned long sym :
       {XK_Up, XK_KP_Enter, XK_Delete, XK_F12, XK_grave, XK_Control_R, XK_Super_L})
    TapKey(sym);
  ThinkAfterInput();
  // The Windows key has no key here.
  EXPECT_EQ(recorder_.events,
            (Events{"press Up", "release Up", "press Key pad enter", "release Key pad enter",
                    "press Delete", "release Delete", "press F12", "release F12", "press `",
                    "release `", "press Right control", "release Right control"}));
}

TEST_F(XInputTest, ATapBetweenTwoPollsGivesBothEventsInOrder) {
  TapKey(XK_Return);
  ThinkAfterInput();
  EXPECT_EQ(recorder_.events, (Events{"press Enter", "release Enter"}));
  EXPECT_TRUE(input()->IsKeyDownFrame(kKeyEnter));
  EXPECT_TRUE(input()->WasKeyPressed(kGuiKeyConfirm, false));
  EXPECT_FALSE(input()->IsKeyDownNow(kKeyEnter));
}

// A wheel key goes up 150 ms after its notch, which may be the frame of the notch or a
// later one: each notch is awaited until its key is up. Buttons and the wheel are the
// window's only over it.
TEST_F(XInputTest, WheelAndButtons) {
  MovePointerToAndWait(160, 120);
  for (int button : {4, 5}) {
    PressButton(button);
    ReleaseButton(button);
    ThinkAfterInput();
    EXPECT_TRUE(ThinkUntil([] { return input()->GetKeysDownThisFrame().empty(); }));
  }
  PressButton(1);
  ReleaseButton(1);
  PressButton(3);
  ThinkAfterInput();
  EXPECT_EQ(recorder_.events,
            (Events{"press Mouse wheel up", "release Mouse wheel up", "press Mouse wheel down",
                    "release Mouse wheel down", "press Left mouse button",
                    "release Left mouse button", "press Right mouse button"}));
  EXPECT_TRUE(input()->IsKeyDownNow(kGuiKeySecondaryClick));
  ReleaseButton(3);
  ThinkAfterInput();
  EXPECT_FALSE(input()->IsKeyDownNow(kMouseRButton));
}

TEST_F(XInputTest, RelativeMotionAndTheCursor) {
  MovePointer(400, 300);
  ThinkAfterInput();
  int x, y;
  Os::GetWindowPosition(window()->GetOsData(), &x, &y);
  EXPECT_EQ(input()->GetMouseX(), 400 - x);
  EXPECT_EQ(input()->GetMouseY(), 300 - y);
  MovePointerBy(0, -20);
  ThinkAfterInput();
  EXPECT_TRUE(input()->IsKeyDownFrame(kMouseUp));
  EXPECT_EQ(input()->GetMouseY(), 280 - y);
}

TEST_F(XInputTest, LockKeys) {
  bool caps = input()->IsCapsLockSet();
  TapKey(XK_Caps_Lock);
  ThinkAfterInput();
  EXPECT_EQ(input()->IsCapsLockSet(), !caps);
  EXPECT_EQ(input()->GetAsciiValue(KeyId('q', -1)), caps ? 'q' : 'Q');
  TapKey(XK_Caps_Lock);
  ThinkAfterInput();
  EXPECT_EQ(input()->IsCapsLockSet(), caps);

  bool num = input()->IsNumLockSet();
  TapKey(XK_Num_Lock);
  ThinkAfterInput();
  EXPECT_EQ(input()->IsNumLockSet(), !num);
  EXPECT_EQ(input()->GetAsciiValue(kKeyPad7), num ? 0 : '7');
  TapKey(XK_Num_Lock);
  ThinkAfterInput();
}

TEST_F(XInputTest, NothingCountsWithoutTheFocus) {
  SetInputFocus(0);
  ThinkAfterInput(3);
  recorder_.events.clear();
  TapKey(XK_b);
  ThinkAfterInput();
  EXPECT_TRUE(recorder_.events.empty());
  SetInputFocus(XWindowOf(window()));
  ThinkAfterInput(3);
  TapKey(XK_b);
  ThinkAfterInput();
  EXPECT_EQ(recorder_.events, (Events{"press B", "release B"}));
}

// Types a key from inside the second frame it thinks: WaitForKeyPress's first frame
// takes the events that came before it without looking at them.
struct Typist : KestFrame {
  int thinks = 0;
  void Think(int) override {
    if (++thinks == 2) TapKey(XK_x);
  }
  void Render() override {}
};

TEST_F(XInputTest, WaitForKeyPressReturnsTheKey) {
  ListId id = window()->AddFrame(new Typist, 0);
  EXPECT_EQ(input()->WaitForKeyPress(false, false, false), KeyId('x', -1));
  window()->RemoveFrame(id);
}

// Closes the window after a few ticks, from inside the input update.
struct Closer : KeyListener {
  int ticks = 0;
  Closer() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.IsNothing() && ++ticks == 20) window()->Destroy();
  }
};

TEST_F(XInputTest, WaitForKeyPressEndsWhenTheWindowGoes) {
  Closer closer;
  EXPECT_EQ(input()->WaitForKeyPress(true, true, true), kNoKey);
  EXPECT_FALSE(window()->IsCreated());
}

}  // namespace
