// Sliders: the arrow buttons, the track and tab laid out from the logical range, and
// the logic of steps, paging and dragging.
//
// Positions times pixels are formed in 64 bits: content beyond a million pixels over a
// track of a few hundred would overflow int.
#include "Kest/Sliders.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Kest/FrameViews.h"
#include "Kest/SimpleWidgets.h"

namespace {

int ClampToInt(int64_t value) {
  return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

// The pointer in window pixels; nowhere without an input object.
bool GetPointer(const KestFrame* frame, int* x, int* y) {
  const Input* in = frame->GetInput();
  if (!in) return false;
  *x = in->GetMouseX();
  *y = in->GetMouseY();
  return true;
}

}  // namespace

// ---- SliderButtonFrame -----------------------------------------------------------

SliderButtonFrame::SliderButtonFrame(int direction, const ArrowView* arrow_view,
                                     const ButtonView* button_view)
    : ButtonFrame(new ArrowFrame(direction, arrow_view), button_view),
      is_towards_start_(direction == kArrowUp || direction == kArrowLeft) {
  // Any other direction counts as left.
  const KeyId keys[] = {kGuiKeyUp, kGuiKeyRight, kGuiKeyDown};
  AddHotKey(direction >= kArrowUp && direction <= kArrowDown ? keys[direction] : kGuiKeyLeft);
}

SliderButtonFrame* NewSliderButton(int direction, const ArrowView* arrow_view,
                                   const ButtonView* button_view) {
  return new SliderButtonFrame(direction, arrow_view, button_view);
}

// A button outside a slider has nothing to move.
bool SliderButtonFrame::CanMove() const {
  auto* slider = dynamic_cast<const DummySliderFrame*>(GetParent());
  if (!slider) return false;
  if (is_towards_start_) return slider->GetTabPosition() > 0;
  return int64_t(slider->GetTabPosition()) + slider->GetTabSize() < slider->GetTotalSize();
}

// The button always sees the event (it draws pressed at the end of the range too), but
// claims it, and pings, only when the tab can move its way.
bool SliderButtonFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  bool can_move = CanMove();
  SetPingOnPress(can_move);
  return ButtonFrame::OnKeyEvent(event, gained_focus) && can_move;
}

// ---- DummySliderFrame ------------------------------------------------------------

DummySliderFrame::DummySliderFrame(bool is_vertical, int tab_size, int total_size, int tab_position,
                                   ButtonFactory button_factory, const SliderView* view)
    : is_vertical_(is_vertical),
      tab_size_(tab_size),
      total_size_(total_size),
      tab_position_(tab_position),
      view_(ViewOrDefault(view)) {
  back_button_ = button_factory(is_vertical ? kArrowUp : kArrowLeft, view_->GetArrowView(),
                                view_->GetButtonView());
  forward_button_ = button_factory(is_vertical ? kArrowDown : kArrowRight, view_->GetArrowView(),
                                   view_->GetButtonView());
  AddChild(back_button_);
  AddChild(forward_button_);
}

void DummySliderFrame::SetTabPosition(int position) {
  int last = ClampToInt(int64_t(total_size_) - tab_size_);
  tab_position_ = std::min(std::max(position, 0), last);
  RecomputeTab();
}

void DummySliderFrame::SetTabSize(int tab_size) {
  tab_size_ = tab_size;
  SetTabPosition(tab_position_);
}

void DummySliderFrame::SetTotalSize(int total_size) {
  total_size_ = total_size;
  SetTabPosition(tab_position_);
}

int DummySliderFrame::BackButtonLength() const {
  return is_vertical_ ? back_button_->GetHeight() : back_button_->GetWidth();
}

