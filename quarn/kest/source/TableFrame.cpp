// Tables, columns and rows.
#include "Kest/TableFrame.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Sums of sizes and positions saturate: a cell of an absurd fraction is offered INT_MAX
// pixels, and the sizes and positions after it stay there instead of wrapping.
int ClampToInt(int64_t value) {
  // Callers widen one operand to int64_t before adding, so the sum is exact here and only the
  // result is cut to the int range.
  return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, value)));
}

// The share of the available size that a cell asks for along one axis; the kinds that
// take what is left or match their line ask for none.
double ShareOf(const CellSize& size, int count) {
  // Of four columns, each default cell asks for 0.25 of the width. The count is at least 1
  // whenever there is a cell to ask about.
  if (size.kind == kCellDefault) return 1.0 / count;
  if (size.kind == kCellFraction) return size.value;
  return 0;
}

// Sizing pass of a cell: 0 shares, 1 what is left, 2 matching; pass 3 sizes the
// kCellMaxAgain cells a second time.
bool IsInPass(const CellSize& width, const CellSize& height, int pass) {
  // A kCellMaxAgain cell is also sized in an earlier pass: pass 0, unless its other axis is
  // kCellMatch or kCellMax. This second turn offers it what is still left once all the others have
  // been sized.
  if (pass == 3) return width.kind == kCellMaxAgain || height.kind == kCellMaxAgain;
  int priority = 0;
  // The later pass wins when the two axes differ: a cell of kCellMax width and kCellMatch height
  // waits for pass 2, when the other cells have already stretched its row.
  if (width.kind == kCellMatch || height.kind == kCellMatch)
    priority = 2;
  else if (width.kind == kCellMax || height.kind == kCellMax)
    priority = 1;
  return priority == pass;
}

// What a cell's child is offered along one axis. `left` is what the cells sized so far
// leave of the recommended size (the gaps counted once).
int Offer(const CellSize& size, int line_size, int left, int avail, int count, bool raise) {
  switch (size.kind) {
    case kCellMatch:
      return line_size;
    case kCellMax:
    case kCellMaxAgain:
      // The line's present size is already counted as used, so it is added back. With 300
      // recommended and 120 used, 40 of it by this column, the offer is 180 + 40 = 220.
      return ClampToInt(int64_t(left) + line_size);
    default: {
      double p = avail * ShareOf(size, count);
      // Adding just under one lifts 33.33 to 34 but leaves an exact 33 at 33.
      return TruncToPixels(raise ? p + 0.999999 : p);
    }
  }
}

}  // namespace

TableFrame::TableFrame(int num_columns, int num_rows, float default_horz_justify,
                       float default_vert_justify)
    : default_horz_justify_(default_horz_justify), default_vert_justify_(default_vert_justify) {
  // Resize copies from the old grid, so the row and column counts must already be 0 here. It also
  // needs the default justifications, which NewCell reads.
  Resize(num_columns, num_rows);
}

TableFrame::Cell TableFrame::NewCell() const {
  // Id 0 marks an empty cell; the rest of the class tests for it before touching a child.
  return {CellSize::Default(), CellSize::Default(), default_horz_justify_, default_vert_justify_,
          ListId(0)};
}

void TableFrame::SetPadding(float horz_padding, float vert_padding) {
  if (horz_padding == horz_padding_ && vert_padding == vert_padding_) return;
  horz_padding_ = horz_padding;
  vert_padding_ = vert_padding;
  DirtySize();
}

// ---- Cells --------------------------------------------------------------------------

void TableFrame::SetCell(int column, int row, KestFrame* frame, const CellSize& width,
                         const CellSize& height, float horz_justify, float vert_justify) {
  // The table owns its children, so the frame being replaced is deleted, unlike in a plain
  // ClearCell, which hands it back.
  if (At(column, row).id != ListId(0)) delete ClearCell(column, row);
  // A null frame just empties the cell: the sizes and justifications passed with it are ignored.
  if (!frame) return;
  ListId id = AddChild(frame);
  At(column, row) = {width, height, horz_justify, vert_justify, id};
}

void TableFrame::SetCell(int column, int row, KestFrame* frame) {
  SetCell(column, row, frame, CellSize::Default(), CellSize::Default(), default_horz_justify_,
          default_vert_justify_);
}

