// The 10 ms replay: presses, releases, auto-repeat, double presses, release delays,
// joystick dead zones, the loss of focus and the bound on catching up.
#include <gtest/gtest.h>

#include "scripted_input.h"

using Events = std::vector<std::string>;
// Letters use their lower case ASCII code, 97 being 'a', and keyboard keys carry device -1.
const KeyId kA(97, -1);

// Both events fall in the same 10 ms, yet neither is lost. IsKeyDownFrame holds for a key that was
// down at some moment of the frame, while IsKeyDownNow tells the state at its end.
TEST(KeyTiming, PressAndReleaseWithinOneFrame) {
  ScriptedInput s;
  s.Frame(0);
  s.Press(kA, 3);
  s.Release(kA, 7);
  EXPECT_EQ(s.Frame(16), (Events{"press A", "release A"}));
  EXPECT_TRUE(s.in().IsKeyDownFrame(kA));
  EXPECT_FALSE(s.in().IsKeyDownNow(kA));
  EXPECT_TRUE(s.in().WasKeyPressed(kA, false));
  s.Frame(32);
  EXPECT_FALSE(s.in().IsKeyDownFrame(kA));
  EXPECT_FALSE(s.in().WasKeyPressed(kA, true));
}

TEST(KeyTiming, HeldKeyRepeatsAfter500ThenEvery60) {
  ScriptedInput s;
  s.Frame(0);
  s.Press(kA, 0);
  EXPECT_EQ(s.Frame(10), (Events{"press A"}));
  EXPECT_TRUE(s.in().WasKeyPressed(kA, false));
  // Frames of 10 ms hold one step each, so the frame time names the step that repeated. The next
  // repeat would come at 740, past the end of the loop.
  std::vector<int> repeat_frames;
  for (int t = 20; t <= 700; t += 10) {
    Events events = s.Frame(t);
    if (!events.empty()) {
      EXPECT_EQ(events, (Events{"repeat A"})) << t;
      EXPECT_TRUE(s.in().WasKeyPressed(kA, true));
      EXPECT_FALSE(s.in().WasKeyPressed(kA, false));
      repeat_frames.push_back(t);
    }
  }
  // A frame ending at t runs the steps below t: the step at 490 ends 500 ms after the press.
  EXPECT_EQ(repeat_frames, (std::vector<int>{500, 560, 620, 680}));
}

TEST(KeyTiming, DoublePressWithin200ms) {
  ScriptedInput s;
  s.Press(kA, 0);
  s.Release(kA, 50);
  s.Press(kA, 150);
  s.Release(kA, 200);
  // This press comes 100 ms after the double press but is a plain one again: a double press does
  // not serve as the first half of another.
  s.Press(kA, 250);
  EXPECT_EQ(s.Frame(260), (Events{"press A", "release A", "double A", "release A", "press A"}));
}

TEST(KeyTiming, DuplicateReleasesChangeNothing) {
  ScriptedInput s;
  s.Press(kKeyLeftShift, 0);
  s.Release(kKeyLeftShift, 20);
  s.Release(kKeyLeftShift, 21);  // as XTEST tools send
  s.Release(kKeyLeftShift, 30);
  // 100 ms after the first press, so still a double: the surplus releases neither reset that
  // interval nor send events.
  s.Press(kKeyLeftShift, 100);
  EXPECT_EQ(s.Frame(110), (Events{"press Left shift, Shift", "release Left shift, Shift",
                                  "double Left shift, Shift"}));
  s.Release(kKeyLeftShift, 120);
  s.Release(kKeyLeftShift, 120);
  EXPECT_EQ(s.Frame(130), (Events{"release Left shift, Shift"}));
  EXPECT_FALSE(s.in().IsKeyDownNow(kKeyEitherShift));
}

TEST(KeyTiming, MouseMotionKeysFollowTheMotionAndReleaseLate) {
  ScriptedInput s;
  s.Frame(0);
  s.Motion(0, -10, 5);  // up by 10 units
  EXPECT_EQ(s.Frame(11), (Events{"press Mouse up"}));
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(kMouseUp), 3);
  EXPECT_FALSE(s.in().IsKeyDownNow(kMouseDown));
  // The step at 20 sees no motion: the amount falls to 0 while the key stays down, so the two must
  // be read separately.
  s.Frame(21);
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(kMouseUp), 0);
  EXPECT_TRUE(s.in().IsKeyDownNow(kMouseUp));
  EXPECT_TRUE(s.Frame(120).empty());
  EXPECT_TRUE(s.in().IsKeyDownNow(kMouseUp));
  // Steps run only below the frame's end, so the step at 120 that releases the key is left out of
  // a frame to 120 and run by one to 121.
  EXPECT_EQ(s.Frame(121), (Events{"release Mouse up"}));
}

