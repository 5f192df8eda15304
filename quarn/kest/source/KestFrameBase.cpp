// The frame core: the size protocol, positions and clipping, joining and leaving a
// tree, the text description, and the containers.
#include "Kest/KestFrameBase.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"

namespace {

// Large enough to mean no limit, yet the distance between two opposite limits still fits in an
// int: ClippedFrame::Render computes 1000000000 - -1000000000 + 1 = 2000000001, which is below
// INT_MAX.
const int kUnlimitedClip = 1000000000;

// A window closed while its tree draws (a script's exit from a render callback) gets
// nothing more drawn.
bool IsWindowGone(const KestFrame* frame) {
  // A frame that has no window at all does not count as gone, so containers outside a window still
  // draw their children.
  return frame->GetWindow() && !frame->GetWindow()->IsCreated();
}

}  // namespace

// Drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. The limits come before the
// cast because converting a NaN or an out-of-range double to int is undefined in C++.
int TruncToPixels(double value) {
  // NaN fails both range tests below and would reach the cast, so it is taken out first.
  if (std::isnan(value)) return 0;
  if (value >= INT_MAX) return INT_MAX;
  if (value <= INT_MIN) return INT_MIN;
  return int(value);
}

// ---- KestFrame -----------------------------------------------------------------

KestFrame::KestFrame()
    : parent_(nullptr),
      window_(nullptr),
      old_rec_width_(-1),
      old_rec_height_(-1),
      width_(0),
      height_(0),
      x_(0),
      y_(0),
      clip_x1_(-kUnlimitedClip),
      clip_y1_(-kUnlimitedClip),
      clip_x2_(kUnlimitedClip),
      clip_y2_(kUnlimitedClip),
      focus_frame_(nullptr),
      is_visible_(true) {
  DirtySize();
}

// The frame must have left its parent before it is deleted, which is why the containers call
// SetParent(nullptr) ahead of each delete. Pings are built with a pointer to their frame, so
// KestWindow is told about the frame while it still exists.
KestFrame::~KestFrame() {
  ASSERT(GetParent() == 0);
  KestWindow::DeletePings(this);
}

// Stores absolute coordinates and an absolute clip rectangle whose far edges are inclusive.
// Containers extend this to place their children, and some read their own size while doing so, so
// sizes have to be settled before positions.
void KestFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  x_ = x;
  y_ = y;
  clip_x1_ = clip_x1;
  clip_y1_ = clip_y1;
  clip_x2_ = clip_x2;
  clip_y2_ = clip_y2;
}

// This is the current input and does not depend on window_: input() prefers the one given to
// SetCurrentInput, then that of window(), and returns null when there is neither.
Input* KestFrame::GetInput() const { return input(); }

