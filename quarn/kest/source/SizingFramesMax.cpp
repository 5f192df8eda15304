// Maximum sizes: the content clipped to the frame and scrolled inside it.
#include <algorithm>

#include "Kest/SizingFrames.h"

namespace {

const int kNoLimit = 1000000000;

// The first content pixel in view keeps the content covering as much of the view as it
// can: inside 0..content - visible, or 0 when the content fits.
int ClampScrollPosition(int pos, int visible, int content) {
  return std::max(std::min(pos, content - visible), 0);
}

int RoundToPixel(float size, float fraction) { return TruncToPixels(size * fraction + 0.5f); }

}  // namespace

MaxSizeFrame::MaxSizeFrame(KestFrame* child, float max_width, float max_height)
    : SingleParentFrame(new ClippedFrame(child)), max_width_(max_width), max_height_(max_height) {}

int MaxSizeFrame::LimitWidth(int rec_width) const {
  if (max_width_ == kUnlimitedSize) return kNoLimit;
  if (max_width_ == kRecommendedSize) return rec_width;
  return TruncToPixels(GetWindowWidth() * max_width_);
}

int MaxSizeFrame::LimitHeight(int rec_height) const {
  if (max_height_ == kUnlimitedSize) return kNoLimit;
  if (max_height_ == kRecommendedSize) return rec_height;
  return TruncToPixels(GetWindowHeight() * max_height_);
}

void MaxSizeFrame::ClampScroll() {
  const KestFrame* child = GetChild();
  x_offset_ = -ClampScrollPosition(-x_offset_, GetWidth(), child->GetWidth());
  y_offset_ = -ClampScrollPosition(-y_offset_, GetHeight(), child->GetHeight());
}

// The scroll position keeps its share of the hidden part as the view or the content
// changes size, and stays inside the content when the content shrinks.
void MaxSizeFrame::RecomputeSize(int rec_width, int rec_height) {
  KestFrame* child = GetChild();
  if (!child) {
    SetSize(0, 0);
    return;
  }
  int old_width = GetWidth(), old_height = GetHeight();
  int old_child_width = child->GetWidth(), old_child_height = child->GetHeight();
  child->UpdateSize(rec_width, rec_height);
  SetSize(std::min(child->GetWidth(), LimitWidth(rec_width)),
          std::min(child->GetHeight(), LimitHeight(rec_height)));
  x_offset_ =
      -RescaleScrollPosition(-x_offset_, old_width, old_child_width, GetWidth(), child->GetWidth());
  y_offset_ = -RescaleScrollPosition(-y_offset_, old_height, old_child_height, GetHeight(),
                                     child->GetHeight());
  ClampScroll();
}

// Clips the content to the limited axes; an unlimited axis keeps the clip it is given.
void MaxSizeFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  std::vector<ScrollRequest> requests;
  requests.swap(scroll_requests_);
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  ClippedFrame* clipped = GetClippedFrame();
  bool is_width_limited = max_width_ != kUnlimitedSize;
  bool is_height_limited = max_height_ != kUnlimitedSize;
  if (is_width_limited && is_height_limited)
    clipped->SetClipping(x, y, GetX2(), GetY2());
  else if (is_width_limited)
    clipped->SetClipping(x, clip_y1, GetX2(), clip_y2);
  else if (is_height_limited)
    clipped->SetClipping(clip_x1, y, clip_x2, GetY2());
  clipped->SetPosition(x + x_offset_, y + y_offset_, clip_x1, clip_y1, clip_x2, clip_y2);

  for (const ScrollRequest& r : requests) {
    float w = clipped->GetWidth(), h = clipped->GetHeight();
    ScrollTo(RoundToPixel(w, r.x1), RoundToPixel(h, r.y1), RoundToPixel(w, r.x2),
             RoundToPixel(h, r.y2), r.center);
  }
}

void MaxSizeFrame::ScrollTo(int x1, int y1, int x2, int y2, bool center) {
  const KestFrame* child = GetChild();
  x_offset_ = -ComputeScrollPosition(-x_offset_, GetWidth(), child->GetWidth(), x1, x2, center);
  y_offset_ = -ComputeScrollPosition(-y_offset_, GetHeight(), child->GetHeight(), y1, y2, center);
  ClampScroll();
  SetPosition(GetX(), GetY(), GetClipX1(), GetClipY1(), GetClipX2(), GetClipY2());
}

void MaxSizeFrame::ScrollToRelative(float x1, float y1, float x2, float y2, bool center) {
  scroll_requests_.push_back({x1, y1, x2, y2, center});
}

// The rectangle comes in this frame's coordinates; the frames above see it where the
// scroll has moved it.
void MaxSizeFrame::OnChildPing(KestFrame* child, int x1, int y1, int x2, int y2, bool center) {
  int old_x = child->GetX(), old_y = child->GetY();
  ScrollTo(x1 - x_offset_, y1 - y_offset_, x2 - x_offset_, y2 - y_offset_, center);
  int dx = child->GetX() - old_x, dy = child->GetY() - old_y;
  NewAbsolutePing(x1 + dx, y1 + dy, x2 + dx, y2 + dy, center);
}

// ---- One axis ------------------------------------------------------------------------

MaxWidthFrame::MaxWidthFrame(KestFrame* child, float max_width)
    : SingleParentFrame(new MaxSizeFrame(child, max_width, kUnlimitedSize)) {}

void MaxWidthFrame::ScrollTo(int x1, int x2, bool center) {
  GetMaxSizeFrame()->ScrollTo(x1, 0, x2, 0, center);
}

void MaxWidthFrame::ScrollToRelative(float x1, float x2, bool center) {
  GetMaxSizeFrame()->ScrollToRelative(x1, 0, x2, 0, center);
}

MaxHeightFrame::MaxHeightFrame(KestFrame* child, float max_height)
    : SingleParentFrame(new MaxSizeFrame(child, kUnlimitedSize, max_height)) {}

void MaxHeightFrame::ScrollTo(int y1, int y2, bool center) {
  GetMaxSizeFrame()->ScrollTo(0, y1, 0, y2, center);
}

void MaxHeightFrame::ScrollToRelative(float y1, float y2, bool center) {
  GetMaxSizeFrame()->ScrollToRelative(0, y1, 0, y2, center);
}

ExactWidthFrame::ExactWidthFrame(KestFrame* child, float width, float horz_justify)
    : MaxWidthFrame(new MinWidthFrame(child, width, horz_justify), width) {}

ExactHeightFrame::ExactHeightFrame(KestFrame* child, float height, float vert_justify)
    : MaxHeightFrame(new MinHeightFrame(child, height, vert_justify), height) {}
