// Padded frames, recommended sizes and minimum sizes.
#include <algorithm>

#include "Kest/SizingFrames.h"

PaddedFrame::PaddedFrame(KestFrame* child, int padding)
    : PaddedFrame(child, padding, padding, padding, padding) {}

PaddedFrame::PaddedFrame(KestFrame* child, int left, int top, int right, int bottom)
    : SingleParentFrame(child),
      left_padding_(left),
      top_padding_(top),
      right_padding_(right),
      bottom_padding_(bottom) {}

void PaddedFrame::SetPadding(int left, int top, int right, int bottom) {
  // Size depends on the two sums alone, so going from left 4, right 6 to left 6, right 4 needs no
  // new sizing; the next SetPosition picks up the shifted left edge. The old values are compared
  // here, so storing must come after.
  if (left + right != left_padding_ + right_padding_ ||
      top + bottom != top_padding_ + bottom_padding_)
    DirtySize();
  StorePadding(left, top, right, bottom);
}

// Stores without marking the size dirty, which lets ScalingPaddedFrame refresh its pixels in the
// middle of a layout.
void PaddedFrame::StorePadding(int left, int top, int right, int bottom) {
  left_padding_ = left;
  top_padding_ = top;
  right_padding_ = right;
  bottom_padding_ = bottom;
}

void PaddedFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  // Left and top alone move the child; right and bottom show up as the space left over in the
  // frame's size. The clip rectangle is passed on without being narrowed to the padding.
  if (KestFrame* child = GetChild())
    child->SetPosition(x + left_padding_, y + top_padding_, clip_x1, clip_y1, clip_x2, clip_y2);
}

void PaddedFrame::RecomputeSize(int rec_width, int rec_height) {
  KestFrame* child = GetChild();
  // Without a child the padding is ignored and the frame fills the recommended size.
  if (!child) {
    SetSize(rec_width, rec_height);
    return;
  }
  // Offered a width of 200 with left 10 and right 20, the child is offered 170. If it takes 150,
  // the frame ends up 180 wide.
  child->UpdateSize(rec_width - left_padding_ - right_padding_,
                    rec_height - top_padding_ - bottom_padding_);
  SetSize(child->GetWidth() + left_padding_ + right_padding_,
          child->GetHeight() + top_padding_ + bottom_padding_);
}

// ---- ScalingPaddedFrame ------------------------------------------------------------

ScalingPaddedFrame::ScalingPaddedFrame(KestFrame* child, float padding)
    : ScalingPaddedFrame(child, padding, padding, padding, padding) {}

// The pixel paddings start at 0 and get their real values from the fractions in RecomputeSize.
ScalingPaddedFrame::ScalingPaddedFrame(KestFrame* child, float left, float top, float right,
                                       float bottom)
    : PaddedFrame(child, 0),
      left_fraction_(left),
      top_fraction_(top),
      right_fraction_(right),
      bottom_fraction_(bottom) {}

// Takes fractions, not pixels. The pixel paddings keep their old values until the next
// RecomputeSize, so the size is marked dirty on every call.
void ScalingPaddedFrame::SetPadding(float left, float top, float right, float bottom) {
  DirtySize();
  left_fraction_ = left;
  top_fraction_ = top;
  right_fraction_ = right;
  bottom_fraction_ = bottom;
}

void ScalingPaddedFrame::RecomputeSize(int rec_width, int rec_height) {
  if (GetChild()) {
    // All four sides scale with the shorter window side, so equal fractions give equal pixels on
    // both axes. In a 1280 x 720 window a fraction of 0.25 is 180 pixels. The paddings are worked
    // out on each layout, before the base class uses them.
    float side = std::min(GetWindowWidth(), GetWindowHeight());
    StorePadding(TruncToPixels(side * left_fraction_), TruncToPixels(side * top_fraction_),
                 TruncToPixels(side * right_fraction_), TruncToPixels(side * bottom_fraction_));
  }
  PaddedFrame::RecomputeSize(rec_width, rec_height);
}

// ---- Recommended sizes ----------------------------------------------------------------