// Tests the point against the overlap of the frame and its clip rectangle, edges included. With x_
// = 10 and clip_x1_ = 20 the left edge is 20. If the two do not overlap, x1 exceeds x2 or y1
// exceeds y2 and no point passes.
bool KestFrame::IsPointVisible(int x, int y) const {
  int x1 = std::max(x_, clip_x1_), y1 = std::max(y_, clip_y1_);
  int x2 = std::min(GetX2(), clip_x2_), y2 = std::min(GetY2(), clip_y2_);
  return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

// Ancestors describe themselves by recursion before this frame adds its line, so the root comes
// out first. The base class has no children to add; the containers append theirs after calling
// this version.
std::string KestFrame::DescribeTree(bool include_children, bool include_ancestors,
                                    const std::string& prefix) const {
  std::string result;
  if (include_ancestors && parent_) result = parent_->DescribeTree(false, true, "");
  // The last character of the prefix belongs to this frame's own branch and is shown as a plus:
  // the prefix "| |" prints as "| +" before the type.
  if (!prefix.empty()) result += Format("%s+", prefix.substr(0, prefix.size() - 1).c_str());
  result += Format("%s: (%d, %d) - (%d, %d)\n", GetType().c_str(), x_, y_, GetX2(), GetY2());
  return result;
}

// A recorded width of -1 marks the frame as needing a new size, so the next UpdateSize cannot take
// its shortcut for an ordinary recommendation.
void KestFrame::DirtySize() {
  old_rec_width_ = old_rec_height_ = -1;
  // The climb stops at a parent that is already marked. This relies on the ancestors of a marked
  // frame being marked too, and it keeps repeated changes in one subtree cheap.
  if (parent_ && parent_->old_rec_width_ != -1) parent_->DirtySize();
}

// Does nothing when the recommendation equals the last one and the frame has not been dirtied
// since. A change that affects the size must therefore call DirtySize, or the old size stays.
void KestFrame::UpdateSize(int rec_width, int rec_height) {
  if (rec_width == old_rec_width_ && rec_height == old_rec_height_) return;
  RecomputeSize(std::max(rec_width, 1), std::max(rec_height, 1));
  // The values are recorded as they came in, not as raised to 1. UpdateSize(0, 50) recomputes with
  // 1 and 50 but records 0 and 50, so the same call made again matches and returns early.
  old_rec_width_ = rec_width;
  old_rec_height_ = rec_height;
}

// Changes only this frame's side of the link; the container keeps its own child list in step. A
// move within one window still sends a detach and then an attach notice.
void KestFrame::SetParent(KestFrame* parent) {
  bool was_in_focus = IsInFocus();
  // Sent while window_, parent_ and the focus frame are still the old ones, because
  // FocusFrame::OnWindowDetach looks up its enclosing focus frame through the parent and
  // unregisters from the window.
  if (window_) OnWindowDetach();
  SetFocusFrame(parent ? parent->focus_frame_ : nullptr);
  KestWindow* parent_window = parent ? parent->window_ : nullptr;
  if (parent_window != window_) SetWindow(parent_window);
  parent_ = parent;
  // Sent after the window, parent and focus frame are all in place, since
  // FocusFrame::OnWindowAttach reads each of them.
  if (window_) OnWindowAttach();
  if (IsInFocus() != was_in_focus) PropagateFocusChange();
}

int KestFrame::GetWindowWidth() const { return window_ ? window_->GetWidth() : 0; }

int KestFrame::GetWindowHeight() const { return window_ ? window_->GetHeight() : 0; }

// A ratio of 0 or infinity (a picture with a side of 0) gives an edge of 0 rather than
// an infinite one; no ratio at all (0 / 0) gives nothing.
void KestFrame::SetToMaxAspect(int rec_width, int rec_height, float aspect_ratio) {
  if (std::isnan(aspect_ratio)) {
    SetSize(0, 0);
    return;
  }
  // Tries the full width first and falls back to the full height when that is too tall, rounding
  // to the nearest pixel. For 200 x 100 and a ratio of 1.5 the height would be 133, so the result
  // is 150 x 100; a ratio of 4 fits at once as 200 x 50.
  int width = rec_width;
  int height = TruncToPixels(rec_width / aspect_ratio + 0.5f);
  if (height > rec_height) {
    height = rec_height;
    width = TruncToPixels(rec_height * aspect_ratio + 0.5f);
  }
  SetSize(width, height);
}

// ---- SingleParentFrame ---------------------------------------------------------

SingleParentFrame::SingleParentFrame(KestFrame* child) : child_(nullptr) { SetChild(child); }

// The container owns its child and deletes it here. A child that is to outlive it has to be taken
// out with DetachChild first.
SingleParentFrame::~SingleParentFrame() { SetChild(nullptr); }

void SingleParentFrame::Render() {
  if (child_ && child_->IsVisible()) child_->Render();
}

bool SingleParentFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  // A child that begins its own focus frame is passed over, because the window sends key events to
  // focus frames itself. IsHotKeyEvent draws the same border.
  if (!child_ || child_->IsFocusFrame()) return false;
  return child_->OnKeyEvent(event, gained_focus);
}

void SingleParentFrame::Think(int dt) {
  if (child_) child_->Think(dt);
}

void SingleParentFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2,
                                    int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (child_) child_->SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
}

bool SingleParentFrame::IsHotKeyEvent(const KeyEvent& event) const {
  if (!child_ || child_->IsFocusFrame()) return false;
  return child_->IsHotKeyEvent(event);
}

