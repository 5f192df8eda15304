// Scrolling frames: bars that come and go as the content needs them, the content
// placed by the bars' positions, and pings scrolled into view.
#include "Kest/ScrollingFrames.h"

#include "Kest/FrameViews.h"

#include <algorithm>

#include "Kest/SizingFrames.h"
#include "Kest/Sliders.h"

namespace {

// Adding a half before truncating rounds to the nearest pixel: 101 at 0.5 gives 50.5 + 0.5 = 51.
int RoundToPixel(int size, float fraction) { return TruncToPixels(size * fraction + 0.5f); }

}  // namespace

// ---- UnfocusableScrollingFrame ---------------------------------------------------

UnfocusableScrollingFrame::UnfocusableScrollingFrame(KestFrame* content, const SliderView* view)
    : content_(content), clipped_frame_(new ClippedFrame(content)), view_(ViewOrDefault(view)) {
  AddChild(clipped_frame_);
}

// An axis without a bar counts as scrolled by 0, so callers need no null check.
int UnfocusableScrollingFrame::PositionOf(const SliderFrame* bar) {
  return bar ? bar->GetTabPosition() : 0;
}

int UnfocusableScrollingFrame::GetScrollX() const { return PositionOf(horz_slider_); }
int UnfocusableScrollingFrame::GetScrollY() const { return PositionOf(vert_slider_); }

// The keys are bound once per bar, here. The bar's range is left to RecomputeSize, which sets tab
// size, total size and position on each layout.
SliderFrame* UnfocusableScrollingFrame::NewBar(bool is_vertical) {
  auto* bar = new SliderFrame(is_vertical, 0, 0, 0, view_);
  bar->AddBackButtonHotKey(is_vertical ? kGuiKeyScrollUp : kGuiKeyScrollLeft);
  bar->AddPageBackHotKey(is_vertical ? kGuiKeyPageUp : kGuiKeyPageLeft);
  bar->AddForwardButtonHotKey(is_vertical ? kGuiKeyScrollDown : kGuiKeyScrollRight);
  bar->AddPageForwardHotKey(is_vertical ? kGuiKeyPageDown : kGuiKeyPageRight);
  return bar;
}

