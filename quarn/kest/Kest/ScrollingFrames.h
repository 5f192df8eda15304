// Scrolling frames: a content shown inside the room its parent recommends, with a
// horizontal and a vertical scroll bar that appear when, and only when, the content
// does not fit along that axis. Pings from the content scroll the pinged rectangle into
// view. Also a holder whose child can be swapped without being deleted.
#ifndef KEST_SCROLLING_FRAMES_H
#define KEST_SCROLLING_FRAMES_H

#include <string>
#include <vector>

#include "Kest/KestFrameBase.h"

class SliderFrame;
class SliderView;

// The scrolling itself, without a focus of its own: the bars' hot keys act while the
// enclosing focus frame is in focus. The scroll position lives in the bars.
class UnfocusableScrollingFrame : public MultiParentFrame {
 public:
  struct ScrollRequest {
    float x1, y1, x2, y2;  // fractions of the content's size
    bool center;
  };

  UnfocusableScrollingFrame(KestFrame* content, const SliderView* view);

  std::string GetType() const override { return "UnfocusableScrollingFrame"; }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnChildPing(KestFrame* child, int x1, int y1, int x2, int y2, bool center) override;

  // Shows the content rectangle (corners included, from the content's top-left corner),
  // centred or by the least movement.
  void ScrollTo(int x1, int y1, int x2, int y2, bool center);
  // The same in fractions of the content's size, at the next positioning.
  void ScrollToRelative(float x1, float y1, float x2, float y2, bool center);
  // A line is a tenth and a page nine tenths of the view; without that bar, nothing.
  void ScrollUp();
  void ScrollRight();
  void ScrollDown();
  void ScrollLeft();
  void PageUp();
  void PageRight();
  void PageDown();
  void PageLeft();

  KestFrame* GetContent() { return content_; }
  ClippedFrame* GetClippedFrame() { return clipped_frame_; }
  SliderFrame* GetHorzSlider() { return horz_slider_; }
  SliderFrame* GetVertSlider() { return vert_slider_; }
  int GetViewWidth() const { return view_width_; }
  int GetViewHeight() const { return view_height_; }
  // The first content column and row in view.
  int GetScrollX() const;
  int GetScrollY() const;

 private:
  SliderFrame* NewBar(bool is_vertical);
  static int PositionOf(const SliderFrame* bar);

  std::vector<ScrollRequest> scroll_requests_;
  KestFrame* content_;           // owned through clipped_frame_
  ClippedFrame* clipped_frame_;  // the first child
  SliderFrame* horz_slider_ = nullptr;
  SliderFrame* vert_slider_ = nullptr;
  ListId horz_slider_id_, vert_slider_id_;
  int view_width_ = 0, view_height_ = 0;
  const SliderView* view_;  // not owned
};

// A focus frame around the scrolling, so the bars' keys (the wheel, the page keys) act
// only while it is in focus.
class ScrollingFrame : public FocusFrame {
 public:
  ScrollingFrame(KestFrame* content, const SliderView* view);

  std::string GetType() const override { return "ScrollingFrame"; }

  void ScrollTo(int x1, int y1, int x2, int y2, bool center) {
    unfocusable_frame_->ScrollTo(x1, y1, x2, y2, center);
  }
  void ScrollToRelative(float x1, float y1, float x2, float y2, bool center) {
    unfocusable_frame_->ScrollToRelative(x1, y1, x2, y2, center);
  }
  void ScrollUp() { unfocusable_frame_->ScrollUp(); }
  void ScrollRight() { unfocusable_frame_->ScrollRight(); }
  void ScrollDown() { unfocusable_frame_->ScrollDown(); }
  void ScrollLeft() { unfocusable_frame_->ScrollLeft(); }
  void PageUp() { unfocusable_frame_->PageUp(); }
  void PageRight() { unfocusable_frame_->PageRight(); }
  void PageDown() { unfocusable_frame_->PageDown(); }
  void PageLeft() { unfocusable_frame_->PageLeft(); }
  UnfocusableScrollingFrame* GetUnfocusableFrame() { return unfocusable_frame_; }

 private:
  UnfocusableScrollingFrame* unfocusable_frame_;  // the child
};

// A one-child holder whose child can be replaced (SetChild deletes the old one) or taken
// out undeleted (DetachChild).
class EditableSingleParentFrame : public SingleParentFrame {
 public:
  explicit EditableSingleParentFrame(KestFrame* child) : SingleParentFrame(child) {}

  std::string GetType() const override { return "EditableSingleParentFrame"; }
};

#endif  // KEST_SCROLLING_FRAMES_H
