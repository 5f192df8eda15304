// Key ids, names, predicates and typed characters.
#include <gtest/gtest.h>

#include "Kest/KeyId.h"
#include "scripted_input.h"

// Index and device must both match. Index 13 is Enter only on device -1; the same index on device
// 0 is another key. Enter and Return are two names for one id.
TEST(KeyId, ComparesFieldByField) {
  EXPECT_EQ(KeyId(13, -1), kKeyEnter);
  EXPECT_EQ(kKeyEnter, kKeyReturn);
  EXPECT_NE(KeyId(13, -1), KeyId(13, 0));
  EXPECT_NE(KeyId(0, -1), KeyId(1, -1));
}

TEST(KeyId, Names) {
  ScriptedInput scripted;  // derived keys allocated
  // The helpers take the axis, button or hat first and the joystick second, both counted from 0,
  // while names count from 1: JoystickAxisPos(5, 3) reads "Joystick #4 axis #6 +". For the
  // combined joystick the number is left out. A key without a name gives an empty string, not an
  // error.
  const struct {
    KeyId key;
    const char* name;
  } cases[] = {
      {kNoKey, "None"},
      {kAnyKey, "Any"},
      {kKeyF12, "F12"},
      {KeyId('a', -1), "A"},
      {KeyId('z', -1), "Z"},
      {KeyId(' ', -1), "Space bar"},
      {KeyId('`', -1), "`"},
      {KeyId('\\', -1), "\\"},
      {KeyId('0', -1), "0"},
      {kKeyPad5, "Key pad 5"},
      {kKeyPadEquals, "Key pad ="},
      {kKeyPageDown, "Page down"},
      {kKeyRightGui, "Right gui"},
      {MouseButton(0), "Left mouse button"},
      {MouseButton(4), "Mouse button #5"},
      {kMouseWheelDown, "Mouse wheel down"},
      {KeyId(200, -1), ""},  // no name
      {KeyId('!', -1), ""},  // typed with Shift: no key of its own
      {JoystickUp(0), "Joystick #1 up"},
      {JoystickRight(kDeviceAnyJoystick), "Joystick right"},
      {JoystickAxisPos(5, 3), "Joystick #4 axis #6 +"},
      {JoystickAxisNeg(2, kDeviceAnyJoystick), "Joystick axis #3 -"},
      {JoystickButton(0, 1), "Joystick #2 button #1"},
      {JoystickButton(31, 0), "Joystick #1 button #32"},
      {JoystickHatLeft(3, 0), "Joystick #1 hat #4 left"},
      {JoystickHatUp(0, 0), "Joystick #1 hat #1 up"},
      {kKeyEitherShift, "Shift"},
      {kGuiKeySelectPrev, "Gui select prev"},
  };
  // The index and device go into the message because a name may be empty and would not tell which
  // row failed.
  for (const auto& c : cases)
    EXPECT_EQ(c.key.GetName(), c.name) << c.key.index << "," << c.key.device;
}

TEST(KeyId, Predicates) {
  for (KeyId key : {kNoKey, kAnyKey, kMouseUp, MouseButton(7)}) EXPECT_FALSE(key.IsKeyboardKey());
  EXPECT_TRUE(KeyId(0, -1).IsKeyboardKey());
  // Keyboard and mouse share device -1 and are told apart by index: 0 to 299 is the keyboard, 300
  // to 313 the mouse.
  EXPECT_TRUE(KeyId(299, -1).IsKeyboardKey());
  EXPECT_FALSE(KeyId(299, -1).IsMouseKey());
  EXPECT_TRUE(KeyId(300, -1).IsMouseKey());
  EXPECT_TRUE(KeyId(313, -1).IsMouseKey());
  EXPECT_TRUE(kMouseWheelDown.IsMouseMotionKey());
  EXPECT_FALSE(kMouseLButton.IsMouseMotionKey());
  EXPECT_TRUE(kMouseLButton.IsMouseKey() && !kMouseLButton.IsMotionKey());

  // The joystick predicates look only at the device: a low derived key is an axis key.
  EXPECT_TRUE(kKeyEitherShift.IsJoystickAxisKey());
  EXPECT_TRUE(kKeyEitherShift.IsMotionKey());
  EXPECT_TRUE(kKeyEitherShift.IsDerivedKey());
  // A key of the combined joystick is worked out from the real ones, so it counts as derived
  // although its device is not kDeviceDerived.
  EXPECT_TRUE(JoystickUp(kDeviceAnyJoystick).IsDerivedKey());
  EXPECT_FALSE(JoystickUp(0).IsDerivedKey());
  EXPECT_TRUE(JoystickAxisNeg(3, 0).IsJoystickAxisNegKey());
  EXPECT_TRUE(JoystickAxisPos(3, 0).IsJoystickAxisPosKey());
  // The getters return the number the key was built from, counted from 0, unlike the names.
  EXPECT_EQ(JoystickAxisNeg(3, 0).GetJoystickAxisNum(), 3);
  EXPECT_TRUE(JoystickHatRight(2, 0).IsJoystickHatRightKey());
  EXPECT_EQ(JoystickHatRight(2, 0).GetJoystickHatNum(), 2);
  EXPECT_TRUE(JoystickButton(0, 0).IsJoystickButtonKey());
  EXPECT_FALSE(JoystickButton(0, 0).IsJoystickHatKey());
  EXPECT_EQ(JoystickButton(31, 0).GetJoystickButtonNum(), 31);

  for (KeyId key : {kKeyLeftShift, kKeyRightAlt, kKeyEitherShift, kKeyEitherAlt})
    EXPECT_TRUE(key.IsModifierKey());
  // KeyId(0, 0) belongs to a joystick: a low index alone does not make a modifier.
  for (KeyId key : {kKeyLeftGui, kGuiKeyPageUp, KeyId(0, 0)}) EXPECT_FALSE(key.IsModifierKey());
  for (KeyId key : {kKeyPause, kNoKey, kAnyKey}) EXPECT_FALSE(key.IsUsableKey());
  EXPECT_TRUE(kKeyF1.IsUsableKey());
}

