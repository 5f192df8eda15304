// Key names for the scripts.
#include "keys.h"

#include "debug.h"
#include "lua_host.h"

// Translates between engine keys and the names the scripts use. KeyList sends each event that has
// a name or a character to UI_Key, with the name from keyName and the kind from keyEventKind;
// keyFromName goes the other way. An empty name from keyName means the key has none.
std::string keyName(const KeyId& key) {
  if (key == kMouseLButton) return "mouse_left";
  if (key == kMouseRButton) return "mouse_right";
  if (key == kMouseMButton) return "mouse_middle";
  if (key == kMouseWheelUp) return "mouse_wheel_up";
  if (key == kMouseWheelDown) return "mouse_wheel_down";
  if (key.IsKeyboardKey()) {
    int index = key.index;
    if ((index >= 'a' && index <= 'z') || (index >= '0' && index <= '9') || index == '`')
      return std::string(1, char(index));
  }
  if (key == kKeyF2) return "f2";
  if (key == kKeyDelete) return "delete";
  if (key == kKeyEnter) return "enter";
  if (key == kKeyEscape) return "escape";
  return "";
}

const char* keyEventKind(const KeyEvent& event) {
  // The narrower kinds are tested first, so a double or repeat press is not reported as a plain
  // one even if IsPress holds for it too.
  if (event.IsDoublePress()) return "press_double";
  if (event.IsRepeatPress()) return "press_repeat";
  if (event.IsPress()) return "press";
  if (event.IsRelease()) return "release";
  return "nothing";
}

void KeyList::OnKeyEvent(const KeyEvent& event) {
  KeyId key = event.GetMainKey();
  std::string name = keyName(key);
  char ch = input()->GetAsciiValue(key);
  // One of the two is enough: the other reaches the script as nil.
  if (name.empty() && ch == 0) return;

  // Puts the function on the stack first; the three arguments must follow in the order name,
  // character, kind, and match the count given at the end.
  beginScriptCall("UI_Key");
  if (name.empty())
    lua_pushnil(lua_state);
  else
    lua_pushstring(lua_state, name.c_str());
  if (ch == 0)
    lua_pushnil(lua_state);
  else
    lua_pushlstring(lua_state, &ch, 1);
  lua_pushstring(lua_state, keyEventKind(event));
  FINISH_SCRIPT_CALL_OR_CRASH(3, nullptr);
}

KeyId keyFromName(const std::string& id) {
  // The fallback below reads id[0], so there must be a first character.
  ENGINE_ASSERT(id.size() > 0);
  static const struct {
    const char* name;
    KeyId key;
  } kNamedKeys[] = {
      {"arrow_left", kKeyLeft},
      {"arrow_right", kKeyRight},
      {"arrow_up", kKeyUp},
      {"arrow_down", kKeyDown},
      {"enter", kKeyEnter},
      {"mouse_left", kMouseLButton},
      {"mouse_right", kMouseRButton},
      {"mouse_middle", kMouseMButton},
      {"mouse_wheel_up", kMouseWheelUp},
      {"mouse_wheel_down", kMouseWheelDown},
      {"shift", kKeyLeftShift},
      {"shift_left", kKeyLeftShift},
      {"shift_right", kKeyRightShift},
      {"ctrl", kKeyLeftControl},
      {"escape", kKeyEscape},
  };
  // Whole names are compared before the fallback, so enter is not taken for the key e.
  for (const auto& named : kNamedKeys)
    if (id == named.name) return named.key;
  // Any other name is the keyboard key of its first character, read as a signed char.
  // A character beyond ASCII would be a negative index, which no key has.
  signed char first = static_cast<signed char>(id[0]);
  if (first < 0) ENGINE_FAIL("key", "No key is named %s", id.c_str());
  return KeyId(first, -1);
}