// The tab is laid out again at every layout, not only when the track's length changes:
// a new window size can change the bar's thickness alone.
void DummySliderFrame::RecomputeSize(int rec_width, int rec_height) {
  int thickness = view_->GetBarThickness(rec_width, rec_height, !is_vertical_);
  if (is_vertical_) {
    back_button_->UpdateSize(thickness, rec_height / 2);
    forward_button_->UpdateSize(thickness, rec_height / 2);
    SetSize(thickness, rec_height);
    track_length_ = rec_height - back_button_->GetHeight() - forward_button_->GetHeight();
  } else {
    back_button_->UpdateSize(rec_width / 2, thickness);
    forward_button_->UpdateSize(rec_width / 2, thickness);
    SetSize(rec_width, thickness);
    track_length_ = rec_width - back_button_->GetWidth() - forward_button_->GetWidth();
  }
  RecomputeTab();
}

// A range of nothing (total size 0 or less) shows the tab over the whole track instead
// of dividing by it.
void DummySliderFrame::RecomputeTab() {
  int min_tab = is_vertical_ ? view_->GetMinTabLength(GetWidth(), track_length_, false)
                             : view_->GetMinTabLength(track_length_, GetHeight(), true);
  if (tab_size_ < total_size_ && total_size_ > 0)
    tab_length_ =
        std::max(ClampToInt((int64_t(track_length_) - 1) * tab_size_ / total_size_), min_tab);
  else
    tab_length_ = track_length_;
  int start = PositionToPixel(tab_position_) + BackButtonLength();
  if (is_vertical_) {
    tab_x1_ = 0;
    tab_x2_ = GetWidth() - 1;
    tab_y1_ = start;
    tab_y2_ = start + tab_length_ - 1;
  } else {
    tab_x1_ = start;
    tab_x2_ = start + tab_length_ - 1;
    tab_y1_ = 0;
    tab_y2_ = GetHeight() - 1;
  }
}

void DummySliderFrame::GetTabCoords(int* x1, int* y1, int* x2, int* y2) const {
  *x1 = tab_x1_;
  *y1 = tab_y1_;
  *x2 = tab_x2_;
  *y2 = tab_y2_;
}

int DummySliderFrame::GetTrackCoord(int x, int y) const {
  return is_vertical_ ? y - back_button_->GetHeight() : x - back_button_->GetWidth();
}

int DummySliderFrame::PositionToPixel(int position) const {
  if (tab_size_ >= total_size_) return 0;
  int64_t room = int64_t(track_length_) - tab_length_;
  return ClampToInt(position * room / (int64_t(total_size_) - tab_size_));
}

// The last position v whose pixel offset trunc(v * room / range) does not pass the
// pixel, found directly rather than by stepping through the positions one by one
// (there are range / room of them per pixel, millions for a long content).
int DummySliderFrame::PixelToPosition(int pixel) const {
  if (tab_length_ >= track_length_) return 0;
  int64_t room = int64_t(track_length_) - tab_length_;
  int64_t range = int64_t(total_size_) - tab_size_;
  int64_t p = pixel;
  if (p >= 0) return ClampToInt(((p + 1) * range - 1) / room);
  return ClampToInt(-((-p * range + room - 1) / room));
}

void DummySliderFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2,
                                   int clip_y2) {
  back_button_->SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  forward_button_->SetPosition(x + GetWidth() - forward_button_->GetWidth(),
                               y + GetHeight() - forward_button_->GetHeight(), clip_x1, clip_y1,
                               clip_x2, clip_y2);
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
}

void DummySliderFrame::Render() {
  view_->Render(GetX(), GetY(), GetX2(), GetY2(), !is_vertical_, IsPrimaryFocus(), GetX() + tab_x1_,
                GetY() + tab_y1_, GetX() + tab_x2_, GetY() + tab_y2_, back_button_,
                forward_button_);
}

// ---- SliderFrame -----------------------------------------------------------------

SliderFrame::SliderFrame(bool is_vertical, int tab_size, int total_size, int tab_position,
                         const SliderView* view)
    : SingleParentFrame(new DummySliderFrame(is_vertical, tab_size, total_size, tab_position,
                                             NewSliderButton, view)) {}

