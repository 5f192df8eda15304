// The frame core: KestFrame, the base of every GUI element and every visible engine
// object, and the containers SingleParentFrame, MultiParentFrame, TableauFrame and
// ClippedFrame. Coordinates are window pixels, x right and y down from the client
// area's top-left pixel; rectangles given by two corners include both.
#ifndef KEST_KEST_FRAME_BASE_H
#define KEST_KEST_FRAME_BASE_H

#include <string>
#include <type_traits>
#include <vector>

#include "Kest/Base.h"
#include "Kest/Containers.h"

class FocusFrame;
class Input;
class KestWindow;
class KeyEvent;

// A floating-point pixel amount in whole pixels: truncated toward zero, NaN as 0 and
// infinities or huge values held inside int's range.
int TruncToPixels(double value);

class KestFrame {
 public:
  class Ping;  // a request to scroll part of a frame into view
  class AbsolutePing;
  class RelativePing;

  KestFrame();
  virtual ~KestFrame();
  KestFrame(const KestFrame&) = delete;
  KestFrame& operator=(const KestFrame&) = delete;

  virtual std::string GetType() const { return "KestFrame"; }
  virtual void Render() = 0;
  virtual bool OnKeyEvent(const KeyEvent& event, bool gained_focus) { return false; }
  virtual void Think(int dt) {}
  virtual void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2);
  virtual bool IsHotKeyEvent(const KeyEvent& event) const { return false; }
  virtual bool IsPointVisible(int x, int y) const;
  virtual bool IsPointVisibleInFocusFrame(int x, int y) const;
  virtual void RecomputeSize(int rec_width, int rec_height) { SetSize(rec_width, rec_height); }
  virtual void OnChildPing(KestFrame* child, int x1, int y1, int x2, int y2, bool center);
  virtual void OnFocusChange() {}
  virtual void OnWindowResize(int width, int height) { DirtySize(); }
  virtual std::string DescribeTree(bool include_children, bool include_ancestors,
                                   const std::string& prefix) const;
  virtual void SetWindow(KestWindow* window) { window_ = window; }
  virtual void OnWindowAttach() {}
  virtual void OnWindowDetach() {}
  virtual void SetFocusFrame(FocusFrame* focus_frame) { focus_frame_ = focus_frame; }
  virtual void PropagateFocusChange() { OnFocusChange(); }

  void Show() { is_visible_ = true; }
  void Hide() { is_visible_ = false; }
  bool IsVisible() const { return is_visible_; }

  int GetX() const { return x_; }
  int GetY() const { return y_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetX2() const { return x_ + width_ - 1; }
  int GetY2() const { return y_ + height_ - 1; }
  int GetClipX1() const { return clip_x1_; }
  int GetClipY1() const { return clip_y1_; }
  int GetClipX2() const { return clip_x2_; }
  int GetClipY2() const { return clip_y2_; }
  KestFrame* GetParent() { return parent_; }
  const KestFrame* GetParent() const { return parent_; }
  KestWindow* GetWindow() { return window_; }
  const KestWindow* GetWindow() const { return window_; }
  // The input object whose events the frames see, and whose pointer and keys they read:
  // input(), so that the test hook reaches every frame alike. Null before System::Init.
  Input* GetInput() const;
  FocusFrame* GetFocusFrame() { return focus_frame_; }
  const FocusFrame* GetFocusFrame() const { return focus_frame_; }
  int GetOldRecWidth() const { return old_rec_width_; }
  int GetOldRecHeight() const { return old_rec_height_; }
  // The client size of the frame's window; 0 x 0 while the frame is in no window's tree,
  // so a detached tree lays out as if in an empty window.
  int GetWindowWidth() const;
  int GetWindowHeight() const;

  // Focus (FocusFrame and the window's focus layers).
  bool IsFocusFrame() const;
  bool IsInFocus() const;
  bool IsPrimaryFocus() const;

  // The size protocol: a container recommends, the frame decides; the result is cached
  // until the recommendation changes or DirtySize marks it stale.
  void DirtySize();
  void UpdateSize(int rec_width, int rec_height);

  // Joins (a container) or leaves (null) a tree; only containers call it.
  void SetParent(KestFrame* parent);

  // Pings: ask that a rectangle of this frame (its own coordinates) be scrolled into view.
  void NewPing(Ping* ping);  // takes ownership
  void NewAbsolutePing(int x1, int y1, int x2, int y2, bool center);
  void NewRelativePing(float x1, float y1, float x2, float y2, bool center);

  // This frame with its ancestors and descendants, one line each.
  std::string Describe() const { return DescribeTree(true, true, ""); }

 protected:
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void SetToMaxAspect(int rec_width, int rec_height, float aspect_ratio);

 private:
  friend class KestWindow;  // sets its root's window directly

  KestFrame* parent_;
  KestWindow* window_;
  int old_rec_width_, old_rec_height_;
  int width_, height_;
  int x_, y_;
  int clip_x1_, clip_y1_, clip_x2_, clip_y2_;
  FocusFrame* focus_frame_;
  bool is_visible_;
};

