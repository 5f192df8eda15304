// Keys: every input the library reports (keyboard key, mouse direction, wheel or button,
// joystick axis, hat or button, the any-joystick combination, a named derived key) is a
// KeyId of a device and an index within it.
#ifndef KEST_KEYID_H
#define KEST_KEYID_H

#include <string>

// The keyboard and the mouse share this device, split by index at 300. These three negative
// numbers are taken, so a single joystick needs a device number different from all of them.
inline constexpr short kDeviceKeyboard = -1;
inline constexpr short kDeviceAnyJoystick = -2;
inline constexpr short kDeviceDerived = -3;

// The mouse range starts at 300 and ends at 313, which makes 14 mouse indices and leaves room for
// eight buttons from 306 on.
inline constexpr int kNumKeyboardKeys = 314;  // 0-299 keyboard, 300-313 mouse
// The 60 indices are three blocks laid end to end: 0-11 for six axes with two directions each,
// 12-27 for four hats with four directions each, 28-59 for 32 buttons. The predicates, the number
// getters and the builders below all hard-code these bounds, so they must change together.
inline constexpr int kNumJoystickKeys = 60;
// These are derived indices 0 to 2, the either-side modifiers, which IsModifierKey tests by
// number.
inline constexpr int kNumFixedDerivedKeys = 3;
// Counts the fixed three as well: the constants below run from 0 to kGuiKeySelectPrev at 20, so a
// key added to that list must raise this count.
inline constexpr int kNumBasicDerivedKeys = 21;

// A plain pair of numbers that is not validated on construction; the predicates classify it purely
// by ranges.
struct KeyId {
  short index;
  short device;

  // Repeats the numbers of kNoKey because that constant can only be defined once this type is
  // complete.
  constexpr KeyId() : index(-2), device(-1) {}  // kNoKey
  // The index comes first. Both parameters are short, so swapped arguments compile without
  // complaint.
  constexpr KeyId(short index_, short device_) : index(index_), device(device_) {}

  constexpr bool operator==(const KeyId& o) const { return index == o.index && device == o.device; }
  constexpr bool operator!=(const KeyId& o) const { return !(*this == o); }

  // A key of the any-joystick device passes both this test and IsJoystickKey, so the two do not
  // exclude each other.
  bool IsDerivedKey() const { return device == kDeviceAnyJoystick || device == kDeviceDerived; }
  // The lower bound keeps out kNoKey and kAnyKey, which carry the keyboard device with negative
  // indices.
  bool IsKeyboardKey() const { return device == kDeviceKeyboard && index >= 0 && index < 300; }
  bool IsMouseKey() const { return device == kDeviceKeyboard && index >= 300; }
  bool IsJoystickKey() const { return device != kDeviceKeyboard; }
  // Covers the four directions and both wheel steps, 300 to 305; the buttons start right after.
  bool IsMouseMotionKey() const {
    return device == kDeviceKeyboard && index >= 300 && index <= 305;
  }
  bool IsJoystickAxisKey() const { return IsJoystickKey() && index >= 0 && index < 12; }
  // Each axis owns an even and odd pair of indices, the even one positive: axis 2 has 4 for
  // positive and 5 for negative.
  bool IsJoystickAxisPosKey() const { return IsJoystickAxisKey() && index % 2 == 0; }
  bool IsJoystickAxisNegKey() const { return IsJoystickAxisKey() && index % 2 == 1; }
  bool IsJoystickHatKey() const { return IsJoystickKey() && index > 11 && index < 28; }
  // The low two bits give the direction directly because the hat block starts at 12, a multiple of
  // 4. Index 17 has low bits 1, so it is a right key, and GetJoystickHatNum puts it on hat 1.
  bool IsJoystickHatUpKey() const { return IsJoystickHatKey() && (index & 3) == 0; }
  bool IsJoystickHatRightKey() const { return IsJoystickHatKey() && (index & 3) == 1; }
  bool IsJoystickHatDownKey() const { return IsJoystickHatKey() && (index & 3) == 2; }
  bool IsJoystickHatLeftKey() const { return IsJoystickHatKey() && (index & 3) == 3; }
  bool IsJoystickButtonKey() const { return IsJoystickKey() && index > 27 && index < 60; }
  bool IsMotionKey() const {
    return IsMouseMotionKey() || IsJoystickAxisKey() || IsJoystickHatKey();
  }
  // Accepts left and right Shift, Control and Alt, 155 to 160, and their derived either-side
  // forms. The Gui keys at 161 and 162 are not counted as modifiers.
  bool IsModifierKey() const {
    return (device == kDeviceKeyboard && index >= 155 && index <= 160) ||
           (device == kDeviceDerived && index >= 0 && index <= 2);
  }
  bool IsUsableKey() const;

