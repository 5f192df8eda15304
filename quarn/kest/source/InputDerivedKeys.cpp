// Derived keys: named keys that follow other keys through bindings ("Shift" follows
// both shift keys, "Gui select prev" follows Tab with Shift down and Alt up), and the
// any-joystick keys, which follow the same key of every joystick.
#include "Kest/Base.h"
#include "Kest/Input.h"

namespace {

// Process-wide, shared by every input object; built on first use.
std::vector<std::string>& DerivedKeyNames() {
  // A derived key's index is its position both here and in DerivedKeyBindings, so the two lists
  // must grow and shrink together.
  static std::vector<std::string> names;
  return names;
}

std::vector<std::vector<DerivedKeyBinding>>& DerivedKeyBindings() {
  static std::vector<std::vector<DerivedKeyBinding>> bindings;
  return bindings;
}

void AppendFixedBinding(const KeyId& derived_key, const KeyId& key) {
  DerivedKeyBindings()[derived_key.index].push_back(DerivedKeyBinding{key, {}, {}});
}

}  // namespace

// The index is the next free position, and a name used twice gives two separate keys. Keys meant
// as modifiers of others have to be allocated first, because BindDerivedKey demands a lower index
// for them.
KeyId Input::AllocateDerivedKey(const std::string& name) {
  DerivedKeyNames().push_back(name);
  DerivedKeyBindings().emplace_back();
  return KeyId(short(DerivedKeyNames().size() - 1), kDeviceDerived);
}

int Input::GetNumDerivedKeys() { return int(DerivedKeyNames().size()); }

std::string Input::GetDerivedKeyName(const KeyId& derived_key) {
  // Only the index is checked; the device is not looked at.
  if (derived_key.index < 0 || derived_key.index >= GetNumDerivedKeys()) return "";
  return DerivedKeyNames()[derived_key.index];
}

void Input::UnbindDerivedKey(const KeyId& derived_key) {
  int index = derived_key.index;
  ASSERT(derived_key.device == kDeviceDerived);
  ASSERT(index >= kNumFixedDerivedKeys && index < GetNumDerivedKeys());
  // A key held through one of these bindings stays down until it is next recomputed, at the latest
  // in the next Think.
  DerivedKeyBindings()[index].clear();
}

// Adds an alternative to the bindings already there and replaces none. Modifier i must be down
// where down[i] is true and up where it is false.
void Input::BindDerivedKey(const KeyId& derived_key, const KeyId& key,
                           const std::vector<KeyId>& modifiers, const std::vector<bool>& down) {
  int index = derived_key.index;
  ASSERT(derived_key.device == kDeviceDerived);
  ASSERT(index >= kNumFixedDerivedKeys && index < GetNumDerivedKeys());
  ASSERT(modifiers.size() == down.size());
  // Derived keys are recomputed in rising index order, so a derived modifier with a lower index is
  // already up to date when this key is worked out.
  for (size_t i = 0; i < modifiers.size(); i++)
    ASSERT(modifiers[i].device != kDeviceDerived || modifiers[i].index < index);
  DerivedKeyBindings()[index].push_back(DerivedKeyBinding{key, modifiers, down});
}

void Input::BindDerivedKey(const KeyId& derived_key, const KeyId& key) {
  BindDerivedKey(derived_key, key, std::vector<KeyId>(), std::vector<bool>());
}

void Input::BindDerivedKey(const KeyId& derived_key, const KeyId& key, const KeyId& modifier,
                           bool down) {
  BindDerivedKey(derived_key, key, std::vector<KeyId>{modifier}, std::vector<bool>{down});
}

void Input::BindDerivedKey(const KeyId& derived_key, const KeyId& key, const KeyId& modifier1,
                           const KeyId& modifier2, bool down1, bool down2) {
  BindDerivedKey(derived_key, key, std::vector<KeyId>{modifier1, modifier2},
                 std::vector<bool>{down1, down2});
}

// Indices of the dropped keys are handed out again by later allocations, so a KeyId kept from
// before may come to mean another key. InitDerivedKeys has to have run, or the resize would add
// blank entries instead of removing any.
void Input::ClearExtraDerivedKeys() {
  DerivedKeyNames().resize(kNumBasicDerivedKeys);
  DerivedKeyBindings().resize(kNumBasicDerivedKeys);
}