RecWidthFrame::RecWidthFrame(KestFrame* child, float rec_width, float aspect_ratio)
    : SingleParentFrame(child), rec_width_(rec_width), aspect_ratio_(aspect_ratio) {}

// The offered width is replaced by a share of the window's. An aspect ratio of -1 means none, and
// the offered height passes through; otherwise the height follows from the width. With a window
// 1000 wide, 0.5 and a ratio of 2 recommend 500 x 250.
void RecWidthFrame::RecomputeSize(int rec_width, int rec_height) {
  float w = GetWindowWidth() * rec_width_;
  if (aspect_ratio_ == -1)
    SingleParentFrame::RecomputeSize(TruncToPixels(w), rec_height);
  else
    SingleParentFrame::RecomputeSize(TruncToPixels(w), TruncToPixels(w / aspect_ratio_));
}

RecHeightFrame::RecHeightFrame(KestFrame* child, float rec_height, float aspect_ratio)
    : SingleParentFrame(child), rec_height_(rec_height), aspect_ratio_(aspect_ratio) {}

// Mirrors RecWidthFrame with height leading, so the ratio, still width over height, multiplies
// here. With a window 800 high, 0.5 and a ratio of 2 recommend 800 x 400.
void RecHeightFrame::RecomputeSize(int rec_width, int rec_height) {
  float h = GetWindowHeight() * rec_height_;
  if (aspect_ratio_ == -1)
    SingleParentFrame::RecomputeSize(rec_width, TruncToPixels(h));
  else
    SingleParentFrame::RecomputeSize(TruncToPixels(aspect_ratio_ * h), TruncToPixels(h));
}

RecSizeFrame::RecSizeFrame(KestFrame* child, float rec_width, float rec_height)
    : SingleParentFrame(child), rec_width_(rec_width), rec_height_(rec_height) {}

// Both offered sizes are ignored in favour of shares of the window.
void RecSizeFrame::RecomputeSize(int rec_width, int rec_height) {
  SingleParentFrame::RecomputeSize(TruncToPixels(GetWindowWidth() * rec_width_),
                                   TruncToPixels(GetWindowHeight() * rec_height_));
}

// ---- Minimum sizes ---------------------------------------------------------------------

MinSizeFrame::MinSizeFrame(KestFrame* child, float min_width, float min_height, float horz_justify,
                           float vert_justify)
    : SingleParentFrame(child),
      min_width_(min_width),
      min_height_(min_height),
      horz_justify_(horz_justify),
      vert_justify_(vert_justify) {}

void MinSizeFrame::RecomputeSize(int rec_width, int rec_height) {
  int child_width = 0, child_height = 0;
  // The child is sized first against the full offer, because the spare room below depends on what
  // it takes. A missing child counts as 0 x 0, leaving the frame at its minimum.
  if (KestFrame* child = GetChild()) {
    child->UpdateSize(rec_width, rec_height);
    child_width = child->GetWidth();
    child_height = child->GetHeight();
  }
  // kRecommendedSize is a marker, not a fraction: it makes the offered size itself the minimum.
  int min_width =
      min_width_ == kRecommendedSize ? rec_width : TruncToPixels(GetWindowWidth() * min_width_);
  int min_height =
      min_height_ == kRecommendedSize ? rec_height : TruncToPixels(GetWindowHeight() * min_height_);
  // Justify is the share of spare room put before the child. With a minimum of 500, a child of 300
  // and 0.5, the offset is 100 and the frame 500 wide. A child of 600 has its spare room held at
  // 0, so it starts at the edge and the frame grows to 600.
  x_offset_ = TruncToPixels(std::max(min_width - child_width, 0) * horz_justify_);
  y_offset_ = TruncToPixels(std::max(min_height - child_height, 0) * vert_justify_);
  SetSize(std::max(child_width, min_width), std::max(child_height, min_height));
}

// Uses the offsets left by the last RecomputeSize, so sizing has to come before placing.
void MinSizeFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  if (KestFrame* child = GetChild())
    child->SetPosition(x + x_offset_, y + y_offset_, clip_x1, clip_y1, clip_x2, clip_y2);
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
}