  // The number getters do no range check, so test the kind of key first. Index 9, an axis key,
  // would give hat (9 - 12) / 4 = 0 through truncation and look like a real hat.
  int GetJoystickAxisNum() const { return index / 2; }
  int GetJoystickHatNum() const { return (index - 12) / 4; }
  int GetJoystickButtonNum() const { return index - 28; }

  // The display name; empty for a keyboard or mouse key without one.
  std::string GetName() const;
};

// Both special values have negative indices, so no range predicate of KeyId accepts them.
inline constexpr KeyId kNoKey(-2, -1);
inline constexpr KeyId kAnyKey(-1, -1);
inline constexpr KeyId kKeyBackspace(8, -1);
inline constexpr KeyId kKeyTab(9, -1);
inline constexpr KeyId kKeyEnter(13, -1);
// The same key as kKeyEnter under a second name, so the two compare equal; the keypad's Enter is a
// separate key, 174.
inline constexpr KeyId kKeyReturn(13, -1);
inline constexpr KeyId kKeyEscape(27, -1);
inline constexpr KeyId kKeyF1(129, -1);
inline constexpr KeyId kKeyF2(130, -1);
inline constexpr KeyId kKeyF3(131, -1);
inline constexpr KeyId kKeyF4(132, -1);
inline constexpr KeyId kKeyF5(133, -1);
inline constexpr KeyId kKeyF6(134, -1);
inline constexpr KeyId kKeyF7(135, -1);
inline constexpr KeyId kKeyF8(136, -1);
inline constexpr KeyId kKeyF9(137, -1);
inline constexpr KeyId kKeyF10(138, -1);
inline constexpr KeyId kKeyF11(139, -1);
inline constexpr KeyId kKeyF12(140, -1);
inline constexpr KeyId kKeyCapsLock(150, -1);
inline constexpr KeyId kKeyNumLock(151, -1);
inline constexpr KeyId kKeyScrollLock(152, -1);
inline constexpr KeyId kKeyPrintScreen(153, -1);
inline constexpr KeyId kKeyPause(154, -1);
// The six modifiers must stay contiguous from here to kKeyRightAlt, since IsModifierKey checks
// them as one range.
inline constexpr KeyId kKeyLeftShift(155, -1);
inline constexpr KeyId kKeyRightShift(156, -1);
inline constexpr KeyId kKeyLeftControl(157, -1);
inline constexpr KeyId kKeyRightControl(158, -1);
inline constexpr KeyId kKeyLeftAlt(159, -1);
inline constexpr KeyId kKeyRightAlt(160, -1);
inline constexpr KeyId kKeyLeftGui(161, -1);
inline constexpr KeyId kKeyRightGui(162, -1);
inline constexpr KeyId kKeyRight(166, -1);
inline constexpr KeyId kKeyLeft(167, -1);
inline constexpr KeyId kKeyUp(168, -1);
inline constexpr KeyId kKeyDown(169, -1);
inline constexpr KeyId kKeyPadDivide(170, -1);
inline constexpr KeyId kKeyPadMultiply(171, -1);
inline constexpr KeyId kKeyPadSubtract(172, -1);
inline constexpr KeyId kKeyPadAdd(173, -1);
inline constexpr KeyId kKeyPadEnter(174, -1);
inline constexpr KeyId kKeyPadDecimal(175, -1);
inline constexpr KeyId kKeyPadEquals(176, -1);
inline constexpr KeyId kKeyPad0(177, -1);
inline constexpr KeyId kKeyPad1(178, -1);
inline constexpr KeyId kKeyPad2(179, -1);
inline constexpr KeyId kKeyPad3(180, -1);
inline constexpr KeyId kKeyPad4(181, -1);
inline constexpr KeyId kKeyPad5(182, -1);
inline constexpr KeyId kKeyPad6(183, -1);
inline constexpr KeyId kKeyPad7(184, -1);
inline constexpr KeyId kKeyPad8(185, -1);
inline constexpr KeyId kKeyPad9(186, -1);
inline constexpr KeyId kKeyDelete(190, -1);
inline constexpr KeyId kKeyHome(191, -1);
inline constexpr KeyId kKeyInsert(192, -1);
inline constexpr KeyId kKeyEnd(193, -1);
inline constexpr KeyId kKeyPageUp(194, -1);
inline constexpr KeyId kKeyPageDown(195, -1);
// Directions run up, right, down, left, the same order as in the hat block and the derived page,
// scroll and arrow groups.
inline constexpr KeyId kMouseUp(300, -1);
inline constexpr KeyId kMouseRight(301, -1);
inline constexpr KeyId kMouseDown(302, -1);
inline constexpr KeyId kMouseLeft(303, -1);
inline constexpr KeyId kMouseWheelUp(304, -1);
inline constexpr KeyId kMouseWheelDown(305, -1);
// The buttons follow in the order left, right, middle, which is the numbering MouseButton expects:
// 0, 1, 2.
inline constexpr KeyId kMouseLButton(306, -1);
inline constexpr KeyId kMouseRButton(307, -1);
inline constexpr KeyId kMouseMButton(308, -1);