// At most one owned child, which may be null.
class SingleParentFrame : public KestFrame {
 public:
  explicit SingleParentFrame(KestFrame* child);
  ~SingleParentFrame() override;

  std::string GetType() const override { return "SingleParentFrame"; }
  void Render() override;
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  bool IsHotKeyEvent(const KeyEvent& event) const override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnWindowResize(int width, int height) override;
  std::string DescribeTree(bool include_children, bool include_ancestors,
                           const std::string& prefix) const override;
  void SetWindow(KestWindow* window) override;
  void OnWindowAttach() override;
  void OnWindowDetach() override;
  void SetFocusFrame(FocusFrame* focus_frame) override;
  void PropagateFocusChange() override;

  // Replaces the child, deleting the old one.
  void SetChild(KestFrame* frame);
  // Takes the child out without deleting it; the caller owns it.
  KestFrame* DetachChild();
  KestFrame* GetChild() { return child_; }
  const KestFrame* GetChild() const { return child_; }

 private:
  KestFrame* child_;
};

// A list of owned children, kept in insertion order. The children's own operations may
// add, remove or delete siblings while the container walks them: a walk visits the
// children present at its start that are still present when their turn comes.
class MultiParentFrame : public KestFrame {
 public:
  typedef List<KestFrame*>::const_iterator ChildIterator;

  MultiParentFrame() {}
  ~MultiParentFrame() override;

  std::string GetType() const override { return "MultiParentFrame"; }
  void Render() override;
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  bool IsHotKeyEvent(const KeyEvent& event) const override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnWindowResize(int width, int height) override;
  std::string DescribeTree(bool include_children, bool include_ancestors,
                           const std::string& prefix) const override;
  void SetWindow(KestWindow* window) override;
  void OnWindowAttach() override;
  void OnWindowDetach() override;
  void SetFocusFrame(FocusFrame* focus_frame) override;
  void PropagateFocusChange() override;

  ListId AddChild(KestFrame* frame);
  ListId RemoveChild(ListId id);  // deletes the child; returns the next child's id
  KestFrame* DetachChild(ListId id);
  void ClearChildren();
  KestFrame* GetChild(ListId id) { return children_[id]; }
  const KestFrame* GetChild(ListId id) const { return children_[id]; }
  int GetNumChildren() const { return children_.size(); }
  ChildIterator ChildrenBegin() const { return children_.begin(); }
  ChildIterator ChildrenEnd() const { return children_.end(); }

  // Key events (every 10 ms tick among them) need not reach this child while it stays
  // here: its class is final and keeps KestFrame's handler, which does nothing, so no
  // one can tell the call was left out. Many such children then cost a tick nothing.
  template <class Frame>
  void PassOverKeyEvents(ListId id, const Frame* child);
  // How many children the latest key event went through, focus frames among them (of
  // nested events, the outer one): what a tick costs here, by count.
  int GetKeyEventVisits() const { return key_event_visits_; }

 protected:
  // Calls function(id, child) for each child, safely against changes of the list.
  template <class Function>
  void ForEachChild(Function function) const {
    for (List<KestFrame*>::Walk walk(children_); ListId id = walk.Next();)
      function(id, children_[id]);
  }

 private:
  void ForgetKeyChild(ListId id);

  List<KestFrame*> children_;
  // The children that key events go to, in the same order: all but the passed over.
  List<KestFrame*> key_children_;
  std::vector<ListId> key_ids_;  // by child id: its entry in key_children_, 0 if none
  int key_event_visits_ = 0;
};

// Places each child at a relative position with a justification, and draws in
// ascending depth; among equal depths, the child added or re-depthed later is on top.
class TableauFrame : public MultiParentFrame {
 public:
  struct ChildPosition {
    float horz_justify, vert_justify;
    float rel_x, rel_y;
    int depth;
    int order_index;
  };

  TableauFrame() {}
  ~TableauFrame() override {}

  std::string GetType() const override { return "TableauFrame"; }
  void Render() override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  ListId AddChild(KestFrame* frame, float rel_x, float rel_y, float horz_justify,
                  float vert_justify, int depth);
  ListId AddChild(KestFrame* frame, int depth) {
    return AddChild(frame, 0.5, 0.5, 0.5, 0.5, depth);
  }
  void SetChildDepth(ListId id, int depth);
  void SetChildPosition(ListId id, float rel_x, float rel_y);
  void SetChildJustify(ListId id, float horz_justify, float vert_justify);
  void MoveChild(ListId id, float rel_x, float rel_y, int depth);
  KestFrame* DetachChild(ListId id);
  ListId RemoveChild(ListId id);
  void ClearChildren();