// Adding one bar can make the other needed, so bars are added until a pass adds none.
// A bar kept from the last layout keeps its hot keys and its place among the children.
// The view never gets a negative size, also when the room is smaller than the bars:
// a negative view would make a negative tab size and line step, scrolling backwards.
void UnfocusableScrollingFrame::RecomputeSize(int rec_width, int rec_height) {
  // The old sizes and positions are read before the first UpdateSize changes them; the rescaling
  // at the end needs them to carry the scroll over to the new layout.
  int old_view_width = view_width_, old_view_height = view_height_;
  int old_content_width = clipped_frame_->GetWidth();
  int old_content_height = clipped_frame_->GetHeight();
  int old_horz_position = PositionOf(horz_slider_), old_vert_position = PositionOf(vert_slider_);
  SliderFrame *old_horz = horz_slider_, *old_vert = vert_slider_;
  // From here a null pointer means that this layout has not needed the bar yet; the old bars stay
  // children until the loop has decided.
  horz_slider_ = vert_slider_ = nullptr;
  view_width_ = rec_width;
  view_height_ = rec_height;

  // Room 100 by 100, bars 10 thick, content 95 by 150: the first pass adds the vertical bar and
  // leaves a view 90 wide; if the content stays 95 wide, the second adds the horizontal one, and
  // the third adds none. Each bar is added at most once per layout, so three passes are the limit.
  for (bool is_added = true; is_added;) {
    is_added = false;
    clipped_frame_->UpdateSize(view_width_, view_height_);
    if (clipped_frame_->GetWidth() > view_width_ && !horz_slider_) {
      horz_slider_ = old_horz ? old_horz : NewBar(false);
      // A reused bar is still a child under its stored id; adding it again would make it a child
      // twice.
      if (!old_horz) horz_slider_id_ = AddChild(horz_slider_);
      horz_slider_->UpdateSize(rec_width, rec_height);
      view_height_ = std::max(view_height_ - horz_slider_->GetHeight(), 0);
      is_added = true;
    }
    if (clipped_frame_->GetHeight() > view_height_ && !vert_slider_) {
      vert_slider_ = old_vert ? old_vert : NewBar(true);
      if (!old_vert) vert_slider_id_ = AddChild(vert_slider_);
      vert_slider_->UpdateSize(rec_width, rec_height);
      view_width_ = std::max(view_width_ - vert_slider_->GetWidth(), 0);
      is_added = true;
    }
  }
  // In the loop each bar was sized against the full room to learn its thickness. Now that the view
  // is final, each is cut to the view's length: 90 in a room of 100 beside a bar 10 thick.
  if (horz_slider_ && vert_slider_) {  // neither covers the corner
    horz_slider_->UpdateSize(view_width_, rec_height);
    vert_slider_->UpdateSize(rec_width, view_height_);
  }
  int content_width = clipped_frame_->GetWidth(), content_height = clipped_frame_->GetHeight();
  // Without a bar the content fits on that axis, so the view shrinks to it: content 60 wide in a
  // room of 100 gives a view of 60.
  if (!horz_slider_) view_width_ = content_width;
  if (!vert_slider_) view_height_ = content_height;
  SetSize(view_width_ + (vert_slider_ ? vert_slider_->GetWidth() : 0),
          view_height_ + (horz_slider_ ? horz_slider_->GetHeight() : 0));

  // Removal waits until after the loop, as any pass may still call for the old bar. The id is
  // reset along with it.
  if (old_horz && !horz_slider_) {
    RemoveChild(horz_slider_id_);
    horz_slider_id_ = ListId(0);
  }
  if (old_vert && !vert_slider_) {
    RemoveChild(vert_slider_id_);
    vert_slider_id_ = ListId(0);
  }
  if (horz_slider_) {
    // Tab and total size come before the position, because the bar limits the position by them. A
    // new bar starts from an old position of 0.
    horz_slider_->SetTabSize(view_width_);
    horz_slider_->SetTotalSize(content_width);
    horz_slider_->SetTabPosition(RescaleScrollPosition(
        old_horz_position, old_view_width, old_content_width, view_width_, content_width));
  }
  if (vert_slider_) {
    vert_slider_->SetTabSize(view_height_);
    vert_slider_->SetTotalSize(content_height);
    vert_slider_->SetTabPosition(RescaleScrollPosition(
        old_vert_position, old_view_height, old_content_height, view_height_, content_height));
  }
}

void UnfocusableScrollingFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2,
                                            int clip_y2) {
  // ScrollTo calls SetPosition again, so the requests are moved out first: the nested call finds
  // an empty list and returns, where it would otherwise replay them without end.
  std::vector<ScrollRequest> requests;
  requests.swap(scroll_requests_);
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  // The far edges are inclusive: a view 100 wide at x 10 clips to 10..109. The max keeps them from
  // falling before x and y when the view is empty.
  clipped_frame_->SetClipping(x, y, x + std::max(view_width_ - 1, 0),
                              y + std::max(view_height_ - 1, 0));
  // The content moves against the scroll: at x 10 with a scroll of 30 it is placed at -20.
  clipped_frame_->SetPosition(x - GetScrollX(), y - GetScrollY(), clip_x1, clip_y1, clip_x2,
                              clip_y2);
  if (horz_slider_)
    horz_slider_->SetPosition(x, y + view_height_, clip_x1, clip_y1, clip_x2, clip_y2);
  if (vert_slider_)
    vert_slider_->SetPosition(x + view_width_, y, clip_x1, clip_y1, clip_x2, clip_y2);

  // Requests wait until here because their fractions need the content's laid-out size: 0.5 of a
  // height of 400 is pixel 200. They run in the order they were added, each starting from the
  // scroll the one before it left.
  for (const ScrollRequest& r : requests) {
    int w = clipped_frame_->GetWidth(), h = clipped_frame_->GetHeight();
    ScrollTo(RoundToPixel(w, r.x1), RoundToPixel(h, r.y1), RoundToPixel(w, r.x2),
             RoundToPixel(h, r.y2), r.center);
  }
}

