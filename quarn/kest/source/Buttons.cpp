// Buttons: the drawn part, the logic that presses and clicks it, and the focusable
// button with a caption.
#include "Kest/Buttons.h"

#include "Kest/FrameViews.h"
#include "Kest/SizingFrames.h"
#include "Kest/TextFrames.h"

// ---- DummyButtonFrame ------------------------------------------------------------

DummyButtonFrame::DummyButtonFrame(KestFrame* inner, bool is_down, const ButtonView* view)
    : SingleParentFrame(new PaddedFrame(inner, 0)), is_down_(is_down), view_(ViewOrDefault(view)) {}

PaddedFrame* DummyButtonFrame::GetPaddedFrame() { return static_cast<PaddedFrame*>(GetChild()); }

// The pressed look may pad differently; the padded frame dirties the size only when a
// side's sum changes.
void DummyButtonFrame::SetIsDown(bool is_down) {
  if (is_down == is_down_) return;
  is_down_ = is_down;
  int left, top, right, bottom;
  view_->OnResize(GetOldRecWidth(), GetOldRecHeight(), is_down_, &left, &top, &right, &bottom);
  GetPaddedFrame()->SetPadding(left, top, right, bottom);
}

void DummyButtonFrame::RecomputeSize(int rec_width, int rec_height) {
  int left, top, right, bottom;
  view_->OnResize(rec_width, rec_height, is_down_, &left, &top, &right, &bottom);
  GetPaddedFrame()->SetPadding(left, top, right, bottom);
  SingleParentFrame::RecomputeSize(rec_width, rec_height);
}

void DummyButtonFrame::Render() {
  view_->Render(GetX(), GetY(), GetX2(), GetY2(), is_down_, IsPrimaryFocus(), GetPaddedFrame());
}

// ---- ButtonFrame -----------------------------------------------------------------

ButtonFrame::ButtonFrame(KestFrame* inner, const ButtonView* view)
    : SingleParentFrame(new DummyButtonFrame(inner, false, view)) {}

bool ButtonFrame::IsDown() const { return GetDummyFrame()->IsDown(); }

// Without an input object (no system yet) there is no pointer to be over anything.
bool ButtonFrame::IsPointerOver() const {
  const Input* in = GetInput();
  return in && IsPointVisible(in->GetMouseX(), in->GetMouseY());
}

bool ButtonFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  bool is_pressed = false;
  if (event.GetDt() > 0) button_state_.Think(event.GetDt());

  int type;
  bool is_handled = hot_key_tracker_.OnKeyEvent(event, &type);
  if (type != KeyEvent::Nothing) is_pressed = true;

  if (IsPrimaryFocus() && event.HasKey(kGuiKeyConfirm)) {
    if (event.IsPress()) {
      is_confirm_down_ = is_pressed = is_handled = true;
    } else if (event.IsRelease()) {
      is_confirm_down_ = false;
      is_handled = true;
    }
  }

  bool was_locked = is_mouse_locked_on_;
  bool is_pointer_over = IsPointerOver();
  if (event.HasKey(kGuiKeyPrimaryClick)) {
    if (event.IsRelease() && is_mouse_locked_on_) {
      is_mouse_locked_on_ = false;
      is_handled = true;
    } else if (event.IsPressOrRepeat() && is_pointer_over) {
      if (event.IsPress()) is_mouse_locked_on_ = true;
      if (is_mouse_locked_on_) is_pressed = is_handled = true;
    }
  }

  // Runs for every event, ticks too, so the button follows the pointer while a click
  // is held: dragged off it goes up without a click, dragged back it goes down again.
  ButtonState mode;
  if (hot_key_tracker_.IsDown() || is_confirm_down_)
    mode = kDown;
  else if (is_pointer_over)
    mode = is_mouse_locked_on_ ? kDown : kUpWithClick;
  else
    mode = was_locked ? kUpWithoutClick : kUpWithClick;
  SetButtonState(mode);

  if (is_pressed) button_state_.RecordPress(event.GetType());
  return SingleParentFrame::OnKeyEvent(event, gained_focus) || is_handled;
}

void ButtonFrame::SetButtonState(int mode) {
  DummyButtonFrame* dummy = GetDummyFrame();
  if (dummy->IsDown() == (mode == kDown)) return;
  dummy->SetIsDown(mode == kDown);
  button_state_.SetIsDown(mode == kDown, true);
  if (mode == kDown && ping_on_press_) NewRelativePing(0, 0, 1, 1, false);
  if (mode == kUpWithClick) was_clicked_ = true;
}

// The frame's presses and click were read by now; the captions and arrows inside do
// nothing in Think.
void ButtonFrame::Think(int dt) {
  button_state_.StartFrame();
  hot_key_tracker_.StartFrame();
  was_clicked_ = false;
}

bool ButtonFrame::IsHotKeyEvent(const KeyEvent& event) const {
  return hot_key_tracker_.IsHotKeyEvent(event);
}

void ButtonFrame::OnFocusChange() {
  if (!IsInFocus()) {
    is_confirm_down_ = false;
    is_mouse_locked_on_ = false;
    hot_key_tracker_.Reset();
    SetButtonState(kUpWithoutClick);
  }
  SingleParentFrame::OnFocusChange();
}

// ---- ButtonWidget ----------------------------------------------------------------

ButtonWidget::ButtonWidget(const std::string& text, const GuiTextStyle& style,
                           const ButtonView* view)
    : FocusFrame(new ButtonFrame(new TextFrame(text, style), view)) {}