void TableFrame::SetCell(int column, int row, KestFrame* frame, const CellSize& width,
                         const CellSize& height) {
  SetCell(column, row, frame, width, height, default_horz_justify_, default_vert_justify_);
}

void TableFrame::SetCell(int column, int row, KestFrame* frame, float horz_justify,
                         float vert_justify) {
  SetCell(column, row, frame, CellSize::Default(), CellSize::Default(), horz_justify, vert_justify);
}

// Detaches the child and passes its ownership to the caller, or returns null for an empty cell.
// Only the id is reset: the cell keeps its sizes, which still count as shares in RaiseFlags.
KestFrame* TableFrame::ClearCell(int column, int row) {
  Cell& cell = At(column, row);
  KestFrame* child = cell.id != ListId(0) ? DetachChild(cell.id) : nullptr;
  cell.id = ListId(0);
  DirtySize();
  return child;
}

KestFrame* TableFrame::GetCellFrame(int column, int row) {
  ListId id = At(column, row).id;
  return id != ListId(0) ? GetChild(id) : nullptr;
}

// ---- Grid changes -------------------------------------------------------------------

// The new grid is built from the old one as it stands, and the dropped children go only
// once the table holds the new grid.
void TableFrame::Resize(int num_columns, int num_rows) {
  num_columns = std::max(num_columns, 0);
  num_rows = std::max(num_rows, 0);
  // Cells are stored row by row, at row * columns + column. Going from 3 columns to 2 moves the
  // cell at column 1, row 1 from index 4 to index 3, so cells are copied one by one.
  std::vector<Cell> cells(size_t(num_columns) * num_rows, NewCell());
  std::vector<ListId> dropped;
  for (int r = 0; r < num_rows_; r++)
    for (int c = 0; c < num_columns_; c++) {
      const Cell& cell = At(c, r);
      if (c < num_columns && r < num_rows)
        cells[size_t(r) * num_columns + c] = cell;
      else if (cell.id != ListId(0))
        dropped.push_back(cell.id);
    }
  cells_.swap(cells);
  num_columns_ = num_columns;
  num_rows_ = num_rows;
  column_info_.assign(num_columns, Span{0, 0});
  row_info_.assign(num_rows, Span{0, 0});
  for (ListId id : dropped) RemoveChild(id);
  DirtySize();
}

// Row may run from 0 to the row count, which appends. With 3 columns, inserting row 1 puts three
// empty cells at index 3.
void TableFrame::InsertRow(int row) {
  cells_.insert(cells_.begin() + size_t(row) * num_columns_, num_columns_, NewCell());
  // Which entry is added doesn't matter, only that there is one per row: the next RecomputeSize
  // rewrites them all.
  row_info_.push_back(Span{0, 0});
  num_rows_++;
  DirtySize();
}

void TableFrame::InsertColumn(int column) {
  // Going from the last row up keeps the earlier rows' indices valid while cells are added. In a 2
  // by 2 table, new column 1 goes in at index 3, then at index 1. The column count must stay at
  // its old value until the loop ends.
  for (int r = num_rows_ - 1; r >= 0; r--)
    cells_.insert(cells_.begin() + size_t(r) * num_columns_ + column, NewCell());
  column_info_.push_back(Span{0, 0});
  num_columns_++;
  DirtySize();
}

void TableFrame::DeleteRow(int row) {
  // The ids are gathered before the erase loses them, and the children are removed only when cells
  // and counts agree again.
  std::vector<ListId> dropped;
  for (int c = 0; c < num_columns_; c++)
    if (At(c, row).id != ListId(0)) dropped.push_back(At(c, row).id);
  cells_.erase(cells_.begin() + size_t(row) * num_columns_,
               cells_.begin() + size_t(row + 1) * num_columns_);
  row_info_.pop_back();
  num_rows_--;
  for (ListId id : dropped) RemoveChild(id);
  DirtySize();
}

void TableFrame::DeleteColumn(int column) {
  std::vector<ListId> dropped;
  for (int r = 0; r < num_rows_; r++)
    if (At(column, r).id != ListId(0)) dropped.push_back(At(column, r).id);
  // Bottom row first, as in InsertColumn, so that each erase leaves the indices still to be used
  // unchanged.
  for (int r = num_rows_ - 1; r >= 0; r--)
    cells_.erase(cells_.begin() + size_t(r) * num_columns_ + column);
  column_info_.pop_back();
  num_columns_--;
  for (ListId id : dropped) RemoveChild(id);
  DirtySize();
}