void Input::InitDerivedKeys() {
  // The order of these calls is the numbering: each constant must equal the next free index. Both
  // lists must therefore be empty at the start, and a new key needs its call at the place of its
  // constant.
  ASSERT(kKeyEitherShift == AllocateDerivedKey("Shift"));
  ASSERT(kKeyEitherControl == AllocateDerivedKey("Control"));
  ASSERT(kKeyEitherAlt == AllocateDerivedKey("Alt"));
  ASSERT(kGuiKeyPageUp == AllocateDerivedKey("Gui page up"));
  ASSERT(kGuiKeyPageRight == AllocateDerivedKey("Gui page right"));
  ASSERT(kGuiKeyPageDown == AllocateDerivedKey("Gui page down"));
  ASSERT(kGuiKeyPageLeft == AllocateDerivedKey("Gui page left"));
  ASSERT(kGuiKeyScrollUp == AllocateDerivedKey("Gui scroll up"));
  ASSERT(kGuiKeyScrollRight == AllocateDerivedKey("Gui scroll right"));
  ASSERT(kGuiKeyScrollDown == AllocateDerivedKey("Gui scroll down"));
  ASSERT(kGuiKeyScrollLeft == AllocateDerivedKey("Gui scroll left"));
  ASSERT(kGuiKeyUp == AllocateDerivedKey("Gui up"));
  ASSERT(kGuiKeyRight == AllocateDerivedKey("Gui right"));
  ASSERT(kGuiKeyDown == AllocateDerivedKey("Gui down"));
  ASSERT(kGuiKeyLeft == AllocateDerivedKey("Gui left"));
  ASSERT(kGuiKeyConfirm == AllocateDerivedKey("Gui confirm"));
  ASSERT(kGuiKeyCancel == AllocateDerivedKey("Gui cancel"));
  ASSERT(kGuiKeyPrimaryClick == AllocateDerivedKey("Gui primary click"));
  ASSERT(kGuiKeySecondaryClick == AllocateDerivedKey("Gui secondary click"));
  ASSERT(kGuiKeySelectNext == AllocateDerivedKey("Gui select next"));
  ASSERT(kGuiKeySelectPrev == AllocateDerivedKey("Gui select prev"));
  // The 21 keys take indices 0 to 20, so kNumBasicDerivedKeys has to be 21; ConfigureGuiKeys and
  // ClearExtraDerivedKeys use it as the end of the basic range.
  ASSERT(kGuiKeySelectPrev.index == kNumBasicDerivedKeys - 1);

  // The fixed keys cannot go through BindDerivedKey, which refuses them.
  AppendFixedBinding(kKeyEitherShift, kKeyLeftShift);
  AppendFixedBinding(kKeyEitherShift, kKeyRightShift);
  AppendFixedBinding(kKeyEitherControl, kKeyLeftControl);
  AppendFixedBinding(kKeyEitherControl, kKeyRightControl);
  AppendFixedBinding(kKeyEitherAlt, kKeyLeftAlt);
  AppendFixedBinding(kKeyEitherAlt, kKeyRightAlt);
  ConfigureGuiKeys(true, true, false);
}