// The frame takes on exactly the size its child chose, and SetPosition gives both the same corner,
// so parent and child cover the same rectangle.
void SingleParentFrame::RecomputeSize(int rec_width, int rec_height) {
  if (!child_) {
    KestFrame::RecomputeSize(rec_width, rec_height);
    return;
  }
  child_->UpdateSize(rec_width, rec_height);
  SetSize(child_->GetWidth(), child_->GetHeight());
}

void SingleParentFrame::OnWindowResize(int width, int height) {
  DirtySize();
  if (child_) child_->OnWindowResize(width, height);
}

std::string SingleParentFrame::DescribeTree(bool include_children, bool include_ancestors,
                                            const std::string& prefix) const {
  std::string result = KestFrame::DescribeTree(include_children, include_ancestors, prefix);
  // An only child has no sibling below it, so its level adds a space rather than a bar. Under the
  // prefix "|" the child gets "| " and prints as "|+".
  if (include_children && child_) result += child_->DescribeTree(true, false, prefix + " ");
  return result;
}

void SingleParentFrame::SetWindow(KestWindow* window) {
  KestFrame::SetWindow(window);
  if (child_ && child_->GetWindow() != window) child_->SetWindow(window);
}

void SingleParentFrame::OnWindowAttach() {
  if (child_) child_->OnWindowAttach();
}

void SingleParentFrame::OnWindowDetach() {
  if (child_) child_->OnWindowDetach();
}

void SingleParentFrame::SetFocusFrame(FocusFrame* focus_frame) {
  KestFrame::SetFocusFrame(focus_frame);
  if (child_) child_->SetFocusFrame(focus_frame);
}

void SingleParentFrame::PropagateFocusChange() {
  OnFocusChange();
  if (child_) child_->PropagateFocusChange();
}

// Takes ownership of the frame and deletes the previous child. Passing null just empties the
// container.
void SingleParentFrame::SetChild(KestFrame* frame) {
  DirtySize();
  if (child_) {
    KestFrame* old_child = child_;
    // Cleared before the old child leaves, so that nothing called during its detach notice or
    // destructor reaches it through this container.
    child_ = nullptr;
    old_child->SetParent(nullptr);
    delete old_child;
  }
  if (!frame) return;
  child_ = frame;
  try {
    frame->SetParent(this);
  } catch (...) {
    // Out of memory while it joined: it leaves again and stays the caller's.
    child_ = nullptr;
    frame->SetParent(nullptr);
    throw;
  }
}

// Ownership goes to the caller, who gets a frame without a parent, or null if there was no child.
KestFrame* SingleParentFrame::DetachChild() {
  DirtySize();
  KestFrame* old_child = child_;
  child_ = nullptr;
  if (old_child) old_child->SetParent(nullptr);
  return old_child;
}

// ---- MultiParentFrame ----------------------------------------------------------

MultiParentFrame::~MultiParentFrame() { ClearChildren(); }

// A child is drawn when its unclipped rectangle meets this frame's clip rectangle.
void MultiParentFrame::Render() {
  ForEachChild([this](ListId, KestFrame* child) {
    if (!child->IsVisible() || IsWindowGone(this)) return;
    // A child covers x to x + width - 1. With x = 0 and width 10, a clip that starts at 9 still
    // draws it and one that starts at 10 does not. The far clip edges are inclusive, hence the >=
    // there.
    if (GetClipX1() < child->GetX() + child->GetWidth() &&
        GetClipY1() < child->GetY() + child->GetHeight() && GetClipX2() >= child->GetX() &&
        GetClipY2() >= child->GetY())
      child->Render();
  });
}

// Walks the children that key events go to, which are all of them in their order but
// those passed over.
bool MultiParentFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  // There is no early exit: when the first child handles the event the later ones still receive
  // it, and the result says whether any of them did.
  bool is_handled = false;
  int visits = 0;
  for (List<KestFrame*>::Walk walk(key_children_); ListId id = walk.Next(); visits++) {
    KestFrame* child = key_children_[id];
    if (!child->IsFocusFrame() && child->OnKeyEvent(event, gained_focus)) is_handled = true;
  }
  key_event_visits_ = visits;
  return is_handled;
}