// The bars keep the position inside 0..content - view.
void UnfocusableScrollingFrame::ScrollTo(int x1, int y1, int x2, int y2, bool center) {
  // The rectangle is in content pixels, counted from the content's own corner whatever the current
  // scroll. An axis without a bar is left alone, as its content is wholly in view.
  if (horz_slider_)
    horz_slider_->SetTabPosition(ComputeScrollPosition(horz_slider_->GetTabPosition(), view_width_,
                                                       clipped_frame_->GetWidth(), x1, x2, center));
  if (vert_slider_)
    vert_slider_->SetTabPosition(ComputeScrollPosition(
        vert_slider_->GetTabPosition(), view_height_, clipped_frame_->GetHeight(), y1, y2, center));
  // Moving a bar does not move the content by itself here; running SetPosition again with the
  // frame's own place and clip puts the content at the new scroll.
  SetPosition(GetX(), GetY(), GetClipX1(), GetClipY1(), GetClipX2(), GetClipY2());
}

void UnfocusableScrollingFrame::ScrollToRelative(float x1, float y1, float x2, float y2,
                                                 bool center) {
  // Nothing scrolls yet: the request is kept until the next SetPosition.
  scroll_requests_.push_back({x1, y1, x2, y2, center});
}

// A ping from the content comes in this frame's coordinates, the content's moved by the
// scroll; the frames above see it where this scroll has moved it. A bar's ping passes on.
void UnfocusableScrollingFrame::OnChildPing(KestFrame* child, int x1, int y1, int x2, int y2,
                                            bool center) {
  if (child != clipped_frame_) {
    KestFrame::OnChildPing(child, x1, y1, x2, y2, center);
    return;
  }
  // With a scroll of 30, a ping at 50 is content pixel 80. If ScrollTo moves the scroll to 45, the
  // content shifts by -15 and the ping goes up as 35. The shift is measured from the content's
  // real move, so it stays right when a bar stops at its end.
  int old_x = clipped_frame_->GetX(), old_y = clipped_frame_->GetY();
  int h = GetScrollX(), v = GetScrollY();
  ScrollTo(x1 + h, y1 + v, x2 + h, y2 + v, center);
  int dx = clipped_frame_->GetX() - old_x, dy = clipped_frame_->GetY() - old_y;
  NewAbsolutePing(x1 + dx, y1 + dy, x2 + dx, y2 + dy, center);
}

// This and the line and page methods below act through the bar, so they do nothing on an axis
// whose content fits.
void UnfocusableScrollingFrame::ScrollUp() {
  if (vert_slider_) vert_slider_->LineBack();
}

void UnfocusableScrollingFrame::ScrollDown() {
  if (vert_slider_) vert_slider_->LineForward();
}

void UnfocusableScrollingFrame::ScrollLeft() {
  if (horz_slider_) horz_slider_->LineBack();
}

void UnfocusableScrollingFrame::ScrollRight() {
  if (horz_slider_) horz_slider_->LineForward();
}

void UnfocusableScrollingFrame::PageUp() {
  if (vert_slider_) vert_slider_->PageBack();
}

void UnfocusableScrollingFrame::PageDown() {
  if (vert_slider_) vert_slider_->PageForward();
}

void UnfocusableScrollingFrame::PageLeft() {
  if (horz_slider_) horz_slider_->PageBack();
}

void UnfocusableScrollingFrame::PageRight() {
  if (horz_slider_) horz_slider_->PageForward();
}

// ---- ScrollingFrame --------------------------------------------------------------

ScrollingFrame::ScrollingFrame(KestFrame* content, const SliderView* view)
    : FocusFrame(nullptr), unfocusable_frame_(new UnfocusableScrollingFrame(content, view)) {
  // The base class is built before the member, so FocusFrame starts with a null child and gets the
  // real one here, once unfocusable_frame_ exists.
  SetChild(unfocusable_frame_);
}