// ---- Layout -------------------------------------------------------------------------

// A line's share is raised to the next whole pixel exactly where the running total of
// the requested sizes passes an integer, so equal shares add up to the whole; every
// cell counts, empty or not.
std::vector<bool> TableFrame::RaiseFlags(bool is_column, int avail) const {
  int count = is_column ? num_columns_ : num_rows_;
  int across = is_column ? num_rows_ : num_columns_;
  std::vector<bool> raise(count);
  double sum = 0;
  for (int i = 0; i < count; i++) {
    // The line's share is the largest that a cell in it asks for.
    double m = 0;
    for (int j = 0; j < across; j++) {
      const Cell& cell =
          is_column ? cells_[size_t(j) * num_columns_ + i] : cells_[size_t(i) * num_columns_ + j];
      double share = ShareOf(is_column ? cell.width : cell.height, count);
      // The tiny addend makes up for rounding, so that three thirds of 100 do reach 100.
      m = std::max(m, avail * share + 0.000001 / count);
    }
    // For 100 pixels in three equal columns the running totals truncate to 33, 66 and 100. Only
    // the last step exceeds 33, so only the third column is raised: 33, 33, 34.
    raise[i] = int64_t(TruncToPixels(sum)) + TruncToPixels(m) != TruncToPixels(sum + m);
    sum += m;
  }
  return raise;
}

void TableFrame::SizeCell(int column, int row, int rec_width, int rec_height, int avail_width,
                          int avail_height, const std::vector<bool>& raise_columns,
                          const std::vector<bool>& raise_rows, int* used_width, int* used_height) {
  const Cell& cell = At(column, row);
  Span& col = column_info_[column];
  Span& line = row_info_[row];
  // Both offers are worked out before the child is sized, from what the cells before it have used.
  // The order of cells therefore affects the result.
  int w = Offer(cell.width, col.size, ClampToInt(int64_t(rec_width) - *used_width), avail_width,
                num_columns_, raise_columns[column]);
  int h = Offer(cell.height, line.size, ClampToInt(int64_t(rec_height) - *used_height),
                avail_height, num_rows_, raise_rows[row]);
  KestFrame* child = GetChild(cell.id);
  child->UpdateSize(w, h);
  // The child settles its own size, which may differ from the offer, so it is read back. Only
  // growth is charged: a row going from 40 to 65 adds 25 to the used height.
  if (child->GetHeight() > line.size) {
    *used_height = ClampToInt(int64_t(*used_height) + child->GetHeight() - line.size);
    line.size = child->GetHeight();
  }
  if (child->GetWidth() > col.size) {
    *used_width = ClampToInt(int64_t(*used_width) + child->GetWidth() - col.size);
    col.size = child->GetWidth();
  }
}

// Columns and rows grow to the largest child in them and never shrink while the table
// is sized.
void TableFrame::RecomputeSize(int rec_width, int rec_height) {
  int window_height = GetWindowHeight();
  // Both paddings are fractions of the window's height, so equal values give equal gaps. At a
  // height of 1080, 0.01 gives 10.8, rounded to 11.
  int hgap = TruncToPixels(window_height * horz_padding_ + 0.5);
  int vgap = TruncToPixels(window_height * vert_padding_ + 0.5);
  // The used size starts with the gaps between lines, and the maximum keeps a table without
  // columns from a negative count. Shares are then taken from what remains after the gaps.
  int used_width = ClampToInt(int64_t(std::max(num_columns_ - 1, 0)) * hgap);
  int used_height = ClampToInt(int64_t(std::max(num_rows_ - 1, 0)) * vgap);
  int avail_width = ClampToInt(int64_t(rec_width) - used_width);
  int avail_height = ClampToInt(int64_t(rec_height) - used_height);
  // Sizes restart from zero at each layout; otherwise a line could never become smaller than it
  // once was.
  for (Span& span : column_info_) span.size = 0;
  for (Span& span : row_info_) span.size = 0;
  std::vector<bool> raise_columns = RaiseFlags(true, avail_width);
  std::vector<bool> raise_rows = RaiseFlags(false, avail_height);

  for (int pass = 0; pass < 4; pass++)
    for (int r = 0; r < num_rows_; r++)
      for (int c = 0; c < num_columns_; c++) {
        const Cell& cell = At(c, r);
        // Empty cells are offered nothing, so a line of empty cells stays at size 0, though the
        // gaps beside it still count.
        if (cell.id == ListId(0) || !IsInPass(cell.width, cell.height, pass)) continue;
        SizeCell(c, r, rec_width, rec_height, avail_width, avail_height, raise_columns, raise_rows,
                 &used_width, &used_height);
      }

  // The total runs in 64 bits and is clamped only when stored. Sizes 30 and 50 with a gap of 10
  // start at 0 and 40.
  int64_t pos = 0;
  for (Span& span : column_info_) {
    span.pos = ClampToInt(pos);
    pos += int64_t(span.size) + hgap;
  }
  pos = 0;
  for (Span& span : row_info_) {
    span.pos = ClampToInt(pos);
    pos += int64_t(span.size) + vgap;
  }
  // This is the gaps plus the final line sizes, so the table may end up smaller or larger than
  // recommended.
  SetSize(used_width, used_height);
}

