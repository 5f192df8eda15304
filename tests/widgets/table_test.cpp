// Tables laid out without a window (so without gaps, which are fractions of the
// window's height): shares that add up, fractions, matching and remaining sizes, and
// the grid changes with the children they keep and delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Kest/TableFrame.h"
#include "test_frames.h"

namespace {

// The offers of a one-row table of default cells, one child each taking what it is given.
std::vector<int> RowOffers(TableFrame* table, int rec_width) {
  std::vector<BoxFrame*> children;
  for (int c = 0; c < table->GetNumColumns(); c++) {
    children.push_back(new BoxFrame(-1, 10));
    table->SetCell(c, 0, children.back());
  }
  LayOut(table, rec_width, 50);
  std::vector<int> offers;
  for (BoxFrame* child : children) offers.push_back(child->rec_width_);
  return offers;
}

TEST(TableFrame, EqualSharesAddUpToTheWhole) {
  struct Case {
    int columns, width;
    std::vector<int> offers;
  } cases[] = {{3, 100, {33, 33, 34}},
               {4, 100, {25, 25, 25, 25}},
               {3, 200, {66, 67, 67}},
               {7, 100, {14, 14, 14, 15, 14, 14, 15}},
               {1, 99, {99}}};
  for (const Case& c : cases) {
    TableFrame table(c.columns, 1, 0, 0);
    std::vector<int> offers = RowOffers(&table, c.width);
    EXPECT_EQ(offers, c.offers) << c.columns << " of " << c.width;
    int sum = 0;
    for (int offer : offers) sum += offer;
    EXPECT_EQ(sum, c.width);
    EXPECT_EQ(table.GetWidth(), c.width);
  }
}

TEST(TableFrame, ChildrenSitInTheirCellsByTheirJustification) {
  TableFrame table(3, 1, 0, 0);
  auto *left = new BoxFrame(10, 10), *middle = new BoxFrame(10, 10), *right = new BoxFrame(10, 4);
  auto* tall = new BoxFrame(10, 20);
  table.Resize(3, 2);
  table.SetCell(0, 0, left);
  table.SetCell(1, 0, middle, 0.5f, 1);
  table.SetCell(2, 0, right, 1, 0.5f);
  table.SetCell(0, 1, tall);
  LayOut(&table, 300, 300, 100, 200);
  // Columns 10 wide (their widest child), rows 10 and 20 high.
  EXPECT_EQ(table.GetWidth(), 30);
  EXPECT_EQ(table.GetHeight(), 30);
  EXPECT_EQ(left->GetX(), 100);
  EXPECT_EQ(middle->GetX(), 110);
  EXPECT_EQ(right->GetX(), 120);
  EXPECT_EQ(right->GetY(), 203);  // (10 - 4) / 2 down
  EXPECT_EQ(tall->GetY(), 210);
}

TEST(TableFrame, FractionsMatchingAndRemainingSizes) {
  {  // a quarter of 400
    TableFrame table(2, 1, 0, 0);
    auto* quarter = new BoxFrame(-1, 10);
    table.SetCell(0, 0, quarter, CellSize(kCellFraction, 0.25f), CellSize::Default());
    LayOut(&table, 400, 50);
    EXPECT_EQ(quarter->rec_width_, 100);
  }
  {  // matching the column the other cell made 80 wide
    TableFrame table(1, 2, 0, 0);
    auto* wide = new BoxFrame(80, 10);
    auto* match = new BoxFrame(-1, 10);
    table.SetCell(0, 1, match, CellSize(kCellMatch, 0), CellSize::Default());
    table.SetCell(0, 0, wide);
    LayOut(&table, 300, 50);
    EXPECT_EQ(match->rec_width_, 80);
  }
  {  // what the caption leaves
    RowFrame row(new BoxFrame(40, 10), CellSize::Default(), CellSize::Default(),
                 new BoxFrame(-1, 10), CellSize::Max(), CellSize::Default(), 0.5f);
    LayOut(&row, 300, 50);
    auto* rest = static_cast<BoxFrame*>(row.GetTable()->GetCellFrame(1, 0));
    EXPECT_EQ(rest->rec_width_, 260);
    EXPECT_EQ(row.GetWidth(), 300);
  }
  {  // sized with the shares, then again once the others are in
    TableFrame table(2, 1, 0, 0);
    auto* again = new BoxFrame(-1, 10);
    table.SetCell(0, 0, again, CellSize(kCellMaxAgain, 0), CellSize::Default());
    table.SetCell(1, 0, new BoxFrame(30, 10));
    LayOut(&table, 100, 50);
    EXPECT_EQ(again->rec_width_, 70);  // 100 - (100 + 30) + 100
    EXPECT_EQ(table.GetWidth(), 130);  // columns never shrink while sized
  }
}

// A child that insists on more than its offer widens its whole column; empty cells add
// nothing.
TEST(TableFrame, WideChildrenWidenTheirColumnAndEmptyCellsAddNothing) {
  TableFrame table(3, 2, 0, 0);
  auto* wide = new BoxFrame(70, 10);
  auto* below = new BoxFrame(-1, 10);
  table.SetCell(0, 0, wide);
  table.SetCell(0, 1, below, CellSize(kCellMatch, 0), CellSize::Default());
  table.SetCell(2, 0, new BoxFrame(5, 5));
  LayOut(&table, 90, 50);
  EXPECT_EQ(table.GetWidth(), 75);  // 70 + 0 (empty column) + 5
  EXPECT_EQ(below->rec_width_, 70);
  EXPECT_EQ(table.GetCellFrame(2, 0)->GetX(), 70);
}

TEST(TableFrame, SetCellDeletesThePreviousChildAndClearCellReturnsIt) {
  std::vector<std::string> deleted;
  TableFrame table(2, 2, 0, 0);
  table.SetCell(0, 0, new NamedBoxFrame("a", &deleted));
  table.SetCell(0, 0, new NamedBoxFrame("b", &deleted));
  EXPECT_EQ(deleted, std::vector<std::string>{"a"});
  std::unique_ptr<KestFrame> b(table.ClearCell(0, 0));
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_EQ(b->GetParent(), nullptr);
  EXPECT_EQ(table.GetCellFrame(0, 0), nullptr);
  EXPECT_EQ(table.ClearCell(1, 1), nullptr);
  EXPECT_EQ(table.GetNumChildren(), 0);
}

// Fills a grid with children named by their cell.
void Fill(TableFrame* table, std::vector<std::string>* deleted) {
  for (int r = 0; r < table->GetNumRows(); r++)
    for (int c = 0; c < table->GetNumColumns(); c++)
      table->SetCell(c, r, new NamedBoxFrame(std::to_string(c) + std::to_string(r), deleted));
}

// The names in the grid, row by row; "-" for an empty cell.
std::vector<std::string> Names(TableFrame* table) {
  std::vector<std::string> names;
  for (int r = 0; r < table->GetNumRows(); r++)
    for (int c = 0; c < table->GetNumColumns(); c++) {
      auto* frame = static_cast<NamedBoxFrame*>(table->GetCellFrame(c, r));
      names.push_back(frame ? frame->GetName() : "-");
    }
  return names;
}

TEST(TableFrame, ResizeKeepsTheCellsInsideBothGrids) {
  struct Case {
    int columns, rows;
    std::vector<std::string> names, deleted;
  } cases[] = {
      {2, 2, {"00", "10", "01", "11"}, {"20", "21", "02", "12", "22"}},
      {3, 1, {"00", "10", "20"}, {"01", "11", "21", "02", "12", "22"}},
      {1, 3, {"00", "01", "02"}, {"10", "20", "11", "21", "12", "22"}},
      {4, 3, {"00", "10", "20", "-", "01", "11", "21", "-", "02", "12", "22", "-"}, {}},
      {2, 4, {"00", "10", "01", "11", "02", "12", "-", "-"}, {"20", "21", "22"}},
      {0, 0, {}, {"00", "10", "20", "01", "11", "21", "02", "12", "22"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> deleted;
    TableFrame table(3, 3, 0, 0);
    Fill(&table, &deleted);
    table.Resize(c.columns, c.rows);
    EXPECT_EQ(Names(&table), c.names) << c.columns << "x" << c.rows;
    EXPECT_EQ(deleted, c.deleted) << c.columns << "x" << c.rows;
    EXPECT_EQ(table.GetNumChildren(),
              int(c.names.size()) - int(std::count(c.names.begin(), c.names.end(), "-")));
  }
}

TEST(TableFrame, InsertingAndDeletingLinesMovesTheOthers) {
  std::vector<std::string> deleted;
  TableFrame table(2, 3, 0, 0);
  Fill(&table, &deleted);
  table.DeleteRow(1);
  EXPECT_EQ(deleted, (std::vector<std::string>{"01", "11"}));
  EXPECT_EQ(Names(&table), (std::vector<std::string>{"00", "10", "02", "12"}));
  table.InsertRow(1);
  EXPECT_EQ(Names(&table), (std::vector<std::string>{"00", "10", "-", "-", "02", "12"}));
  table.InsertColumn(0);
  EXPECT_EQ(Names(&table),
            (std::vector<std::string>{"-", "00", "10", "-", "-", "-", "-", "02", "12"}));
  deleted.clear();
  table.DeleteColumn(1);
  EXPECT_EQ(deleted, (std::vector<std::string>{"00", "02"}));
  EXPECT_EQ(Names(&table), (std::vector<std::string>{"-", "10", "-", "-", "-", "12"}));
  LayOut(&table, 100, 100);
  EXPECT_EQ(table.GetCellFrame(1, 2)->GetY(), 10);  // the empty row between adds nothing
}

// New cells are empty shares like any other: a child beside two new columns is offered
// the third of a three-way split.
TEST(TableFrame, NewCellsAreDefaultShares) {
  for (int way = 0; way < 2; way++) {
    TableFrame table(1, 1, 0, 0);
    if (way == 0) {
      table.Resize(3, 1);
    } else {
      table.InsertColumn(0);
      table.InsertColumn(0);
    }
    auto* child = new BoxFrame(-1, 10);
    table.SetCell(2, 0, child);
    LayOut(&table, 100, 50);
    EXPECT_EQ(child->rec_width_, 34) << way;
  }
}

TEST(TableFrame, EmptyGridsLayOutAsNothing) {
  struct Case {
    int columns, rows;
  } cases[] = {{0, 0}, {0, 3}, {3, 0}};
  for (const Case& c : cases) {
    TableFrame table(c.columns, c.rows, 0, 0);
    LayOut(&table, 100, 50);
    EXPECT_EQ(table.GetWidth(), 0) << c.columns << "x" << c.rows;
    EXPECT_EQ(table.GetHeight(), 0) << c.columns << "x" << c.rows;
    table.Resize(1, 1);
    table.SetCell(0, 0, new BoxFrame(7, 8));
    LayOut(&table, 100, 50);
    EXPECT_EQ(table.GetWidth(), 7);
  }
}

TEST(ColAndRowFrames, AreOneLineTables) {
  ColFrame col(3, 1);
  EXPECT_EQ(col.GetNumCells(), 3);
  auto *narrow = new BoxFrame(10, 10), *wide = new BoxFrame(30, 10);
  col.SetCell(0, narrow, CellSize::Default(), CellSize::Default());
  col.SetCell(2, wide, 0.5f);
  LayOut(&col, 100, 90);
  EXPECT_EQ(col.GetWidth(), 30);
  EXPECT_EQ(col.GetHeight(), 20);  // the empty middle row adds nothing
  EXPECT_EQ(narrow->GetX(), 20);   // the column's justification: right
  EXPECT_EQ(wide->GetY(), 10);

  auto *left = new BoxFrame(-1, 10), *right = new BoxFrame(-1, 30);
  RowFrame row(left, right, 1);
  LayOut(&row, 100, 90);
  EXPECT_EQ(left->rec_width_, 50);
  EXPECT_EQ(left->rec_height_, 90);
  EXPECT_EQ(left->GetY(), 20);  // bottom-justified in the row
  EXPECT_EQ(row.GetType(), "RowFrame");
}

}  // namespace