void MultiParentFrame::Think(int dt) {
  ForEachChild([dt](ListId, KestFrame* child) { child->Think(dt); });
}

void MultiParentFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2,
                                   int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  ForEachChild([&](ListId, KestFrame* child) {
    child->SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  });
}

bool MultiParentFrame::IsHotKeyEvent(const KeyEvent& event) const {
  for (ChildIterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
    if (!(*it)->IsFocusFrame() && (*it)->IsHotKeyEvent(event)) return true;
  return false;
}

// Children share one recommendation and lie on top of each other, so the frame takes the largest
// width and the largest height separately: 100 x 20 and 50 x 80 give 100 x 80. With no children
// the size is 0 x 0.
void MultiParentFrame::RecomputeSize(int rec_width, int rec_height) {
  int width = 0, height = 0;
  ForEachChild([&](ListId, KestFrame* child) {
    child->UpdateSize(rec_width, rec_height);
    width = std::max(width, child->GetWidth());
    height = std::max(height, child->GetHeight());
  });
  SetSize(width, height);
}

void MultiParentFrame::OnWindowResize(int width, int height) {
  DirtySize();
  ForEachChild([&](ListId, KestFrame* child) { child->OnWindowResize(width, height); });
}

std::string MultiParentFrame::DescribeTree(bool include_children, bool include_ancestors,
                                           const std::string& prefix) const {
  std::string result = KestFrame::DescribeTree(include_children, include_ancestors, prefix);
  if (!include_children) return result;
  // Children before the last add a bar to the prefix, which draws the line down to the next
  // sibling; the last adds a space so that no line runs on below it.
  ListId last(children_.last_iterator());
  for (ChildIterator it = ChildrenBegin(); it != ChildrenEnd(); ++it)
    result += (*it)->DescribeTree(true, false, prefix + (ListId(it) == last ? " " : "|"));
  return result;
}

void MultiParentFrame::SetWindow(KestWindow* window) {
  KestFrame::SetWindow(window);
  ForEachChild([window](ListId, KestFrame* child) {
    if (child->GetWindow() != window) child->SetWindow(window);
  });
}

void MultiParentFrame::OnWindowAttach() {
  ForEachChild([](ListId, KestFrame* child) { child->OnWindowAttach(); });
}

void MultiParentFrame::OnWindowDetach() {
  ForEachChild([](ListId, KestFrame* child) { child->OnWindowDetach(); });
}

void MultiParentFrame::SetFocusFrame(FocusFrame* focus_frame) {
  KestFrame::SetFocusFrame(focus_frame);
  ForEachChild([focus_frame](ListId, KestFrame* child) { child->SetFocusFrame(focus_frame); });
}

void MultiParentFrame::PropagateFocusChange() {
  OnFocusChange();
  ForEachChild([](ListId, KestFrame* child) { child->PropagateFocusChange(); });
}

// A frame that runs out of memory while it joins (in an attach notice) leaves again
// before the failure goes on: a constructor that unwinds never destroys a frame that
// is still attached, and the list holds no frame that is not its child.
ListId MultiParentFrame::AddChild(KestFrame* frame) {
  DirtySize();
  ListId id(children_.push_back(frame));
  try {
    // key_ids_ is indexed by a child's id in children_ and holds that child's id in key_children_.
    // The two lists number their entries separately, so this table is what finds the key entry
    // again on removal.
    if (int(key_ids_.size()) <= id) key_ids_.resize(id + 1);
    key_ids_[id] = ListId(key_children_.push_back(frame));
    frame->SetParent(this);
  } catch (...) {
    ForgetKeyChild(id);
    children_.erase(id);
    frame->SetParent(nullptr);
    throw;
  }
  return id;
}

// An id of 0 means the child has no key entry. That lets AddChild call this while unwinding, even
// if the failure came before the entry was made, and makes a second call for the same child do
// nothing.
void MultiParentFrame::ForgetKeyChild(ListId id) {
  if (int(key_ids_.size()) <= id || key_ids_[id] == ListId(0)) return;
  key_children_.erase(key_ids_[id]);
  key_ids_[id] = ListId(0);
}

// Deletes the child and returns the id that follows it, so a caller can remove while walking. Both
// lists drop the child before its detach notice and destructor run.
ListId MultiParentFrame::RemoveChild(ListId id) {
  KestFrame* child = children_[id];
  ForgetKeyChild(id);
  ListId next(children_.erase(id));
  child->SetParent(nullptr);
  delete child;
  return next;
}

// Leaves the lists as RemoveChild does, but the frame stays alive and belongs to the caller.
KestFrame* MultiParentFrame::DetachChild(ListId id) {
  KestFrame* child = children_[id];
  ForgetKeyChild(id);
  children_.erase(id);
  child->SetParent(nullptr);
  return child;
}

// The list empties before any child is deleted, so that a child's destructor never
// sees half a list.
void MultiParentFrame::ClearChildren() {
  std::vector<KestFrame*> children;
  for (ChildIterator it = ChildrenBegin(); it != ChildrenEnd(); ++it) children.push_back(*it);
  key_children_.clear();
  key_ids_.clear();
  children_.clear();
  for (KestFrame* child : children) {
    child->SetParent(nullptr);
    delete child;
  }
}

// ---- TableauFrame --------------------------------------------------------------

// The frame joins last, after the tableau's own records have grown: running out of
// memory leaves the frame detached and the tableau as it was. Both lists hand out the
// same id, since they change together.
ListId TableauFrame::AddChild(KestFrame* frame, float rel_x, float rel_y, float horz_justify,
                              float vert_justify, int depth) {
  ChildPosition pos = {horz_justify, vert_justify, rel_x, rel_y, depth, int(child_order_.size())};
  ListId placed(child_pos_.push_back(pos));
  ListId result;
  try {
    child_order_.push_back(placed);
    result = MultiParentFrame::AddChild(frame);
  } catch (...) {
    // order_index was the length before the append, so this cuts off the new slot. If the append
    // itself failed, the length is already right and nothing changes.
    child_order_.resize(pos.order_index);
    child_pos_.erase(placed);
    throw;
  }
  is_order_dirty_ = true;
  ASSERT(placed == result);
  return result;
}

// The new slot comes first: running out of memory leaves the child where it was.
void TableauFrame::SetChildDepth(ListId id, int depth) {
  // The old slot is set to 0 instead of being erased, so the order_index of the other children
  // stays valid. Re-depthing a in [a, b, c] gives [0, b, c, a] with index 3 for a. Even with an
  // unchanged depth the child thereby moves behind its equals in the order and is drawn after
  // them.
  child_order_.push_back(id);
  ChildPosition& pos = child_pos_[id];
  child_order_[pos.order_index] = ListId(0);
  pos.depth = depth;
  pos.order_index = int(child_order_.size()) - 1;
  is_order_dirty_ = true;
}

void TableauFrame::SetChildPosition(ListId id, float rel_x, float rel_y) {
  child_pos_[id].rel_x = rel_x;
  child_pos_[id].rel_y = rel_y;
  // The share of the tableau offered to a child depends on its place, so the child is marked and
  // the mark climbs to the tableau, whose RecomputeSize makes the new offer.
  GetChild(id)->DirtySize();
}

void TableauFrame::SetChildJustify(ListId id, float horz_justify, float vert_justify) {
  child_pos_[id].horz_justify = horz_justify;
  child_pos_[id].vert_justify = vert_justify;
  GetChild(id)->DirtySize();
}

void TableauFrame::MoveChild(ListId id, float rel_x, float rel_y, int depth) {
  // The depth goes first because that step grows a list: if it runs out of memory, the position
  // has not changed either.
  SetChildDepth(id, depth);
  SetChildPosition(id, rel_x, rel_y);
}

// The order slot has to be nulled before the position record is erased, since that record holds
// the slot's index.
void TableauFrame::ForgetChild(ListId id) {
  child_order_[child_pos_[id].order_index] = ListId(0);
  is_order_dirty_ = true;
  child_pos_.erase(id);
}

KestFrame* TableauFrame::DetachChild(ListId id) {
  ForgetChild(id);
  return MultiParentFrame::DetachChild(id);
}

// The id must leave the tableau's records as well as the base class's list. If one kept it, the
// two would stop handing out equal ids and the assertion in AddChild would fail.
ListId TableauFrame::RemoveChild(ListId id) {
  ForgetChild(id);
  return MultiParentFrame::RemoveChild(id);
}

// Goes through RemoveChild one child at a time so that child_pos_ and child_order_ shrink along
// with the base lists.
void TableauFrame::ClearChildren() {
  while (GetNumChildren() > 0) RemoveChild(ListId(ChildrenBegin()));
}

// Stable: children of equal depth keep the order in which they got that depth.
void TableauFrame::SortOrder() {
  std::stable_sort(child_order_.begin(), child_order_.end(), [this](ListId a, ListId b) {
    // Nulled slots sort behind real ones and are equal among themselves, which keeps this a valid
    // strict ordering and avoids looking up a position for id 0.
    if (a == ListId(0) || b == ListId(0)) return b == ListId(0) && a != ListId(0);
    return child_pos_[a].depth < child_pos_[b].depth;
  });
  // Each child has one live slot, so the first GetNumChildren() entries are the children and the
  // rest are nulled slots: [0, b, c, a] at equal depths sorts to [b, c, a, 0] and is cut to three.
  // The indexes are then renumbered to match.
  child_order_.resize(GetNumChildren());
  for (int i = 0; i < int(child_order_.size()); i++) child_pos_[child_order_[i]].order_index = i;
  is_order_dirty_ = false;
}

// Walks the order by index up to its length at the start: a child's Render may add,
// re-depth or remove children, which only appends to the order or nulls entries.
void TableauFrame::Render() {
  if (is_order_dirty_) SortOrder();
  // Slots appended during the loop lie past this count. A child re-depthed before its turn has its
  // old slot nulled and waits for the next Render, and one already drawn is not drawn twice.
  int count = int(child_order_.size());
  for (int i = 0; i < count; i++) {
    ListId id = child_order_[i];
    if (id == ListId(0)) continue;
    if (IsWindowGone(this)) return;
    KestFrame* child = GetChild(id);
    if (child->IsVisible()) RenderChild(child);
  }
}

void TableauFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  ForEachChild([&](ListId id, KestFrame* child) {
    const ChildPosition& pos = child_pos_[id];
    // Rounding the double product to float restores whole pixels before the truncation below. 0.7f
    // is slightly under 0.7, so 10 times it is about 6.9999999 in double, which int would cut to
    // 6; as a float it becomes 7.
    float fx = float(GetWidth() * double(pos.rel_x));
    float fy = float(GetHeight() * double(pos.rel_y));
    // The justification says which point of the child sits on the relative position: 0 its left
    // edge, 1 its right edge. At rel_x 0.5 in a width of 200, a child 50 wide with justification
    // 0.5 starts at x + 100 - 25 = x + 75.
    int child_x = x + int(fx - child->GetWidth() * pos.horz_justify);
    int child_y = y + int(fy - child->GetHeight() * pos.vert_justify);
    child->SetPosition(child_x, child_y, clip_x1, clip_y1, clip_x2, clip_y2);
  });
}

