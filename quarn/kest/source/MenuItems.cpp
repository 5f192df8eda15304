// The ready-made menu items: a key capture, a cycling choice, a string and an integer
// edit. Each rebuilds its whole row when its state changes; the menu swaps it in.
#include "Kest/MenuItems.h"

#include <algorithm>

#include "Kest/FrameViews.h"
#include "Kest/Input.h"
#include "Kest/SizingFrames.h"
#include "Kest/TableFrame.h"
#include "Kest/TextFrames.h"
#include "Kest/TextPrompts.h"

namespace {

// The label on the left, the value on the right, a little apart.
KestFrame* NewRow(const std::string& label, KestFrame* value, const MenuView* view) {
  auto* row = new RowFrame(new TextFrame(label, view->GetTextStyle()), value, 0.5f);
  row->SetPadding(0.01f);
  return row;
}

TextFrame* NewValueText(const std::string& text, const MenuView* view) {
  return new TextFrame(text, view->GetTextPromptView()->GetTextStyle());
}

// The prompt of an edit, at most as wide as the room it is offered.
KestFrame* NewEditor(BaseTextPromptFrame* prompt) {
  prompt->SetFocusGainMode(kPromptFocusEnd);
  return new MaxWidthFrame(prompt, kRecommendedSize);
}

// Whether the event ends an edit: Enter (a repeat too) commits, Escape does not.
bool EndsEdit(const KeyEvent& event, bool* is_commit) {
  if (!event.IsPressOrRepeat()) return false;
  KeyId key = event.GetMainKey();
  *is_commit = key == kKeyEnter || key == kKeyPadEnter;
  return *is_commit || key == kKeyEscape;
}

}  // namespace

// ---- KeyPromptMenuItem -------------------------------------------------------------

KeyPromptMenuItem::KeyPromptMenuItem(const std::string& name, const KeyId& key,
                                     const KeyId& cancel_key, const KeyId& clear_key,
                                     KeyId* key_out, const MenuView* view)
    : GuiMenuItem(nullptr, name),
      label_(name),
      cancel_key_(cancel_key),
      clear_key_(clear_key),
      key_(key),
      key_out_(key_out),
      view_(ViewOrDefault(view)) {
  *key_out_ = key_;
  RecomputeFrame(false);
}

// While capturing, an empty line with the blinking cursor.
void KeyPromptMenuItem::RecomputeFrame(bool is_confirmed) {
  KestFrame* value =
      is_confirmed
          ? static_cast<KestFrame*>(new DummyTextPromptFrame("", view_->GetTextPromptView()))
          : NewValueText(key_.GetName(), view_);
  SetFrame(NewRow(label_, value, view_));
}

void KeyPromptMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) {
  if (is_selected) RecomputeFrame(is_confirmed);
}

// The press that confirmed the item has passed by now, so the next one is captured: its
// main key, the physical key rather than a derived key it also triggered.
bool KeyPromptMenuItem::OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                                   int* action) {
  if (!is_selected || !is_confirmed || !event.IsPress()) return false;
  bool is_cancel = event.HasKey(cancel_key_);
  if (!is_cancel && event.HasKey(clear_key_)) {
    key_ = *key_out_ = kNoKey;
  } else if (!is_cancel) {
    KeyId key = event.GetMainKey();
    if (!IsValidKey(key)) return false;
    key_ = *key_out_ = key;
  }
  *action = kMenuActionUnconfirm;
  return true;
}

// ---- StringSelectMenuItem ----------------------------------------------------------

StringSelectMenuItem::StringSelectMenuItem(const std::string& name,
                                           const std::vector<std::string>& choices, int selection,
                                           int* selection_out, const MenuView* view)
    : GuiMenuItem(nullptr, name),
      choices_(choices),
      selection_(std::max(0, std::min(selection, int(choices.size()) - 1))),
      selection_out_(selection_out) {
  view = ViewOrDefault(view);
  if (choices_.empty()) selection_ = -1;
  *selection_out_ = selection_;
  value_frame_ = NewValueText(choices_.empty() ? "" : choices_[selection_], view);
  SetFrame(NewRow(name, value_frame_, view));
}

void StringSelectMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) {
  if (!is_selected || !is_confirmed) return;
  if (!choices_.empty()) {
    selection_ = (selection_ + 1) % int(choices_.size());
    *selection_out_ = selection_;
    value_frame_->SetText(choices_[selection_]);
  }
  *action = kMenuActionUnconfirm;
}

// ---- StringPromptMenuItem ----------------------------------------------------------

StringPromptMenuItem::StringPromptMenuItem(const std::string& name, const std::string& value,
                                           int max_length, std::string* value_out,
                                           const MenuView* view)
    : GuiMenuItem(nullptr, name),
      label_(name),
      value_(value),
      value_out_(value_out),
      max_length_(max_length),
      view_(ViewOrDefault(view)) {
  *value_out_ = value_;
  RecomputeFrame(false);
}

// The new prompt joins a focused tree, so it gains the focus at once, with the cursor
// at the end.
void StringPromptMenuItem::RecomputeFrame(bool is_confirmed) {
  KestFrame* value;
  if (is_confirmed) {
    prompt_ = new StringPromptFrame(value_, max_length_, view_->GetTextPromptView());
    value = NewEditor(prompt_);
  } else {
    prompt_ = nullptr;
    value = NewValueText(value_, view_);
  }
  SetFrame(NewRow(label_, value, view_));
}

void StringPromptMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) {
  if (is_selected) RecomputeFrame(is_confirmed);
}

// The editing keys reach the prompt before the items are asked.
bool StringPromptMenuItem::OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                                      int* action) {
  bool is_commit;
  if (!is_selected || !is_confirmed || !prompt_ || !EndsEdit(event, &is_commit)) return false;
  if (is_commit) value_ = *value_out_ = prompt_->Get();
  *action = kMenuActionUnconfirm;
  return true;
}

// ---- IntegerPromptMenuItem ---------------------------------------------------------

IntegerPromptMenuItem::IntegerPromptMenuItem(const std::string& name, int value, int min_value,
                                             int max_value, int* value_out, const MenuView* view)
    : GuiMenuItem(nullptr, name),
      label_(name),
      value_(value),
      min_value_(min_value),
      max_value_(max_value),
      value_out_(value_out),
      view_(ViewOrDefault(view)) {
  *value_out_ = value_;
  RecomputeFrame(false);
}

void IntegerPromptMenuItem::RecomputeFrame(bool is_confirmed) {
  KestFrame* value;
  if (is_confirmed) {
    prompt_ = new IntegerPromptFrame(value_, min_value_, max_value_, view_->GetTextPromptView());
    value = NewEditor(prompt_);
  } else {
    prompt_ = nullptr;
    value = NewValueText(Format("%d", value_), view_);
  }
  SetFrame(NewRow(label_, value, view_));
}

void IntegerPromptMenuItem::OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) {
  if (is_selected) RecomputeFrame(is_confirmed);
}

bool IntegerPromptMenuItem::OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                                       int* action) {
  bool is_commit;
  if (!is_selected || !is_confirmed || !prompt_ || !EndsEdit(event, &is_commit)) return false;
  if (is_commit) value_ = *value_out_ = prompt_->Get();
  *action = kMenuActionUnconfirm;
  return true;
}
