// One-child frames that change the size their child is offered or takes, without
// drawing anything themselves: paddings, recommended, minimum and maximum sizes, and the
// scroll-position rules that the maximum-size and scrolling frames share.
//
// Sizes given as floats are fractions of the frame's own window (its width, height or
// smaller side), truncated to whole pixels; a frame in no window's tree sees a window of
// 0 x 0.
#ifndef KEST_SIZING_FRAMES_H
#define KEST_SIZING_FRAMES_H

#include <vector>

#include "Kest/KestFrameBase.h"

// Size sentinels, compared as the floats that callers pass: the recommended size (for a
// minimum or a maximum) and no limit (for a maximum).
const float kRecommendedSize = -1e20f;
const float kUnlimitedSize = -1e10f;

// Pads its child by whole pixels on each side.
class PaddedFrame : public SingleParentFrame {
 public:
  PaddedFrame(KestFrame* child, int padding);
  PaddedFrame(KestFrame* child, int left, int top, int right, int bottom);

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

// Pads its child by fractions of the window's smaller side, on each side.
class ScalingPaddedFrame : public PaddedFrame {
 public:
  ScalingPaddedFrame(KestFrame* child, float padding);
  ScalingPaddedFrame(KestFrame* child, float left, float top, float right, float bottom);

  std::string GetType() const override { return "ScalingPaddedFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

  void SetPadding(float left, float top, float right, float bottom);

 private:
  float left_fraction_, top_fraction_, right_fraction_, bottom_fraction_;
};

// Offer the child a fraction of the window's width; its height is the recommended one,
// or follows from the width by an aspect ratio (width / height; -1 for none).
class RecWidthFrame : public SingleParentFrame {
 public:
  RecWidthFrame(KestFrame* child, float rec_width, float aspect_ratio = -1);
  std::string GetType() const override { return "RecWidthFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float rec_width_;
  float aspect_ratio_;
};

class RecHeightFrame : public SingleParentFrame {
 public:
  RecHeightFrame(KestFrame* child, float rec_height, float aspect_ratio = -1);
  std::string GetType() const override { return "RecHeightFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float rec_height_;
  float aspect_ratio_;
};

class RecSizeFrame : public SingleParentFrame {
 public:
  RecSizeFrame(KestFrame* child, float rec_width, float rec_height);
  std::string GetType() const override { return "RecSizeFrame"; }
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float rec_width_, rec_height_;
};

// At least a minimum size (kRecommendedSize: the recommended one), the child justified
// inside the extra room.
class MinSizeFrame : public SingleParentFrame {
 public:
  MinSizeFrame(KestFrame* child, float min_width, float min_height, float horz_justify,
               float vert_justify);
  std::string GetType() const override { return "MinSizeFrame"; }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  float min_width_, min_height_;
  float horz_justify_, vert_justify_;
  int x_offset_ = 0, y_offset_ = 0;
};

// A minimum along one axis only.
class MinWidthFrame : public MinSizeFrame {
 public:
  MinWidthFrame(KestFrame* child, float min_width, float horz_justify)
      : MinSizeFrame(child, min_width, 0, horz_justify, 0) {}
  std::string GetType() const override { return "MinWidthFrame"; }
};

class MinHeightFrame : public MinSizeFrame {
 public:
  MinHeightFrame(KestFrame* child, float min_height, float vert_justify)
      : MinSizeFrame(child, 0, min_height, 0, vert_justify) {}
  std::string GetType() const override { return "MinHeightFrame"; }
};

// At most a maximum size (kRecommendedSize: the recommended one; kUnlimitedSize: none);
// content beyond it is clipped and scrolled. Pings from the content scroll the pinged
// rectangle into view and climb on, moved by the scroll.
class MaxSizeFrame : public SingleParentFrame {
 public:
  struct ScrollRequest {
    float x1, y1, x2, y2;  // fractions of the content's size
    bool center;
  };

  MaxSizeFrame(KestFrame* child, float max_width, float max_height);

  std::string GetType() const override { return "MaxSizeFrame"; }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnChildPing(KestFrame* child, int x1, int y1, int x2, int y2, bool center) override;

  // Brings content pixels (x1, y1)..(x2, y2), relative to the content's corner, into view.
  void ScrollTo(int x1, int y1, int x2, int y2, bool center);
  // The same in fractions of the content's size, at the next positioning.
  void ScrollToRelative(float x1, float y1, float x2, float y2, bool center);

  // The first content column and row in view.
  int GetScrollX() const { return -x_offset_; }
  int GetScrollY() const { return -y_offset_; }
  ClippedFrame* GetClippedFrame() { return static_cast<ClippedFrame*>(GetChild()); }
  KestFrame* GetContent() { return GetClippedFrame()->GetChild(); }

 private:
  int LimitWidth(int rec_width) const;
  int LimitHeight(int rec_height) const;
  void ClampScroll();

  std::vector<ScrollRequest> scroll_requests_;
  float max_width_, max_height_;
  int x_offset_ = 0, y_offset_ = 0;  // the content's offset: the negated scroll position
};

// A maximum along one axis; the other is unlimited and never scrolls.
class MaxWidthFrame : public SingleParentFrame {
 public:
  MaxWidthFrame(KestFrame* child, float max_width);
  std::string GetType() const override { return "MaxWidthFrame"; }

  void ScrollTo(int x1, int x2, bool center);
  void ScrollToRelative(float x1, float x2, bool center);
  MaxSizeFrame* GetMaxSizeFrame() { return static_cast<MaxSizeFrame*>(GetChild()); }
};

class MaxHeightFrame : public SingleParentFrame {
 public:
  MaxHeightFrame(KestFrame* child, float max_height);
  std::string GetType() const override { return "MaxHeightFrame"; }

  void ScrollTo(int y1, int y2, bool center);
  void ScrollToRelative(float y1, float y2, bool center);
  MaxSizeFrame* GetMaxSizeFrame() { return static_cast<MaxSizeFrame*>(GetChild()); }
};

// Exactly a width (or height): at least and at most it, the child justified inside.
class ExactWidthFrame : public MaxWidthFrame {
 public:
  ExactWidthFrame(KestFrame* child, float width, float horz_justify);
  std::string GetType() const override { return "ExactWidthFrame"; }
};

class ExactHeightFrame : public MaxHeightFrame {
 public:
  ExactHeightFrame(KestFrame* child, float height, float vert_justify);
  std::string GetType() const override { return "ExactHeightFrame"; }
};

// Along one axis of a view of `visible` pixels over `content` pixels whose first pixel
// in view is pos: the new first pixel that shows lo..hi (centred, or by the least
// movement). Not clamped to 0..content - visible.
int ComputeScrollPosition(int pos, int visible, int content, int lo, int hi, bool center);
// Keeps the ratio of what is hidden before and after the view when the view or the
// content changes size.
int RescaleScrollPosition(int pos, int old_visible, int old_content, int new_visible,
                          int new_content);

#endif  // KEST_SIZING_FRAMES_H
