// The drawn part of menus: the item frames in a grid of equal cells, and the selection.
#include <algorithm>

#include "Kest/FrameViews.h"
#include "Kest/Menus.h"

// Lays out item frames in a grid of equal cells, keeps the number of the selected one, and passes
// both to a view for drawing. Items fill lines of line_length_, held to at least 1 because it is a
// divisor, and the conversions between item number, row and column serve layout, pointer lookup,
// pings and drawing alike. item_ids_ holds the child ids in item order, so each change of the
// children must change it too. RecomputeSize sets the paddings and the cell size that SetPosition,
// Render and the coordinate lookups then read.
DummyMenuFrame::DummyMenuFrame(int line_length, bool is_horizontal, const MenuView* view)
    : line_length_(std::max(line_length, 1)),
      is_horizontal_(is_horizontal),
      view_(ViewOrDefault(view)) {}

// ---- The grid ----------------------------------------------------------------------

namespace {

// Rounds up for a >= 0 and b > 0: 7 items in lines of 4 need (7 + 3) / 4 = 2 lines, and 0 items
// need none.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

int DummyMenuFrame::GetNumCols() const {
  return is_horizontal_ ? line_length_ : CeilDiv(GetNumItems(), line_length_);
}

int DummyMenuFrame::GetNumRows() const {
  return is_horizontal_ ? CeilDiv(GetNumItems(), line_length_) : line_length_;
}

int DummyMenuFrame::GetItemColumn(int item) const {
  return is_horizontal_ ? item % line_length_ : item / line_length_;
}

int DummyMenuFrame::GetItemRow(int item) const {
  return is_horizontal_ ? item / line_length_ : item % line_length_;
}

// The inverse of GetItemRow and GetItemColumn, without a range check. With horizontal lines of 4,
// row 1 and column -1 give 3, the end of the line before; row -1 gives a negative number, which
// SetSelection clamps.
int DummyMenuFrame::GetItemIndex(int row, int col) const {
  return is_horizontal_ ? col + row * line_length_ : row + col * line_length_;
}

// Relative to the menu's corner, paddings included, with both ends inside the cell: at a cell
// width of 20, column 1 spans 20 to 39.
void DummyMenuFrame::GetItemCoords(int item, int* x1, int* y1, int* x2, int* y2) const {
  *x1 = GetItemColumn(item) * cell_width_;
  *y1 = GetItemRow(item) * cell_height_;
  *x2 = *x1 + cell_width_ - 1;
  *y2 = *y1 + cell_height_ - 1;
}

// A point outside the grid counts as the nearest cell, so that the page moves, which
// aim beyond the visible part, land in the first or last line.
int DummyMenuFrame::GetItemAt(int x, int y) const {
  // Cells without an area would make the divisions below divide by zero.
  if (!HasCells()) return -1;
  int row = std::max(0, std::min(y / cell_height_, GetNumRows() - 1));
  int col = std::max(0, std::min(x / cell_width_, GetNumCols() - 1));
  // The last line may be partly filled, so this can be past the last item: 6 items in lines of 4
  // have a cell 7. HoveredItem drops such a number and SetSelection clamps it.
  return GetItemIndex(row, col);
}

// ---- Items -------------------------------------------------------------------------

void DummyMenuFrame::SetSelection(int index) {
  // Without items the upper bound is -1, and the outer max still gives 0.
  selection_ = std::max(0, std::min(index, GetNumItems() - 1));
}

void DummyMenuFrame::InsertItem(KestFrame* frame, int index) {
  ASSERT(index >= 0 && index <= GetNumItems());
  ListId id = AddChild(frame);
  item_ids_.insert(item_ids_.begin() + index, id);
}

// The caller owns the returned frame.
KestFrame* DummyMenuFrame::DetachItem(int index) {
  ASSERT(index >= 0 && index < GetNumItems());
  KestFrame* frame = DetachChild(item_ids_[index]);
  item_ids_.erase(item_ids_.begin() + index);
  // Clamps again once the item is gone: with the last of 3 items selected, removing it moves the
  // selection from 2 to 1.
  SetSelection(selection_);
  DirtySize();
  return frame;
}

void DummyMenuFrame::RemoveItem(int index) { delete DetachItem(index); }

void DummyMenuFrame::SetItem(int item, KestFrame* frame) {
  ASSERT(item >= 0 && item < GetNumItems());
  RemoveChild(item_ids_[item]);
  item_ids_[item] = AddChild(frame);
}

// Unlike SetItem, hands the old frame back to the caller.
KestFrame* DummyMenuFrame::SwapItem(int item, KestFrame* frame) {
  ASSERT(item >= 0 && item < GetNumItems());
  KestFrame* old = DetachChild(item_ids_[item]);
  item_ids_[item] = AddChild(frame);
  return old;
}

void DummyMenuFrame::ClearItems() {
  ClearChildren();
  item_ids_.clear();
  SetSelection(0);
  DirtySize();
}

void DummyMenuFrame::NewItemPing(bool center) {
  if (GetNumItems() > 0) NewPing(new ItemPing(this, selection_, center));
}

// Looked up from the item number when asked, so the ping follows a layout made after it was
// requested.
void DummyMenuFrame::ItemPing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  static_cast<const DummyMenuFrame*>(GetFrame())->GetItemCoords(item_, x1, y1, x2, y2);
}