namespace {

// The largest share of the tableau that a child placed at rel with justification j
// can take without leaving it.
float RoomFraction(float rel, float justify) {
  // The two end cases are separate because the general formula would divide by zero there.
  // Otherwise the nearer side decides: rel 0.25 with justify 0.5 gives min(0.5, 1.5) = 0.5, a
  // child reaching from the left edge to the middle.
  if (justify == 0) return 1 - rel;
  if (justify == 1) return rel;
  return std::min(rel / justify, (1 - rel) / (1 - justify));
}

}  // namespace

void TableauFrame::RecomputeSize(int rec_width, int rec_height) {
  // The tableau takes the whole recommendation whatever its children need. Each child is offered
  // its share, 200 of 400 for a fraction of 0.5; a share of 0, as at rel 1 with justify 0, is
  // raised to 1 by UpdateSize.
  SetSize(rec_width, rec_height);
  ForEachChild([&](ListId id, KestFrame* child) {
    const ChildPosition& pos = child_pos_[id];
    child->UpdateSize(int(rec_width * RoomFraction(pos.rel_x, pos.horz_justify)),
                      int(rec_height * RoomFraction(pos.rel_y, pos.vert_justify)));
  });
}

// ---- ClippedFrame --------------------------------------------------------------

void ClippedFrame::SetClipping(int x1, int y1, int x2, int y2) {
  // The custom rectangle is in absolute coordinates with inclusive far edges and does not move
  // with the frame. It takes effect at the next SetPosition.
  is_standard_clipping_ = false;
  custom_clip_x1_ = x1;
  custom_clip_y1_ = y1;
  custom_clip_x2_ = x2;
  custom_clip_y2_ = y2;
}

void ClippedFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  bool standard = is_standard_clipping_;
  // The new clip is the overlap with the incoming one, so it can shrink but not grow. A frame at x
  // = 10 with width 100 under a clip of 0 to 50 passes on 10 to 50.
  clip_x1 = std::max(clip_x1, standard ? x : custom_clip_x1_);
  clip_y1 = std::max(clip_y1, standard ? y : custom_clip_y1_);
  clip_x2 = std::min(clip_x2, standard ? x + GetWidth() - 1 : custom_clip_x2_);
  clip_y2 = std::min(clip_y2, standard ? y + GetHeight() - 1 : custom_clip_y2_);
  SingleParentFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
}

void ClippedFrame::Render() {
  // An empty clip would give glScissor a zero or negative size, and negative sizes are a GL error.
  // The window is needed for its height below.
  if (GetClipX2() < GetClipX1() || GetClipY2() < GetClipY1() || !GetWindow()) return;
  // Clipped frames can nest, so the caller's scissor state and box are saved and put back
  // afterwards; siblings drawn later still get the outer clip.
  GLboolean was_enabled = glIsEnabled(GL_SCISSOR_TEST);
  GLint old_box[4] = {0, 0, 0, 0};
  if (was_enabled)
    glGetIntegerv(GL_SCISSOR_BOX, old_box);
  else
    glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom of the window, while clip rows count from the top. In a window
  // 600 high, rows 0 to 99 become a box starting at 600 - 99 - 1 = 500 with height 100.
  glScissor(GetClipX1(), GetWindow()->GetHeight() - GetClipY2() - 1, GetClipX2() - GetClipX1() + 1,
            GetClipY2() - GetClipY1() + 1);
  SingleParentFrame::Render();
  if (was_enabled)
    glScissor(old_box[0], old_box[1], old_box[2], old_box[3]);
  else
    glDisable(GL_SCISSOR_TEST);
}

