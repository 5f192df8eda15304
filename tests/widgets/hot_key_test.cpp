// Hot keys seen as one key, on the events the input model builds: which keys kAnyKey
// stands for, keys held through two hot keys, removal and reset.
#include <gtest/gtest.h>

#include "Kest/Buttons.h"

namespace {

const KeyId kKeyA('a', -1), kKeyB('b', -1), kKeyC('c', -1);

KeyEvent Press(std::vector<KeyId> keys) { return KeyEvent(keys, KeyEvent::Press); }
KeyEvent Release(std::vector<KeyId> keys) { return KeyEvent(keys, KeyEvent::Release); }

TEST(HotKeyTracker, AnyKeyMeansEveryRealKey) {
  struct Case {
    KeyId key;
    bool matches;
  } cases[] = {
      {kKeyA, true},
      {kMouseLButton, true},
      {kMouseMButton, true},
      {JoystickButton(0, 0), true},
      {kKeyLeftShift, false},
      {kKeyRightControl, false},
      {kKeyLeftAlt, false},
      {kKeyEitherShift, false},
      {kMouseRight, false},
      {kMouseWheelUp, false},
      {JoystickAxisPos(0, 0), false},
      {JoystickHatUp(0, 0), false},
      {JoystickButton(0, -2), false},  // the any-joystick key is derived
      {kGuiKeyConfirm, false},
      {kGuiKeyPrimaryClick, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HotKeyTracker::KeyMatches(kAnyKey, c.key), c.matches) << c.key.GetName();
  EXPECT_TRUE(HotKeyTracker::KeyMatches(kKeyA, kKeyA));
  EXPECT_FALSE(HotKeyTracker::KeyMatches(kKeyA, KeyId('a', 0)));
  EXPECT_FALSE(HotKeyTracker::KeyMatches(kGuiKeyConfirm, kKeyEnter));
  EXPECT_TRUE(HotKeyTracker::KeyMatches(kGuiKeyConfirm, kGuiKeyConfirm));
}

// The press reports its type; only presses, repeats and double presses do.
TEST(HotKeyTracker, PressesHoldAndReleasesLetGo) {
  HotKeyTracker tracker;
  tracker.AddHotKey(kGuiKeyConfirm);
  int type = -1;
  EXPECT_FALSE(tracker.OnKeyEvent(Press({kKeyA}), &type));
  EXPECT_EQ(type, KeyEvent::Nothing);
  EXPECT_TRUE(tracker.OnKeyEvent(Press({kKeyEnter, kGuiKeyConfirm}), &type));
  EXPECT_EQ(type, KeyEvent::Press);
  EXPECT_TRUE(tracker.IsDown());
  EXPECT_TRUE(
      tracker.OnKeyEvent(KeyEvent({kKeyEnter, kGuiKeyConfirm}, KeyEvent::RepeatPress), &type));
  EXPECT_EQ(type, KeyEvent::RepeatPress);
  EXPECT_FALSE(tracker.OnKeyEvent(KeyEvent(10), &type));  // a tick only passes time
  EXPECT_TRUE(tracker.OnKeyEvent(Release({kKeyEnter, kGuiKeyConfirm}), &type));
  EXPECT_EQ(type, KeyEvent::Nothing);
  EXPECT_FALSE(tracker.IsDown());
  EXPECT_FALSE(tracker.OnKeyEvent(Release({kKeyEnter, kGuiKeyConfirm}), &type));
}

TEST(HotKeyTracker, AKeyMatchingTwoHotKeysGoesUpWithOneRelease) {
  HotKeyTracker tracker;
  tracker.AddHotKey(kAnyKey);
  tracker.AddHotKey(kKeyB);
  int type;
  tracker.OnKeyEvent(Press({kKeyB}), &type);
  EXPECT_TRUE(tracker.IsDown());
  EXPECT_TRUE(tracker.OnKeyEvent(Release({kKeyB}), &type));
  EXPECT_FALSE(tracker.IsDown());

  tracker.OnKeyEvent(Press({kKeyA}), &type);
  tracker.OnKeyEvent(Press({kKeyC}), &type);
  tracker.OnKeyEvent(Release({kKeyA}), &type);
  EXPECT_TRUE(tracker.IsDown());  // c still holds it
  tracker.OnKeyEvent(Release({kKeyC}), &type);
  EXPECT_FALSE(tracker.IsDown());
}

// Removing a hot key lets go of the keys only it held; the caller releases the state
// when nothing holds it any more.
TEST(HotKeyTracker, RemovingAHotKeyLetsGoOfItsKeys) {
  HotKeyTracker tracker;
  ListId any = tracker.AddHotKey(kAnyKey);
  ListId b = tracker.AddHotKey(kKeyB);
  int type;
  tracker.OnKeyEvent(Press({kKeyB}), &type);
  EXPECT_FALSE(tracker.RemoveHotKey(b));  // b is still held through kAnyKey
  EXPECT_TRUE(tracker.RemoveHotKey(any));
  EXPECT_FALSE(tracker.OnKeyEvent(Release({kKeyB}), &type));
  EXPECT_FALSE(tracker.IsHotKeyEvent(Press({kKeyB})));
}

TEST(HotKeyTracker, ResetForgetsTheHeldKeys) {
  HotKeyTracker tracker;
  tracker.AddHotKey(kKeyA);
  int type;
  tracker.OnKeyEvent(Press({kKeyA}), &type);
  tracker.Reset();
  EXPECT_FALSE(tracker.IsDown());
  EXPECT_FALSE(tracker.OnKeyEvent(Release({kKeyA}), &type));
  EXPECT_TRUE(tracker.IsHotKeyEvent(Release({kKeyA})));  // whatever the type
  EXPECT_FALSE(tracker.IsHotKeyEvent(KeyEvent(10)));
}

}  // namespace
