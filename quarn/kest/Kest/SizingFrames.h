// One-child frames that change the size their child is offered or takes, without
// drawing anything themselves.
#ifndef KEST_SIZING_FRAMES_H
#define KEST_SIZING_FRAMES_H

#include "Kest/KestFrameBase.h"

// Pads its child by whole pixels on each side.
class PaddedFrame : public SingleParentFrame {
 public:
  PaddedFrame(KestFrame *child, int padding);
  PaddedFrame(KestFrame *child, int left, int top, int right, int bottom);

  std::string GetType() const override { return "PaddedFrame"; }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  // Dirties the size only when a side's sum changes: padding moved from one side to the
  // other just moves the child at the next positioning.
  void SetPadding(int left, int top, int right, int bottom);
  int GetLeftPadding() const { return left_padding_; }
  int GetTopPadding() const { return top_padding_; }
  int GetRightPadding() const { return right_padding_; }
  int GetBottomPadding() const { return bottom_padding_; }

 protected:
  void StorePadding(int left, int top, int right, int bottom);

 private:
  int left_padding_, top_padding_, right_padding_, bottom_padding_;
};

#endif  // KEST_SIZING_FRAMES_H