// ---- Pings ------------------------------------------------------------------------

void KestFrame::AbsolutePing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  *x1 = x1_, *y1 = y1_, *x2 = x2_, *y2 = y2_;
}

// The fractions are resolved against the frame's size at the time of the call, so a resize after
// the ping was made is taken into account. The far corner uses size - 1: x2_ = 1 in a width of 100
// gives 99, the last pixel.
void KestFrame::RelativePing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  const KestFrame* frame = GetFrame();
  *x1 = int(frame->GetWidth() * x1_);
  *y1 = int(frame->GetHeight() * y1_);
  *x2 = int((frame->GetWidth() - 1) * x2_);
  *y2 = int((frame->GetHeight() - 1) * y2_);
}

void KestFrame::NewPing(Ping* ping) { KestWindow::AddPing(ping); }

void KestFrame::NewAbsolutePing(int x1, int y1, int x2, int y2, bool center) {
  NewPing(new AbsolutePing(this, x1, y1, x2, y2, center));
}

void KestFrame::NewRelativePing(float x1, float y1, float x2, float y2, bool center) {
  NewPing(new RelativePing(this, x1, y1, x2, y2, center));
}

// A frame that cannot scroll passes the request on to its own parent.
void KestFrame::OnChildPing(KestFrame* child, int x1, int y1, int x2, int y2, bool center) {
  NewAbsolutePing(x1, y1, x2, y2, center);
}