int SliderFrame::GetLineStep() const { return ClampToInt((int64_t(GetTabSize()) + 9) / 10); }

int SliderFrame::GetPageStep() const { return ClampToInt((int64_t(GetTabSize()) * 9 + 9) / 10); }

// Each held arrow steps once per press and once per repeat; both held move nothing.
// The buttons start their next frame only after their presses were read here.
void SliderFrame::Think(int dt) {
  if (GetBackButton()->WasPressed() && !GetForwardButton()->IsDown()) LineBack();
  if (GetForwardButton()->WasPressed() && !GetBackButton()->IsDown()) LineForward();
  page_back_keys_.StartFrame();
  page_forward_keys_.StartFrame();
  SingleParentFrame::Think(dt);
}

bool SliderFrame::OnPageKey(const KeyEvent& event, HotKeyTracker* keys, bool can_move,
                            bool is_back) {
  int type;
  bool is_handled = keys->OnKeyEvent(event, &type) && can_move;
  if (can_move && type != KeyEvent::Nothing) {
    if (is_back)
      PageBack();
    else
      PageForward();
    NewRelativePing(0, 0, 1, 1, false);
  }
  return is_handled;
}

// A press inside the track starts paging (outside the tab) or dragging (on it); the
// paging press and each repeat of the held click page toward the pointer until the tab
// reaches it. r is the pointer's track coordinate.
bool SliderFrame::OnPrimaryClick(const KeyEvent& event, int r) {
  DummySliderFrame* dummy = GetDummyFrame();
  int tab_x1, tab_y1, tab_x2, tab_y2;
  dummy->GetTabCoords(&tab_x1, &tab_y1, &tab_x2, &tab_y2);
  int u = dummy->GetTrackCoord(tab_x1, tab_y1), v = dummy->GetTrackCoord(tab_x2, tab_y2);
  int x = 0, y = 0;
  bool is_in_track =
      GetPointer(this, &x, &y) && IsPointVisible(x, y) && 0 <= r && r <= dummy->GetMaxTrackCoord();
  bool is_handled = false;
  if (event.IsPress() && is_in_track) {
    if (r < u || r > v) {
      drag_mode_ = kPaging;
    } else {
      drag_mode_ = kDraggingTab;
      drag_start_coord_ = r;
      grab_offset_ = dummy->PositionToPixel(dummy->PixelToPosition(r)) - u;
    }
    is_handled = true;
  }
  if (event.IsPressOrRepeat() && drag_mode_ == kPaging && is_in_track) {
    is_handled = true;
    if (r < u) PageBack();
    if (r > v) PageForward();
  } else if (event.IsRelease()) {
    drag_mode_ = kNoDrag;
  }
  return is_handled;
}

bool SliderFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  bool can_back = GetTabPosition() != 0;
  bool is_handled = OnPageKey(event, &page_back_keys_, can_back, true);
  bool can_forward = int64_t(GetTabPosition()) != int64_t(GetTotalSize()) - GetTabSize();
  if (OnPageKey(event, &page_forward_keys_, can_forward, false)) is_handled = true;

  int x = 0, y = 0;
  GetPointer(this, &x, &y);
  int r = GetDummyFrame()->GetTrackCoord(x - GetX(), y - GetY());
  if (event.HasKey(kGuiKeyPrimaryClick) && OnPrimaryClick(event, r)) is_handled = true;
  // Every event while dragging, ticks and motion too, so the tab follows the pointer.
  if (drag_mode_ == kDraggingTab && r != drag_start_coord_)
    SetTabPosition(GetDummyFrame()->PixelToPosition(r - grab_offset_));

  return SingleParentFrame::OnKeyEvent(event, gained_focus) || is_handled;
}

void SliderFrame::OnFocusChange() {
  if (!IsInFocus()) drag_mode_ = kNoDrag;
  SingleParentFrame::OnFocusChange();
}