  float GetChildRelX(ListId id) const { return child_pos_[id].rel_x; }
  float GetChildRelY(ListId id) const { return child_pos_[id].rel_y; }
  float GetChildHorzJustify(ListId id) const { return child_pos_[id].horz_justify; }
  float GetChildVertJustify(ListId id) const { return child_pos_[id].vert_justify; }
  int GetChildDepth(ListId id) const { return child_pos_[id].depth; }
  int GetDrawOrderLength() const { return int(child_order_.size()); }

 protected:
  // Draws one visible child of the walk; a tableau that must prepare the GL state
  // between children of different kinds does it here.
  virtual void RenderChild(KestFrame* child) { child->Render(); }

 private:
  void SortOrder();
  void ForgetChild(ListId id);

  List<ChildPosition> child_pos_;
  std::vector<ListId> child_order_;  // drawing order; removed entries hold the null id
  bool is_order_dirty_ = false;
};

// Draws its child with the scissor test set to its clip rectangle, and narrows the
// clip rectangle it passes down to the same area.
class ClippedFrame : public SingleParentFrame {
 public:
  explicit ClippedFrame(KestFrame* child) : SingleParentFrame(child) {}

  std::string GetType() const override { return "ClippedFrame"; }
  void Render() override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;

  // Clips to this rectangle instead of the frame's own, from the next SetPosition on.
  void SetClipping(int x1, int y1, int x2, int y2);

 private:
  bool is_standard_clipping_ = true;
  int custom_clip_x1_ = 0, custom_clip_y1_ = 0, custom_clip_x2_ = 0, custom_clip_y2_ = 0;
};

// ---- Pings: requests to scroll a rectangle of a frame into view -------------------

class KestFrame::Ping {
 public:
  Ping(KestFrame* frame, bool center) : frame_(frame), is_centered_(center) {}
  virtual ~Ping() {}
  KestFrame* GetFrame() const { return frame_; }
  bool IsCentered() const { return is_centered_; }
  // The rectangle in the frame's own coordinates, corners included.
  virtual void GetCoords(int* x1, int* y1, int* x2, int* y2) const = 0;

 private:
  KestFrame* frame_;
  bool is_centered_;
};

class KestFrame::AbsolutePing : public KestFrame::Ping {
 public:
  AbsolutePing(KestFrame* frame, int x1, int y1, int x2, int y2, bool center)
      : Ping(frame, center), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
  void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

 private:
  int x1_, y1_, x2_, y2_;
};

// Fractions of the frame's size when the ping is read.
class KestFrame::RelativePing : public KestFrame::Ping {
 public:
  RelativePing(KestFrame* frame, float x1, float y1, float x2, float y2, bool center)
      : Ping(frame, center), x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
  void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

 private:
  float x1_, y1_, x2_, y2_;
};

// ---- Focus frames ---------------------------------------------------------------

// Marks a subtree that can hold the focus. The window keeps the focus frames of each
// focus layer in a ring; only a leaf (no focus frames of its layer inside) can be the
// focus.
class FocusFrame : public SingleParentFrame {
 public:
  explicit FocusFrame(KestFrame* child);
  // The child goes while this is still a focus frame: it asks this whether it is focused.
  ~FocusFrame() override { SetChild(nullptr); }
  std::string GetType() const override { return "FocusFrame"; }
  void OnWindowAttach() override;
  void OnWindowDetach() override;
  void SetFocusFrame(FocusFrame* focus_frame) override {}  // always its own
  void PropagateFocusChange() override {}  // nested focus frames keep their own state

  bool IsFocused() const { return is_in_focus_; }
  bool CanBePrimaryFocus() const { return focus_child_count_ == 0; }
  bool IsDescendantOf(const FocusFrame* other) const;
  void DemandFocus();
  void SetIsInFocus(bool is_in_focus);  // only the window calls it
  int GetLayer() const { return layer_; }
  // The enclosing focus frame: the parent's, null at the top.
  FocusFrame* GetEnclosingFocusFrame() const;

 private:
  friend class KestWindow;
  FocusFrame *next_ = this, *prev_ = this;
  bool is_in_focus_ = false;
  int layer_ = 0;
  int focus_child_count_ = 0;
};

// ---- Key events passed over ----------------------------------------------------

template <class Frame>
void MultiParentFrame::PassOverKeyEvents(ListId id, const Frame* child) {
  static_assert(
      std::is_final<Frame>::value &&
          std::is_same<decltype(&Frame::OnKeyEvent), decltype(&KestFrame::OnKeyEvent)>::value,
      "only a final class that keeps KestFrame's key handler can be passed over");
  ASSERT(GetChild(id) == child);
  ForgetKeyChild(id);
}

#endif  // KEST_KEST_FRAME_BASE_H
