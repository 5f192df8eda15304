// Keyboard scan codes: evdev codes to DirectInput-style scan codes, and those to keys.
#include "OsInput.h"

namespace {

// Input reaches keys in two steps: an evdev code becomes a scan code below 256, and that indexes a
// table built once by the function here. Zero stands for an unknown code, so both steps must agree
// on it. Mouse polls use neither step: they become movement, wheel and button events appended to
// the caller's vector.
constexpr std::array<KeyId, 256> BuildDiKeyMap() {
  std::array<KeyId, 256> map{};
  // Codes not set below keep kAnyKey, among them 84 to 86 and 0x8D, which DiScanCodeFromEvdev can
  // return.
  for (KeyId& key : map) key = kAnyKey;
  auto set_chars = [&map](int first_code, const char* chars) {
    // The order of the string is the order of the codes: starting from 16, 'q' gets 16 and ']'
    // gets 27.
    for (int i = 0; chars[i]; i++) map[first_code + i] = KeyId(short((unsigned char)chars[i]), -1);
  };
  // DiScanCodeFromEvdev returns 0 for a code it does not know, so such keys end at this entry.
  map[0] = KeyId(0, -1);
  map[1] = kKeyEscape;
  set_chars(2, "1234567890-=");
  map[14] = kKeyBackspace;
  map[15] = kKeyTab;
  set_chars(16, "qwertyuiop[]");
  map[28] = kKeyEnter;
  map[29] = kKeyLeftControl;
  set_chars(30, "asdfghjkl;'`");
  map[42] = kKeyLeftShift;
  set_chars(43, "\\zxcvbnm,./");
  map[54] = kKeyRightShift;
  map[55] = kKeyPadMultiply;
  map[56] = kKeyLeftAlt;
  map[57] = KeyId(32, -1);
  map[58] = kKeyCapsLock;
  for (int i = 0; i < 10; i++) map[59 + i] = KeyId(short(kKeyF1.index + i), -1);
  map[69] = kKeyNumLock;
  map[70] = kKeyScrollLock;
  map[71] = kKeyPad7;
  map[72] = kKeyPad8;
  map[73] = kKeyPad9;
  map[74] = kKeyPadSubtract;
  map[75] = kKeyPad4;
  map[76] = kKeyPad5;
  map[77] = kKeyPad6;
  map[78] = kKeyPadAdd;
  map[79] = kKeyPad1;
  map[80] = kKeyPad2;
  map[81] = kKeyPad3;
  map[82] = kKeyPad0;
  map[83] = kKeyPadDecimal;
  map[87] = kKeyF11;
  map[88] = kKeyF12;
  map[156] = kKeyPadEnter;
  map[157] = kKeyRightControl;
  map[181] = kKeyPadDivide;
  map[183] = kKeyPrintScreen;
  map[184] = kKeyRightAlt;
  map[197] = kKeyPause;
  map[199] = kKeyHome;
  map[200] = kKeyUp;
  map[201] = kKeyPageUp;
  map[203] = kKeyLeft;
  map[205] = kKeyRight;
  map[207] = kKeyEnd;
  map[208] = kKeyDown;
  map[209] = kKeyPageDown;
  map[210] = kKeyInsert;
  map[211] = kKeyDelete;
  return map;
}

}  // namespace

const std::array<KeyId, 256> gDiKeyMap = BuildDiKeyMap();

int DiScanCodeFromEvdev(int code) {
  if (code >= 1 && code <= 88) return code;  // the PC set-1 codes themselves
  switch (code) {
    case 96:
      return 0x9C;  // KPENTER
    case 97:
      return 0x9D;  // RIGHTCTRL
    case 98:
      return 0xB5;  // KPSLASH
    case 99:
      return 0xB7;  // SYSRQ
    case 100:
      return 0xB8;  // RIGHTALT
    case 102:
      return 0xC7;  // HOME
    case 103:
      return 0xC8;  // UP
    case 104:
      return 0xC9;  // PAGEUP
    case 105:
      return 0xCB;  // LEFT
    case 106:
      return 0xCD;  // RIGHT
    case 107:
      return 0xCF;  // END
    case 108:
      return 0xD0;  // DOWN
    case 109:
      return 0xD1;  // PAGEDOWN
    case 110:
      return 0xD2;  // INSERT
    case 111:
      return 0xD3;  // DELETE
    case 117:
      return 0x8D;  // KPEQUAL
    case 119:
      return 0xC5;  // PAUSE
    case 125:
      return 0xDB;  // LEFTMETA
    case 126:
      return 0xDC;  // RIGHTMETA
    case 127:
      return 0xDD;  // COMPOSE
    default:
      return 0;
  }
}

void AppendMouseEvents(const PolledMouse& m, const PollStamp& s, std::vector<OsKeyEvent>* events) {
  auto append = [&](const KeyId& key, bool pressed) {
    events->emplace_back(key, pressed, s.time, s.cursor_x, s.cursor_y, s.is_num_lock_set,
                         s.is_caps_lock_set);
  };
  events->emplace_back(m.dx, m.dy, s.time, s.cursor_x, s.cursor_y, s.is_num_lock_set,
                       s.is_caps_lock_set);
  // Both wheel keys are sent on every poll, so one without wheel motion releases the key an
  // earlier poll pressed.
  append(kMouseWheelDown, m.wheel < 0);
  append(kMouseWheelUp, m.wheel > 0);
  // A click between two polls still gives its press and its release.
  for (int b = 0; b < 8; b++) {
    // Recorded changes are sent in their order and replace the polled state. A press and release
    // of button 0 alone give two events for it and one for each of the other seven.
    bool changed = false;
    for (const auto& change : m.button_changes) {
      if (change.first != b) continue;
      append(MouseButton(b), change.second);
      changed = true;
    }
    if (!changed) append(MouseButton(b), m.buttons[b]);
  }
}