void Input::ConfigureGuiKeys(bool keyboard, bool mouse, bool joystick) {
  // Starts from nothing, so bindings that others added to these keys are lost too, and a device
  // passed as false ends up without any. Shift, Control, Alt and the extra keys keep theirs.
  for (int i = kNumFixedDerivedKeys; i < kNumBasicDerivedKeys; i++)
    UnbindDerivedKey(KeyId(short(i), kDeviceDerived));
  if (keyboard) {
    BindDerivedKey(kGuiKeyPageUp, kKeyPageUp);
    BindDerivedKey(kGuiKeyPageUp, kKeyPad9);
    BindDerivedKey(kGuiKeyPageDown, kKeyPageDown);
    BindDerivedKey(kGuiKeyPageDown, kKeyPad3);
    BindDerivedKey(kGuiKeyUp, kKeyUp);
    BindDerivedKey(kGuiKeyUp, kKeyPad8);
    BindDerivedKey(kGuiKeyRight, kKeyRight);
    BindDerivedKey(kGuiKeyRight, kKeyPad6);
    BindDerivedKey(kGuiKeyDown, kKeyDown);
    BindDerivedKey(kGuiKeyDown, kKeyPad2);
    BindDerivedKey(kGuiKeyLeft, kKeyLeft);
    BindDerivedKey(kGuiKeyLeft, kKeyPad4);
    BindDerivedKey(kGuiKeyConfirm, kKeyEnter);
    BindDerivedKey(kGuiKeyConfirm, kKeyPadEnter);
    BindDerivedKey(kGuiKeyCancel, kKeyEscape);
    // Opposite demands on Shift keep this key and the next from both following one Tab, and with
    // Alt down neither does.
    BindDerivedKey(kGuiKeySelectPrev, kKeyTab, kKeyEitherShift, kKeyEitherAlt, true, false);
    BindDerivedKey(kGuiKeySelectNext, kKeyTab, kKeyEitherShift, kKeyEitherAlt, false, false);
  }
  if (mouse) {
    BindDerivedKey(kGuiKeyScrollUp, kMouseWheelUp);
    BindDerivedKey(kGuiKeyScrollDown, kMouseWheelDown);
    BindDerivedKey(kGuiKeyPrimaryClick, kMouseLButton);
    BindDerivedKey(kGuiKeySecondaryClick, kMouseRButton);
  }
  if (joystick) {
    const short any = kDeviceAnyJoystick;
    BindDerivedKey(kGuiKeyUp, JoystickUp(any));
    BindDerivedKey(kGuiKeyRight, JoystickRight(any));
    BindDerivedKey(kGuiKeyDown, JoystickDown(any));
    BindDerivedKey(kGuiKeyLeft, JoystickLeft(any));
    BindDerivedKey(kGuiKeyConfirm, JoystickButton(0, any));
    // Up and left are bound a second time here, so one push of the stick drives both the direction
    // key and the selection key.
    for (KeyId key :
         {JoystickUp(any), JoystickLeft(any), JoystickAxisNeg(2, any), JoystickAxisNeg(3, any)})
      BindDerivedKey(kGuiKeySelectPrev, key);
    for (KeyId key :
         {JoystickDown(any), JoystickRight(any), JoystickAxisPos(2, any), JoystickAxisPos(3, any)})
      BindDerivedKey(kGuiKeySelectNext, key);
  }
}

// Tests the modifiers alone, so callers check binding.key themselves. A binding without modifiers
// matches at once.
bool Input::BindingMatches(const DerivedKeyBinding& binding) const {
  for (size_t i = 0; i < binding.modifiers.size(); i++)
    if (IsKeyDownNow(binding.modifiers[i]) != binding.down[i]) return false;
  return true;
}

// Works the key out afresh from the keys it follows, so the result does not depend on which of
// them changed. With both shift keys held, letting go of one leaves Shift down. Only a release is
// reported; HandleKeyEvent records the press.
void Input::RecomputeDerivedKey(const KeyId& key, std::vector<KeyId>* released) {
  float amount = 0;
  bool down = false;
  if (key.device == kDeviceAnyJoystick) {
    for (int d = 0; d < joystick_count_; d++)
      amount += GetKeyPressAmountNow(KeyId(key.index, short(d)));
    down = amount > 0;
  } else {
    for (const DerivedKeyBinding& binding : DerivedKeyBindings()[key.index]) {
      if (BindingMatches(binding) && IsKeyDownNow(binding.key)) {
        down = true;
        // Amounts of several held keys add up and are not capped: 0.7 and 0.6 give 1.3.
        amount += GetKeyPressAmountNow(binding.key);
      }
    }
  }
  // Fetched after the lookups above, which can resize the vector of derived states and so move its
  // elements.
  KeyState* state = GetKeyState(key);
  // Set before the early return, so the amount follows its keys even while the key stays down.
  state->SetPressAmount(amount);
  if (down == state->IsDownNow()) return;
  state->SetIsDown(down, false);
  if (!down) released->push_back(key);
}

// Expects the derived key to be recomputed already, as HandleKeyEvent does before asking.
// Modifiers do not count as triggers: pressing Shift while Tab is held makes "Gui select prev" go
// down, but adds it to no press event.
bool Input::IsDerivedKeyTriggeredBy(const KeyId& derived, const KeyId& key) const {
  if (!IsKeyDownNow(derived)) return false;
  if (derived.device == kDeviceAnyJoystick)
    return derived.index == key.index && key.IsJoystickKey();
  for (const DerivedKeyBinding& binding : DerivedKeyBindings()[derived.index])
    if (binding.key == key && BindingMatches(binding)) return true;
  return false;
}
