// Sliders, the library's scroll bars: a track between two arrow buttons with a tab whose
// length shows how much of a range is visible and whose place shows where. The range is
// logical: a total size, a tab size (the visible part) and a tab position (its start,
// 0 to total - tab). Arrows step a line (a tenth of the tab size, rounded up), page keys
// and clicks on the track a page (nine tenths), and the tab follows a dragging click.
#ifndef KEST_SLIDERS_H
#define KEST_SLIDERS_H

#include <string>

#include "Kest/Buttons.h"

class ArrowView;
class ButtonView;
class SliderView;

// An arrow button of a slider, pointing one of the ArrowDirection ways. A press counts
// as handled, and pings, only while the slider can move that way.
class SliderButtonFrame : public ButtonFrame {
 public:
  SliderButtonFrame(int direction, const ArrowView* arrow_view, const ButtonView* button_view);

  std::string GetType() const override { return "SliderButtonFrame"; }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;

  // Whether the parent slider's tab can move the way this button points.
  bool CanMove() const;

 private:
  bool is_towards_start_;  // up or left
};

SliderButtonFrame* NewSliderButton(int direction, const ArrowView* arrow_view,
                                   const ButtonView* button_view);

// The drawn part of a slider: the two arrow buttons (its children), the track between
// them and the tab, laid out in pixels from the logical range and drawn by the view.
class DummySliderFrame : public MultiParentFrame {
 public:
  typedef SliderButtonFrame* (*ButtonFactory)(int direction, const ArrowView* arrow_view,
                                              const ButtonView* button_view);

  // The values are taken as they are; the first SetTabPosition clamps.
  DummySliderFrame(bool is_vertical, int tab_size, int total_size, int tab_position,
                   ButtonFactory button_factory, const SliderView* view);

  std::string GetType() const override { return "DummySliderFrame"; }
  void Render() override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  // Clamped to 0..total - tab (which is negative, and wins, when the tab is larger).
  void SetTabPosition(int position);
  void SetTabSize(int tab_size);
  void SetTotalSize(int total_size);
  int GetTabSize() const { return tab_size_; }
  int GetTotalSize() const { return total_size_; }
  int GetTabPosition() const { return tab_position_; }
  bool IsVertical() const { return is_vertical_; }
  SliderButtonFrame* GetBackButton() { return back_button_; }
  SliderButtonFrame* GetForwardButton() { return forward_button_; }

  // The tab rectangle in the frame's own coordinates, corners included.
  void GetTabCoords(int* x1, int* y1, int* x2, int* y2) const;
  int GetTabLength() const { return tab_length_; }
  int GetTrackLength() const { return track_length_; }
  // A point's distance along the track, in the frame's own coordinates.
  int GetTrackCoord(int x, int y) const;
  int GetMaxTrackCoord() const { return track_length_ - 1; }
  // Between a logical position and the tab's pixel offset along the track; a pixel
  // maps to the last position whose offset does not pass it.
  int PositionToPixel(int position) const;
  int PixelToPosition(int pixel) const;

 private:
  void RecomputeTab();
  int BackButtonLength() const;

  bool is_vertical_;
  SliderButtonFrame* back_button_;     // a child
  SliderButtonFrame* forward_button_;  // a child
  int tab_size_;
  int total_size_;
  int tab_position_;
  int tab_x1_ = 0, tab_y1_ = 0, tab_x2_ = 0, tab_y2_ = 0;
  int tab_length_ = 0;
  int track_length_ = 0;
  const SliderView* view_;  // not owned
};

// A slider's logic: steps from the arrow buttons and the page keys, paging from clicks
// on the track (again with every repeat of the held click, until the tab reaches the
// pointer) and dragging of the tab with the primary click.
class SliderFrame : public SingleParentFrame {
 public:
  SliderFrame(bool is_vertical, int tab_size, int total_size, int tab_position,
              const SliderView* view);

  std::string GetType() const override { return "SliderFrame"; }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  void OnFocusChange() override;

  void SetTabSize(int tab_size) { GetDummyFrame()->SetTabSize(tab_size); }
  void SetTotalSize(int total_size) { GetDummyFrame()->SetTotalSize(total_size); }
  void SetTabPosition(int position) { GetDummyFrame()->SetTabPosition(position); }
  int GetTabSize() const { return GetDummyFrame()->GetTabSize(); }
  int GetTotalSize() const { return GetDummyFrame()->GetTotalSize(); }
  int GetTabPosition() const { return GetDummyFrame()->GetTabPosition(); }
  int GetLineStep() const;
  int GetPageStep() const;

  void LineBack() { SetTabPosition(GetTabPosition() - GetLineStep()); }
  void LineForward() { SetTabPosition(GetTabPosition() + GetLineStep()); }
  void PageBack() { SetTabPosition(GetTabPosition() - GetPageStep()); }
  void PageForward() { SetTabPosition(GetTabPosition() + GetPageStep()); }

  ListId AddBackButtonHotKey(const KeyId& key) { return GetBackButton()->AddHotKey(key); }
  ListId AddForwardButtonHotKey(const KeyId& key) { return GetForwardButton()->AddHotKey(key); }
  ListId AddPageBackHotKey(const KeyId& key) { return page_back_keys_.AddHotKey(key); }
  ListId AddPageForwardHotKey(const KeyId& key) { return page_forward_keys_.AddHotKey(key); }

  SliderButtonFrame* GetBackButton() { return GetDummyFrame()->GetBackButton(); }
  SliderButtonFrame* GetForwardButton() { return GetDummyFrame()->GetForwardButton(); }
  DummySliderFrame* GetDummyFrame() { return static_cast<DummySliderFrame*>(GetChild()); }
  const DummySliderFrame* GetDummyFrame() const {
    return static_cast<const DummySliderFrame*>(GetChild());
  }

 private:
  enum DragMode { kNoDrag = 0, kPaging = 1, kDraggingTab = 2 };

  bool OnPageKey(const KeyEvent& event, HotKeyTracker* keys, bool can_move, bool is_back);
  bool OnPrimaryClick(const KeyEvent& event, int r);

  DragMode drag_mode_ = kNoDrag;
  int grab_offset_ = 0;
  int drag_start_coord_ = 0;
  HotKeyTracker page_back_keys_;
  HotKeyTracker page_forward_keys_;
};

#endif  // KEST_SLIDERS_H