TEST(KeyId, NumKeys) {
  ScriptedInput scripted;
  // The mouse keys are included, as they share the device: 300 keyboard indices and 14 for the
  // mouse make 314.
  EXPECT_EQ(GetNumKeys(kDeviceKeyboard), 314);
  EXPECT_EQ(GetNumKeys(kDeviceAnyJoystick), 60);
  // The count for a joystick is fixed; this test sets no number of joysticks, yet number 3 still
  // has 60 keys.
  EXPECT_EQ(GetNumKeys(3), 60);
  EXPECT_EQ(GetNumKeys(kDeviceDerived), Input::GetNumDerivedKeys());
}

// Holds the modifiers and lock keys of a case, then asks what a key types.
class TypedCharacter : public ::testing::Test {
 protected:
  // Builds a new input for each case, so held keys and locks do not leak into the next. The frame
  // must run before the question, or the presses would not be in the key state yet. The key itself
  // is never pressed: its character follows from its id, the modifiers and the locks. A result of
  // 0 means that it types nothing.
  char Type(const KeyId& key, std::vector<KeyId> held, bool caps, bool num) {
    ScriptedInput s;
    s.host().caps_lock = caps;
    s.host().num_lock = num;
    for (const KeyId& k : held) s.Press(k, 1);
    s.Frame(5);
    return s.in().GetAsciiValue(key);
  }
};

TEST_F(TypedCharacter, FollowsShiftCapsNumAndControl) {
  const KeyId a('a', -1), one('1', -1), grave('`', -1);
  EXPECT_EQ(Type(a, {}, false, false), 'a');
  EXPECT_EQ(Type(a, {kKeyLeftShift}, false, false), 'A');
  EXPECT_EQ(Type(a, {}, true, false), 'A');
  // Shift and Caps Lock cancel out on a letter. On a digit Caps Lock has no say: 1 stays 1, and
  // only Shift makes it an exclamation mark.
  EXPECT_EQ(Type(a, {kKeyRightShift}, true, false), 'a');
  EXPECT_EQ(Type(one, {kKeyLeftShift}, true, false), '!');
  EXPECT_EQ(Type(one, {}, true, false), '1');
  EXPECT_EQ(Type(a, {kKeyLeftControl}, false, false), 0);
  EXPECT_EQ(Type(a, {kKeyRightAlt}, false, false), 0);
  // The digits of the key pad need Num Lock, whereas its Enter types 13, a carriage return, with
  // or without it.
  EXPECT_EQ(Type(kKeyPad5, {}, false, true), '5');
  EXPECT_EQ(Type(kKeyPad5, {}, false, false), 0);
  EXPECT_EQ(Type(kKeyPadEnter, {}, false, false), 13);
  EXPECT_EQ(Type(kKeyPadEnter, {}, false, true), 13);
  EXPECT_EQ(Type(kKeyPadDivide, {kKeyLeftShift}, false, true), '/');
  EXPECT_EQ(Type(grave, {kKeyLeftShift}, false, false), '`');
  EXPECT_EQ(Type(KeyId('\'', -1), {kKeyLeftShift}, false, false), '"');
  EXPECT_EQ(Type(kKeyPadEquals, {}, false, true), 0);
  EXPECT_EQ(Type(kMouseLButton, {}, false, false), 0);
}