TEST(KeyTiming, WheelNotchesRepeatAndReleaseAfter150ms) {
  ScriptedInput s;
  s.Frame(0);
  // The polling thread reports the wheel every poll: 1 in a poll with a notch, else 0.
  for (int t = 0; t < 200; t += 10) s.Key(kMouseWheelUp, t == 0 || t == 50 ? 1.0f : 0.0f, t);
  Events events = s.Frame(200);
  EXPECT_EQ(events, (Events{"press Mouse wheel up, Gui scroll up",
                            "repeat Mouse wheel up, Gui scroll up"}));
  EXPECT_TRUE(s.in().IsKeyDownNow(kMouseWheelUp));
  // The notch at 50 came while the key was down, so it gave a repeat and started the wait anew: 50
  // + 150 = 200, a step that needs a frame ending after 200. The zeros of the other polls do not
  // release the key.
  EXPECT_EQ(s.Frame(201), (Events{"release Mouse wheel up, Gui scroll up"}));
}

TEST(KeyTiming, JoystickAxesHaveADeadZone) {
  ScriptedInput s;
  s.host().num_joysticks = 1;
  s.Frame(0);
  EXPECT_EQ(s.in().GetNumJoysticks(), 1);
  s.Key(JoystickRight(0), 0.2f, 1);
  EXPECT_TRUE(s.Frame(2).empty());
  EXPECT_FALSE(s.in().IsKeyDownNow(JoystickRight(0)));
  s.Key(JoystickRight(0), 0.6f, 3);
  EXPECT_EQ(s.Frame(4), (Events{"press Joystick #1 right, Joystick right"}));
  // 0.2 still counts as rest, and what lies beyond is stretched to the full range: (0.6 - 0.2) /
  // (1 - 0.2) = 0.5.
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(JoystickRight(0)), 0.5f);
  // A poll reports both directions of an axis with opposite signs; the negative one must count as
  // 0 and not as a press.
  s.Key(JoystickLeft(0), -0.6f, 5);
  s.Frame(6);
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(JoystickLeft(0)), 0);
  // A joystick that is not attached answers, without failing.
  EXPECT_FALSE(s.in().IsKeyDownNow(JoystickButton(0, 1)));
  EXPECT_EQ(s.in().GetKeyState(JoystickButton(0, 1)), nullptr);
  // Events of a joystick that is not in the list are ignored.
  s.Key(JoystickButton(0, 4), 1, 7);
  EXPECT_TRUE(s.Frame(8).empty());
}

TEST(KeyTiming, JoystickListIsRefreshedOnceAtTheFirstThink) {
  ScriptedInput s;
  s.host().num_joysticks = 2;
  s.Frame(0);
  s.Frame(300);
  s.Frame(600);
  EXPECT_EQ(s.host().refreshes, 1);
  EXPECT_EQ(s.in().GetNumJoysticks(), 2);
  EXPECT_EQ(s.in().GetLastDevice(), 1);
}

TEST(KeyTiming, LostFocusReleasesEverythingAndIgnoresEvents) {
  ScriptedInput s;
  s.Press(kA, 0);
  s.Press(kKeyLeftShift, 0);
  s.Frame(10);
  s.host().cursor_x = 300;
  s.host().window_x = 100;
  s.host().caps_lock = true;
  s.Press(kKeyTab, 15);
  // The frame without focus makes up releases for the held keys, drops the queued Tab and runs no
  // steps, but still takes over the cursor and Caps Lock: 300 - 100 gives the 200 below.
  Events events = s.Frame(20, true);
  EXPECT_EQ(events, (Events{"release A", "release Left shift, Shift"}));
  EXPECT_FALSE(s.in().IsKeyDownNow(kKeyTab));
  EXPECT_FALSE(s.in().IsKeyDownFrame(kA));
  EXPECT_EQ(s.in().GetMouseX(), 200);
  EXPECT_TRUE(s.in().IsCapsLockSet());
  EXPECT_EQ(s.TicksInLastFrame(), 0);
}