// Uses the spans left by RecomputeSize, so the table must be sized before it is placed.
void TableFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (int r = 0; r < num_rows_; r++)
    for (int c = 0; c < num_columns_; c++) {
      const Cell& cell = At(c, r);
      if (cell.id == ListId(0)) continue;
      KestFrame* child = GetChild(cell.id);
      const Span &col = column_info_[c], &line = row_info_[r];
      // The justification splits the spare room: a 60-pixel child in a 100-pixel column at 0.5
      // moves right by 20. A child's size is subtracted as double, so large values cannot wrap.
      int child_x =
          ClampToInt(int64_t(x) + col.pos +
                     TruncToPixels((double(col.size) - child->GetWidth()) * cell.horz_justify));
      int child_y =
          ClampToInt(int64_t(y) + line.pos +
                     TruncToPixels((double(line.size) - child->GetHeight()) * cell.vert_justify));
      // Children get the table's own clip rectangle, not one cut down to their cell.
      child->SetPosition(child_x, child_y, clip_x1, clip_y1, clip_x2, clip_y2);
    }
}

// ---- ColFrame and RowFrame ----------------------------------------------------------

ColFrame::ColFrame(int num_cells, float horz_justify)
    : SingleParentFrame(new TableFrame(1, num_cells, horz_justify, 0.5f)) {}

ColFrame::ColFrame(KestFrame* top, const CellSize& top_width, const CellSize& top_height,
                   KestFrame* bottom, const CellSize& bottom_width, const CellSize& bottom_height,
                   float horz_justify)
    : ColFrame(2, horz_justify) {
  SetCell(0, top, top_width, top_height);
  SetCell(1, bottom, bottom_width, bottom_height);
}

void ColFrame::SetCell(int row, KestFrame* frame, const CellSize& width, const CellSize& height) {
  GetTable()->SetCell(0, row, frame, width, height);
}

// Leaves both sizes at their default and centres the child vertically, as the constructor does for
// the whole column.
void ColFrame::SetCell(int row, KestFrame* frame, float horz_justify) {
  GetTable()->SetCell(0, row, frame, horz_justify, 0.5f);
}

// A single column has no gaps across, so only the vertical padding matters.
void ColFrame::SetPadding(float gap) { GetTable()->SetPadding(0, gap); }

RowFrame::RowFrame(int num_cells, float vert_justify)
    : SingleParentFrame(new TableFrame(num_cells, 1, 0.5f, vert_justify)) {}

// With default sizes, each side asks for half the width and the full height.
RowFrame::RowFrame(KestFrame* left, KestFrame* right, float vert_justify)
    : RowFrame(2, vert_justify) {
  SetCell(0, left);
  SetCell(1, right);
}

RowFrame::RowFrame(KestFrame* left, const CellSize& left_width, const CellSize& left_height,
                   KestFrame* right, const CellSize& right_width, const CellSize& right_height,
                   float vert_justify)
    : RowFrame(2, vert_justify) {
  SetCell(0, left, left_width, left_height);
  SetCell(1, right, right_width, right_height);
}

void RowFrame::SetCell(int column, KestFrame* frame) { GetTable()->SetCell(column, 0, frame); }

void RowFrame::SetCell(int column, KestFrame* frame, const CellSize& width,
                       const CellSize& height) {
  GetTable()->SetCell(column, 0, frame, width, height);
}

void RowFrame::SetPadding(float gap) { GetTable()->SetPadding(gap, 0); }