// ---- Focus --------------------------------------------------------------------------

bool KestFrame::IsFocusFrame() const { return focus_frame_ == this; }

bool KestFrame::IsInFocus() const { return focus_frame_ && focus_frame_->IsFocused(); }

bool KestFrame::IsPrimaryFocus() const {
  // A frame is primary when it fills its focus frame exactly, as a lone child laid out by
  // SingleParentFrame does. A smaller frame inside the same focus frame is in focus but not
  // primary.
  return IsInFocus() && focus_frame_->CanBePrimaryFocus() && x_ == focus_frame_->x_ &&
         y_ == focus_frame_->y_ && width_ == focus_frame_->width_ &&
         height_ == focus_frame_->height_;
}

bool KestFrame::IsPointVisibleInFocusFrame(int x, int y) const {
  return focus_frame_ ? focus_frame_->IsPointVisible(x, y) : IsPointVisible(x, y);
}

// The base class starts empty on purpose: a child takes its focus frame from its parent in
// SetParent, so this frame must name itself as the focus frame before the child joins.
FocusFrame::FocusFrame(KestFrame* child) : SingleParentFrame(nullptr) {
  KestFrame::SetFocusFrame(this);
  SetChild(child);
}

// The search starts at the parent because this frame's own focus frame is itself. The result is
// null when there is no parent or no focus frame above.
FocusFrame* FocusFrame::GetEnclosingFocusFrame() const {
  return GetParent() ? const_cast<KestFrame*>(GetParent())->GetFocusFrame() : nullptr;
}

bool FocusFrame::IsDescendantOf(const FocusFrame* other) const {
  // A focus frame with no focus children in its layer can have no descendants there, so the walk
  // up the chain is skipped.
  if (other->layer_ != layer_ || other->focus_child_count_ == 0) return false;
  for (const FocusFrame* f = this; f; f = f->GetEnclosingFocusFrame())
    if (f == other) return true;
  return false;
}

void FocusFrame::DemandFocus() {
  KestWindow* window_ = GetWindow();
  // Focus is kept by the window, so the frame has to be attached to one before it can ask.
  ASSERT(window_ != 0);
  window_->DemandFocus(this, false);
}

// Stores the state before sending the notices, and sends none when nothing changed.
void FocusFrame::SetIsInFocus(bool is_in_focus) {
  if (is_in_focus == is_in_focus_) return;
  is_in_focus_ = is_in_focus;
  SingleParentFrame::PropagateFocusChange();
}

void FocusFrame::OnWindowAttach() {
  KestWindow* window = GetWindow();
  // Registering comes first because it yields the layer, which the count and the focus check below
  // compare with.
  layer_ = window->RegisterFocusFrame(this);
  FocusFrame* enclosing = GetEnclosingFocusFrame();
  if (enclosing && enclosing->layer_ == layer_) enclosing->focus_child_count_++;
  // Attached inside its layer's focus: the focus moves inward to the new leaf.
  if (enclosing && enclosing == window->GetLayerFocus(layer_)) window->DemandFocus(this, false);
  // The subtree attaches last, so nested focus frames find this one's layer already set and add
  // themselves to its count. If this frame has just become the layer's focus, a nested one can
  // take it over in the same way.
  SingleParentFrame::OnWindowAttach();
}

// Works because SetParent sends the notice before it changes parent_ or window_. This method does
// not reset layer_, so nested focus frames that detach afterwards still match it and bring
// focus_child_count_ back down.
void FocusFrame::OnWindowDetach() {
  FocusFrame* enclosing = GetEnclosingFocusFrame();
  if (enclosing && enclosing->layer_ == layer_) enclosing->focus_child_count_--;
  GetWindow()->UnregisterFocusFrame(this);
  SingleParentFrame::OnWindowDetach();
}