TEST(KeyTiming, CatchingUpAfterAnHourWithoutFocusIsBounded) {
  ScriptedInput s;
  s.Frame(0);
  s.Frame(10);
  const int hour = 3600 * 1000;
  // Ten unfocused frames, six minutes apart. Their time is dropped, not saved up: the hour would
  // be 360,000 steps, and the focused frame below may run 2.
  for (int t = 20; t < hour; t += hour / 10) s.Frame(t, true);
  s.Press(kA, hour);
  EXPECT_EQ(s.Frame(hour + 5, true), Events{});
  s.Press(kA, hour + 10);
  EXPECT_EQ(s.Frame(hour + 20), (Events{"press A"}));
  EXPECT_LE(s.TicksInLastFrame(), 2);
}

TEST(KeyTiming, AStalledFrameReplaysAtMostTheCatchUpBound) {
  ScriptedInput s;
  s.Frame(0);
  s.Press(kA, 5);
  s.Frame(10);
  s.Release(kA, 10 * 3600 * 1000);  // a suspended machine
  Events events = s.Frame(10 * 3600 * 1000 + 1);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "release A");
  EXPECT_EQ(s.TicksInLastFrame(), Input::kMaxCatchUpMs / 10 + 1);
}

TEST(KeyTiming, GetKeyPressSkipsWhatIsNotAllowed) {
  ScriptedInput s;
  s.Frame(0);
  EXPECT_EQ(s.in().GetKeyPress(false, false, false), kNoKey);
  s.Press(kMouseLButton, 1);
  s.Press(kKeyLeftShift, 2);
  s.Motion(5, 0, 3);
  s.Press(kKeyF5, 15);
  s.Frame(20);
  // The earliest press of an allowed kind wins. F5 came last and needs no permission; the three
  // arguments admit mouse buttons, Shift and mouse motion in turn.
  EXPECT_EQ(s.in().GetKeyPress(false, false, false), kKeyF5);
  EXPECT_EQ(s.in().GetKeyPress(true, false, false), kMouseLButton);
  EXPECT_EQ(s.in().GetKeyPress(false, true, false), kKeyLeftShift);
  EXPECT_EQ(s.in().GetKeyPress(false, false, true), kMouseRight);
  EXPECT_EQ(s.in().GetKeysPressedThisFrame().size(), 6u);  // derived keys included
}

TEST(KeyTiming, HiddenCursorOnlyWhileFocusedAndInside) {
  ScriptedInput s;
  s.host().cursor_x = 10;
  s.host().cursor_y = 10;
  s.Frame(0);
  s.in().ShowMouseCursor(false);
  EXPECT_FALSE(s.host().cursor_shown);
  s.host().cursor_x = 700;  // outside the 640 wide client area
  s.Frame(10);
  s.Frame(20);
  EXPECT_TRUE(s.host().cursor_shown);
  s.host().cursor_x = 10;
  // The wish to hide the cursor is remembered, so coming back inside hides it without another
  // call.
  s.Frame(30);
  s.Frame(40);
  EXPECT_FALSE(s.host().cursor_shown);
  s.host().in_focus = false;
  s.Frame(50);
  EXPECT_TRUE(s.host().cursor_shown);
  s.in().ShowMouseCursor(true);
  s.host().in_focus = true;
  s.Frame(60);
  EXPECT_TRUE(s.host().cursor_shown);
}

TEST(KeyTiming, SetMousePositionIsInWindowCoordinates) {
  ScriptedInput s;
  s.host().window_x = 100;
  s.host().window_y = 50;
  s.Frame(0);
  s.in().SetMousePosition(5, 6);
  EXPECT_EQ(s.host().cursor_x, 105);
  EXPECT_EQ(s.host().cursor_y, 56);
  // The cursor was at 0 when last reported, and 0 - 100 is -100; the event closing the next frame
  // brings 105 - 100 = 5.
  EXPECT_EQ(s.in().GetMouseX(), -100);  // only the next events move the stored position
  s.Frame(10);
  EXPECT_EQ(s.in().GetMouseX(), 5);
  EXPECT_EQ(s.in().GetMouseY(), 6);
}
