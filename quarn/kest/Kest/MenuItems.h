// Ready-made menu items for settings menus. Each shows its label on the left and its
// value on the right, and writes every change of the value at once into the caller's
// variable. Confirming the item starts the capture, the step or the edit; the item ends
// the confirmation itself.
#ifndef KEST_MENU_ITEMS_H
#define KEST_MENU_ITEMS_H

#include <string>
#include <vector>

#include "Kest/KeyId.h"
#include "Kest/Menus.h"

class IntegerPromptFrame;
class MenuView;
class StringPromptFrame;
class TextFrame;

// Captures the next key pressed: the cancel key keeps the binding, the clear key binds
// kNoKey, any other key that IsValidKey accepts becomes the binding.
class KeyPromptMenuItem : public GuiMenuItem {
 public:
  KeyPromptMenuItem(const std::string& name, const KeyId& key, const KeyId& cancel_key,
                    const KeyId& clear_key, KeyId* key_out, const MenuView* view);

  bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event, int* action) override;
  void OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) override;
  // For kinds that refuse some keys: a refused key leaves the capture going on.
  virtual bool IsValidKey(const KeyId& key) const { return true; }

  const KeyId& GetKey() const { return key_; }

 private:
  void RecomputeFrame(bool is_confirmed);

  std::string label_;
  KeyId cancel_key_;
  KeyId clear_key_;
  KeyId key_;
  KeyId* key_out_;
  const MenuView* view_;  // not owned
};

// Steps to the next of its choices on every confirmation, wrapping to the first. A
// selection outside the choices starts at the nearest one; with no choices at all the
// value is empty, the selection -1, and confirming changes nothing.
class StringSelectMenuItem : public GuiMenuItem {
 public:
  StringSelectMenuItem(const std::string& name, const std::vector<std::string>& choices,
                       int selection, int* selection_out, const MenuView* view);

  void OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) override;

  int GetSelection() const { return selection_; }

 private:
  std::vector<std::string> choices_;
  TextFrame* value_frame_;  // in the item's frame
  int selection_;
  int* selection_out_;
};

// Edits a string in a prompt while confirmed: Enter commits the text, Escape keeps the
// old value; both end the edit.
class StringPromptMenuItem : public GuiMenuItem {
 public:
  StringPromptMenuItem(const std::string& name, const std::string& value, int max_length,
                       std::string* value_out, const MenuView* view);

  bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event, int* action) override;
  void OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) override;

  const std::string& GetValue() const { return value_; }
  StringPromptFrame* GetPrompt() { return prompt_; }  // null unless confirmed

 private:
  void RecomputeFrame(bool is_confirmed);

  std::string label_;
  std::string value_;
  std::string* value_out_;
  int max_length_;
  StringPromptFrame* prompt_ = nullptr;  // in the item's frame while confirmed
  const MenuView* view_;                 // not owned
};

// Edits an integer within a range in the same way; what Enter commits is inside it.
class IntegerPromptMenuItem : public GuiMenuItem {
 public:
  IntegerPromptMenuItem(const std::string& name, int value, int min_value, int max_value,
                        int* value_out, const MenuView* view);

  bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event, int* action) override;
  void OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) override;

  int GetValue() const { return value_; }
  IntegerPromptFrame* GetPrompt() { return prompt_; }  // null unless confirmed

 private:
  void RecomputeFrame(bool is_confirmed);

  std::string label_;
  int value_;
  int min_value_;
  int max_value_;
  int* value_out_;
  IntegerPromptFrame* prompt_ = nullptr;  // in the item's frame while confirmed
  const MenuView* view_;                  // not owned
};

#endif  // KEST_MENU_ITEMS_H
