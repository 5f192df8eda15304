// Padded frames: the child inset by pixel paddings.
#include "Kest/SizingFrames.h"

// Layout runs in two steps: RecomputeSize offers the child the room left inside the paddings and
// wraps its answer, then SetPosition moves the child in by the left and top paddings.
PaddedFrame::PaddedFrame(KestFrame *child, int padding)
    : PaddedFrame(child, padding, padding, padding, padding) {}

PaddedFrame::PaddedFrame(KestFrame *child, int left, int top, int right, int bottom)
    : SingleParentFrame(child),
      left_padding_(left),
      top_padding_(top),
      right_padding_(right),
      bottom_padding_(bottom) {}

void PaddedFrame::SetPadding(int left, int top, int right, int bottom) {
  // Only the sums matter to the size: going from left 2, right 8 to 5 and 5 keeps 10, so the child
  // just shifts at the next SetPosition. The test must run before the old paddings are
  // overwritten.
  if (left + right != left_padding_ + right_padding_ ||
      top + bottom != top_padding_ + bottom_padding_)
    DirtySize();
  StorePadding(left, top, right, bottom);
}

void PaddedFrame::StorePadding(int left, int top, int right, int bottom) {
  left_padding_ = left;
  top_padding_ = top;
  right_padding_ = right;
  bottom_padding_ = bottom;
}

void PaddedFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (KestFrame *child = GetChild())
    child->SetPosition(x + left_padding_, y + top_padding_, clip_x1, clip_y1, clip_x2, clip_y2);
}

// With paddings of 10 and 20, an offered width of 100 gives the child 70; if it takes 50, this
// frame becomes 80 wide.
void PaddedFrame::RecomputeSize(int rec_width, int rec_height) {
  KestFrame *child = GetChild();
  if (!child) {
    SetSize(rec_width, rec_height);
    return;
  }
  child->UpdateSize(rec_width - left_padding_ - right_padding_,
                    rec_height - top_padding_ - bottom_padding_);
  SetSize(child->GetWidth() + left_padding_ + right_padding_,
          child->GetHeight() + top_padding_ + bottom_padding_);
}
