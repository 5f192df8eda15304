// Keys as the scripts see them: names for UI_Key, and names back to keys.
#ifndef QUARN_KEYS_H
#define QUARN_KEYS_H

#include <string>

#include "Kest/Input.h"

// The engine's listener: hands every named or typed key event to the scripts' UI_Key.
class KeyList : public KeyListener {
 public:
  KeyList() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent& event) override;
};

std::string keyName(const KeyId& key);
const char* keyEventKind(const KeyEvent& event);
KeyId keyFromName(const std::string& id);

#endif  // QUARN_KEYS_H
