// Key names and the characters keys type.
#include "Kest/KeyId.h"

#include "Kest/Base.h"
#include "Kest/Input.h"

namespace {

// Names of device -1, indexed by key index + 2 (so -2 and -1 come first).
struct KeyNameTable {
  // Slot i holds the name of key index i - 2, so 316 slots cover indices -2 to 313. A slot never
  // set stays null, which GetName turns into an empty string. GetName checks against
  // kNumKeyboardKeys, not this size, so that constant must not exceed 314.
  const char* names[316] = {};

  // Stores the pointer without copying or checking the index, so a name must outlive the table;
  // hence the static arrays below.
  void Set(int index, const char* name) { names[index + 2] = name; }

  KeyNameTable() {
    Set(-2, "None");
    Set(-1, "Any");
    Set(8, "Backspace");
    Set(9, "Tab");
    Set(13, "Enter");
    Set(27, "Escape");
    Set(32, "Space bar");
    static const char kOwnCharacters[][2] = {"'", ",", "-",  ".", "/", ";",
                                             "=", "[", "\\", "]", "`"};
    // The cast keeps the index from going negative where plain char is signed.
    for (const char* c : kOwnCharacters) Set((unsigned char)c[0], c);
    static const char kDigits[][2] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; i++) Set('0' + i, kDigits[i]);
    static const char kLetters[][2] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // Letter keys are indexed by their lowercase code but named in uppercase: index 97 ('a') is
    // "A".
    for (int i = 0; i < 26; i++) Set('a' + i, kLetters[i]);
    static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; i++) Set(129 + i, kFunctionKeys[i]);
    static const char* const kNamed150[] = {
        "Caps lock",  "Num lock",    "Scroll lock",  "Print screen",  "Pause",
        "Left shift", "Right shift", "Left control", "Right control", "Left alt",
        "Right alt",  "Left gui",    "Right gui"};
    // Fills 150 to 162; 163 to 165 stay null, as the arrows start at 166.
    for (int i = 0; i < 13; i++) Set(150 + i, kNamed150[i]);
    Set(166, "Right");
    Set(167, "Left");
    Set(168, "Up");
    Set(169, "Down");
    static const char* const kPad[] = {
        "Key pad /", "Key pad *", "Key pad -", "Key pad +", "Key pad enter", "Key pad .",
        "Key pad =", "Key pad 0", "Key pad 1", "Key pad 2", "Key pad 3",     "Key pad 4",
        "Key pad 5", "Key pad 6", "Key pad 7", "Key pad 8", "Key pad 9"};
    for (int i = 0; i < 17; i++) Set(170 + i, kPad[i]);
    static const char* const kEditing[] = {"Delete", "Home",    "Insert",
                                           "End",    "Page up", "Page down"};
    for (int i = 0; i < 6; i++) Set(190 + i, kEditing[i]);
    static const char* const kMouse[] = {
        "Mouse up",          "Mouse right",        "Mouse down",
        "Mouse left",        "Mouse wheel up",     "Mouse wheel down",
        "Left mouse button", "Right mouse button", "Middle mouse button",
        "Mouse button #4",   "Mouse button #5",    "Mouse button #6",
        "Mouse button #7",   "Mouse button #8"};
    // The last entry, index 313, lands in slot 315, the end of the array. A longer list needs a
    // larger array.
    for (int i = 0; i < 14; i++) Set(300 + i, kMouse[i]);
  }
};

// Built on the first call, so it is ready even when another static initializer asks for a name.
const KeyNameTable& KeyNames() {
  static const KeyNameTable table;
  return table;
}

// Indexed by the key index itself, without the shift by 2 of the name table. An entry of 0 means
// the key types no character.
struct AsciiTables {
  unsigned char unshifted[320] = {};
  unsigned char shifted[320] = {};

  void Set(int index, char plain, char shift) {
    unshifted[index] = (unsigned char)plain;
    shifted[index] = (unsigned char)shift;
  }

  AsciiTables() {
    // These keys type their own code, with or without Shift.
    for (int c : {8, 9, 13, 27, 32}) Set(c, char(c), char(c));
    Set('\'', '\'', '"');
    Set(',', ',', '<');
    Set('-', '-', '_');
    Set('.', '.', '>');
    Set('/', '/', '?');
    const char* shifted_digits = ")!@#$%^&*(";
    // The string is ordered by digit value, starting at 0: '0' gives ')' and '2' gives '@'.
    for (int i = 0; i < 10; i++) Set('0' + i, char('0' + i), shifted_digits[i]);
    Set(';', ';', ':');
    Set('=', '=', '+');
    Set('[', '[', '{');
    Set('\\', '\\', '|');
    Set(']', ']', '}');
    Set('`', '`', '`');  // Shift does not give a tilde here
    for (int i = 0; i < 26; i++) Set('a' + i, char('a' + i), char('A' + i));
    Set(170, '/', '/');
    Set(171, '*', '*');
    Set(172, '-', '-');
    Set(173, '+', '+');
    // Key pad enter types the same code, 13, as Enter.
    Set(174, 13, 13);
    Set(175, '.', '.');
  }
};

const AsciiTables& Ascii() {
  static const AsciiTables tables;
  return tables;
}

// Builds the name from a device prefix and the kind of key. Numbers are shown counting from 1, so
// device 0 reads "Joystick #1 ".
std::string JoystickKeyName(const KeyId& key) {
  std::string prefix =
      key.device == kDeviceAnyJoystick ? "Joystick " : Format("Joystick #%d ", key.device + 1);
  static const char* const kStick[] = {"right", "left", "up", "down"};
  if (key.index >= 0 && key.index < 4) return prefix + kStick[key.index];
  if (key.IsJoystickAxisKey())
    return prefix + Format(key.IsJoystickAxisPosKey() ? "axis #%d +" : "axis #%d -",
                           key.GetJoystickAxisNum() + 1);
  if (key.IsJoystickHatKey()) {
    static const char* const kHat[] = {"hat #%d up", "hat #%d right", "hat #%d down",
                                       "hat #%d left"};
    // The low two bits of the index pick the direction, which relies on each hat's four keys
    // starting at a multiple of 4 in the order up, right, down, left.
    return prefix + Format(kHat[key.index & 3], key.GetJoystickHatNum() + 1);
  }
  if (key.IsJoystickButtonKey())
    return prefix + Format("button #%d", key.GetJoystickButtonNum() + 1);
  ASSERT(false);
  return "";
}

}  // namespace

// Any device other than the keyboard and the derived one counts as a joystick.
int GetNumKeys(short device) {
  if (device == kDeviceKeyboard) return kNumKeyboardKeys;
  if (device == kDeviceDerived) return Input::GetNumDerivedKeys();
  return kNumJoystickKeys;
}

std::string KeyId::GetName() const {
  if (device == kDeviceKeyboard) {
    // This must come before the lookup: -2 maps to slot 0, and anything lower would read before
    // the array.
    if (index < -2 || index >= kNumKeyboardKeys) return "";
    const char* name = KeyNames().names[index + 2];
    return name ? name : "";
  }
  if (device == kDeviceDerived) return Input::GetDerivedKeyName(*this);
  return JoystickKeyName(*this);
}

// Indices outside the table, including the negative None and Any, give 0, the same as a key that
// types nothing.
unsigned char AsciiUnshifted(int index) {
  return index >= 0 && index < 320 ? Ascii().unshifted[index] : 0;
}

unsigned char AsciiShifted(int index) {
  return index >= 0 && index < 320 ? Ascii().shifted[index] : 0;
}