// ---- Layout and drawing ------------------------------------------------------------

// Every item is offered one cell of the recommended size, less the paddings; the cells
// then grow to the largest item.
void DummyMenuFrame::RecomputeSize(int rec_width, int rec_height) {
  view_->OnResize(rec_width, rec_height, &left_padding_, &top_padding_, &right_padding_,
                  &bottom_padding_);
  cell_width_ = cell_height_ = 0;
  int cols = GetNumCols(), rows = GetNumRows();
  // Besides the loop, this guards the divisions: without items either cols or rows is 0.
  if (GetNumItems() > 0) {
    int item_width = rec_width / cols - right_padding_ - left_padding_;
    int item_height = rec_height / rows - bottom_padding_ - top_padding_;
    int widest = 0, tallest = 0;
    for (int i = 0; i < GetNumItems(); i++) {
      KestFrame* item = GetItem(i);
      item->UpdateSize(item_width, item_height);
      widest = std::max(widest, item->GetWidth());
      tallest = std::max(tallest, item->GetHeight());
    }
    cell_width_ = widest + left_padding_ + right_padding_;
    cell_height_ = tallest + top_padding_ + bottom_padding_;
  }
  SetSize(cols * cell_width_, rows * cell_height_);
}

void DummyMenuFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (int i = 0; i < GetNumItems(); i++)
    GetItem(i)->SetPosition(x + GetItemColumn(i) * cell_width_ + left_padding_,
                            y + GetItemRow(i) * cell_height_ + top_padding_, clip_x1, clip_y1,
                            clip_x2, clip_y2);
}

void DummyMenuFrame::Render() {
  int sx1 = -1, sy1 = -1, sx2 = -1, sy2 = -1;
  if (GetNumItems() > 0) {
    GetItemCoords(selection_, &sx1, &sy1, &sx2, &sy2);
    sx1 += GetX();
    sx2 += GetX();
    sy1 += GetY();
    sy2 += GetY();
  }
  List<KestFrame*> shown;
  for (auto it = ChildrenBegin(); it != ChildrenEnd(); ++it) {
    KestFrame* child = *it;
    // The clip bounds are inclusive while x plus width is one past the child, hence the mix of <
    // and >=.
    if (child->IsVisible() && GetClipX1() < child->GetX() + child->GetWidth() &&
        GetClipY1() < child->GetY() + child->GetHeight() && GetClipX2() >= child->GetX() &&
        GetClipY2() >= child->GetY())
      shown.push_back(child);
  }
  view_->Render(GetX(), GetY(), GetX2(), GetY2(), sx1, sy1, sx2, sy2, IsInFocus(), shown);
}