// The basic derived keys, allocated by Input::InitDerivedKeys in this order.
inline constexpr KeyId kKeyEitherShift(0, -3);
inline constexpr KeyId kKeyEitherControl(1, -3);
inline constexpr KeyId kKeyEitherAlt(2, -3);
inline constexpr KeyId kGuiKeyPageUp(3, -3);
inline constexpr KeyId kGuiKeyPageRight(4, -3);
inline constexpr KeyId kGuiKeyPageDown(5, -3);
inline constexpr KeyId kGuiKeyPageLeft(6, -3);
inline constexpr KeyId kGuiKeyScrollUp(7, -3);
inline constexpr KeyId kGuiKeyScrollRight(8, -3);
inline constexpr KeyId kGuiKeyScrollDown(9, -3);
inline constexpr KeyId kGuiKeyScrollLeft(10, -3);
inline constexpr KeyId kGuiKeyUp(11, -3);
inline constexpr KeyId kGuiKeyRight(12, -3);
inline constexpr KeyId kGuiKeyDown(13, -3);
inline constexpr KeyId kGuiKeyLeft(14, -3);
inline constexpr KeyId kGuiKeyConfirm(15, -3);
inline constexpr KeyId kGuiKeyCancel(16, -3);
inline constexpr KeyId kGuiKeyPrimaryClick(17, -3);
inline constexpr KeyId kGuiKeySecondaryClick(18, -3);
inline constexpr KeyId kGuiKeySelectNext(19, -3);
inline constexpr KeyId kGuiKeySelectPrev(20, -3);

// Defined outside the class because it compares with constants that are declared after it. Pause
// is refused along with the two special values.
inline bool KeyId::IsUsableKey() const {
  return *this != kKeyPause && *this != kNoKey && *this != kAnyKey;
}

// Builders.
// The keyboard key of a printable ASCII character: such keys are indexed by their
// character (lower case for letters).
inline constexpr KeyId CharKey(char ch) { return KeyId(short(ch), kDeviceKeyboard); }
// Button 1 gives 306 + 1 = 307, kMouseRButton. The argument is not checked; only 0 to 7 stay below
// kNumKeyboardKeys.
inline KeyId MouseButton(int button) { return KeyId(short(306 + button), -1); }
// These four are shortcuts for the first two axes: right and left are axis 0 positive and
// negative, up and down are axis 1 positive and negative.
inline KeyId JoystickRight(short device) { return KeyId(0, device); }
inline KeyId JoystickLeft(short device) { return KeyId(1, device); }
inline KeyId JoystickUp(short device) { return KeyId(2, device); }
inline KeyId JoystickDown(short device) { return KeyId(3, device); }
// Inverse of GetJoystickAxisNum: axis 3 gives index 6, and 6 / 2 is 3 again. An axis above 5 would
// run into the hat indices.
inline KeyId JoystickAxisPos(int axis, short device) { return KeyId(short(2 * axis), device); }
inline KeyId JoystickAxisNeg(int axis, short device) { return KeyId(short(2 * axis + 1), device); }
// Hats 0 to 3 fit the block; hat 4 would give 12 + 16 = 28, which is already button 0.
inline KeyId JoystickHatUp(int hat, short device) { return KeyId(short(12 + 4 * hat), device); }
inline KeyId JoystickHatRight(int hat, short device) { return KeyId(short(13 + 4 * hat), device); }
inline KeyId JoystickHatDown(int hat, short device) { return KeyId(short(14 + 4 * hat), device); }
inline KeyId JoystickHatLeft(int hat, short device) { return KeyId(short(15 + 4 * hat), device); }
// Buttons 0 to 31 are valid, the last being index 59.
inline KeyId JoystickButton(int button, short device) { return KeyId(short(28 + button), device); }

// Keys of a device: 314 for the keyboard, the derived-key count, 60 for joysticks.
int GetNumKeys(short device);

// What a keyboard key types without and with Shift on a US layout; 0 for nothing.
unsigned char AsciiUnshifted(int index);
unsigned char AsciiShifted(int index);

#endif  // KEST_KEYID_H
