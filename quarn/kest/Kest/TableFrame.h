// Tables: children laid out in a grid of cells, each cell holding at most one child
// and saying how much of the table's width and height the child may ask for and how it
// is justified when smaller. ColFrame and RowFrame are one-column and one-row tables.
#ifndef KEST_TABLE_FRAME_H
#define KEST_TABLE_FRAME_H

#include <vector>

#include "Kest/KestFrameBase.h"

// What a cell's child is offered along one axis. Cells are sized in passes: shares and
// fractions first, then cells that take what is left, then cells that match their
// column or row; kCellMaxAgain cells once more at the end.
enum CellSizeKind {
  kCellDefault = 0,   // an equal share of the available size
  kCellFraction = 1,  // value times the available size
  kCellMax = 2,       // what the cells sized before it left, plus the line's size
  kCellMatch = 3,     // the line's size as the other cells made it
  kCellMaxAgain = 4,  // as kCellMax, and again in the last pass
};

struct CellSize {
  CellSize(int kind, float value) : kind(kind), value(value) {}
  static CellSize Default() { return CellSize(kCellDefault, 0); }
  static CellSize Max() { return CellSize(kCellMax, 0); }

  int kind;
  float value;  // the fraction of kCellFraction
};

// A child wider or taller than its offer widens its whole column or row; the table is
// the sum of its columns and rows plus the gaps, which are fractions of the window's
// client height. Cells are addressed (column, row) and trusted to lie inside the grid.
class TableFrame : public MultiParentFrame {
 public:
  TableFrame(int num_columns, int num_rows, float default_horz_justify, float default_vert_justify);
  ~TableFrame() override {}

  std::string GetType() const override { return "TableFrame"; }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  int GetNumColumns() const { return num_columns_; }
  int GetNumRows() const { return num_rows_; }
  void SetPadding(float horz_padding, float vert_padding);

  // Deletes the cell's previous child. A null frame leaves the cell empty with its old
  // sizes and justifications.
  void SetCell(int column, int row, KestFrame* frame, const CellSize& width, const CellSize& height,
               float horz_justify, float vert_justify);
  void SetCell(int column, int row, KestFrame* frame);
  void SetCell(int column, int row, KestFrame* frame, const CellSize& width,
               const CellSize& height);
  void SetCell(int column, int row, KestFrame* frame, float horz_justify, float vert_justify);
  // Takes the child out without deleting it; null for an empty cell.
  KestFrame* ClearCell(int column, int row);
  KestFrame* GetCellFrame(int column, int row);

  // Cells inside both grids keep their place; the children of dropped cells are
  // deleted; new cells are empty, with default sizes and justifications.
  void Resize(int num_columns, int num_rows);
  void InsertRow(int row);
  void InsertColumn(int column);
  void DeleteRow(int row);
  void DeleteColumn(int column);

 private:
  struct Cell {
    CellSize width, height;
    float horz_justify, vert_justify;
    ListId id;  // of the child among the table's children; 0 when empty
  };
  struct Span {
    int pos, size;  // offset from the table's corner, and width or height
  };

  Cell NewCell() const;
  Cell& At(int column, int row) { return cells_[row * num_columns_ + column]; }
  std::vector<bool> RaiseFlags(bool is_column, int avail) const;
  void SizeCell(int column, int row, int rec_width, int rec_height, int avail_width,
                int avail_height, const std::vector<bool>& raise_columns,
                const std::vector<bool>& raise_rows, int* used_width, int* used_height);

  int num_columns_ = 0, num_rows_ = 0;
  float horz_padding_ = 0, vert_padding_ = 0;
  float default_horz_justify_, default_vert_justify_;
  std::vector<Span> row_info_, column_info_;
  std::vector<Cell> cells_;  // row by row
};

// A column of cells: a one-column table in a one-child shell.
class ColFrame : public SingleParentFrame {
 public:
  ColFrame(int num_cells, float horz_justify);
  ColFrame(KestFrame* top, const CellSize& top_width, const CellSize& top_height, KestFrame* bottom,
           const CellSize& bottom_width, const CellSize& bottom_height, float horz_justify);

  std::string GetType() const override { return "ColFrame"; }

  void SetCell(int row, KestFrame* frame, const CellSize& width, const CellSize& height);
  void SetCell(int row, KestFrame* frame, float horz_justify);
  // The gap between rows, a fraction of the window's client height.
  void SetPadding(float gap);
  int GetNumCells() const { return GetTable()->GetNumRows(); }
  TableFrame* GetTable() { return static_cast<TableFrame*>(GetChild()); }
  const TableFrame* GetTable() const { return static_cast<const TableFrame*>(GetChild()); }
};

// A row of cells: a one-row table in a one-child shell.
class RowFrame : public SingleParentFrame {
 public:
  RowFrame(int num_cells, float vert_justify);
  RowFrame(KestFrame* left, KestFrame* right, float vert_justify);
  RowFrame(KestFrame* left, const CellSize& left_width, const CellSize& left_height,
           KestFrame* right, const CellSize& right_width, const CellSize& right_height,
           float vert_justify);

  std::string GetType() const override { return "RowFrame"; }

  void SetCell(int column, KestFrame* frame);
  void SetCell(int column, KestFrame* frame, const CellSize& width, const CellSize& height);
  // The gap between columns, a fraction of the window's client height.
  void SetPadding(float gap);
  int GetNumCells() const { return GetTable()->GetNumColumns(); }
  TableFrame* GetTable() { return static_cast<TableFrame*>(GetChild()); }
  const TableFrame* GetTable() const { return static_cast<const TableFrame*>(GetChild()); }
};

#endif  // KEST_TABLE_FRAME_H
