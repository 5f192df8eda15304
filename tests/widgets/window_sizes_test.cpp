// Layout against a real window's size (no pixels looked at): the views' sizes, the
// window-relative paddings, sizes and gaps, and pings that scroll a maximum-size frame.
#include <gtest/gtest.h>

#include <memory>

#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/KestWindow.h"
#include "Kest/SizingFrames.h"
#include "Kest/TableFrame.h"
#include "support/window.h"
#include "test_frames.h"

namespace {

// A window of the given size with the default style; frames go in at the top left.
class WindowSizes : public ::testing::Test {
 protected:
  void Open(int width, int height) {
    OpenFreshWindow(width, height);
    InitDefaultFrameStyle(nullptr);
  }
  void TearDown() override {
    window()->ClearFrames();
    ClearFrameStyle();
  }
  template <class Frame>
  Frame* Add(Frame* frame) {
    window()->AddFrame(frame, 0, 0, 0, 0, 0);
    return frame;
  }
};

TEST_F(WindowSizes, ViewsScaleWithTheWindowsSmallerSide) {
  struct Case {
    int width, height;
    int up_left, up_right, bar;
  } cases[] = {{1024, 768, 3, 4, 23}, {640, 480, 2, 3, 14}, {320, 700, 1, 2, 9}};
  for (const Case& c : cases) {
    Open(c.width, c.height);
    int l, t, r, b;
    gDefaultButtonView->OnResize(100, 30, false, &l, &t, &r, &b);
    EXPECT_EQ(l, c.up_left) << c.width << "x" << c.height;
    EXPECT_EQ(t, c.up_left);
    EXPECT_EQ(r, c.up_right);
    EXPECT_EQ(b, c.up_right);
    gDefaultButtonView->OnResize(100, 30, true, &l, &t, &r, &b);  // pressed: one pixel on
    EXPECT_EQ(l, c.up_left + 1);
    EXPECT_EQ(r, c.up_right - 1);
    EXPECT_EQ(gDefaultSliderView->GetBarThickness(50, 50, false), c.bar);
  }
}

TEST_F(WindowSizes, FractionsOfTheWindowBecomePixels) {
  Open(1024, 768);
  auto* padded_child = new BoxFrame(10, 10);
  auto* padded = Add(new ScalingPaddedFrame(padded_child, 0.02f));  // 768 x 0.02 = 15.36
  auto* rec_child = new BoxFrame(-1, -1);
  Add(new RecSizeFrame(rec_child, 0.5f, 0.25f));
  auto* wide_child = new BoxFrame(-1, -1);
  Add(new RecWidthFrame(wide_child, 0.25f, 2));
  auto* tall_child = new BoxFrame(-1, -1);
  Add(new RecHeightFrame(tall_child, 0.1f));
  auto* min_child = new BoxFrame(10, 10);
  auto* min = Add(new MinSizeFrame(min_child, 0.1f, 0.1f, 1, 0));
  auto* max = Add(new MaxSizeFrame(new BoxFrame(900, 900), 0.5f, kUnlimitedSize));
  ThinkFrames(1);

  EXPECT_EQ(padded->GetLeftPadding(), 15);
  EXPECT_EQ(padded->GetWidth(), 40);
  EXPECT_EQ(padded_child->GetX(), padded->GetX() + 15);
  EXPECT_EQ(rec_child->GetWidth(), 512);
  EXPECT_EQ(rec_child->GetHeight(), 192);
  EXPECT_EQ(wide_child->GetWidth(), 256);
  EXPECT_EQ(wide_child->GetHeight(), 128);
  EXPECT_EQ(tall_child->GetHeight(), 76);
  EXPECT_EQ(min->GetWidth(), 102);
  EXPECT_EQ(min->GetHeight(), 76);
  EXPECT_EQ(min_child->GetX(), min->GetX() + 92);
  EXPECT_EQ(max->GetWidth(), 512);
  EXPECT_EQ(max->GetHeight(), 900);
}

// Gaps between columns and rows are fractions of the window's height.
TEST_F(WindowSizes, TableGapsFollowTheWindowHeight) {
  Open(206, 300);
  auto *left = new BoxFrame(-1, 10), *right = new BoxFrame(-1, 10);
  auto* row = Add(new RowFrame(left, right, 0.5f));
  row->SetPadding(0.02f);  // 6 pixels
  ThinkFrames(1);
  EXPECT_EQ(left->rec_width_, 100);
  EXPECT_EQ(right->rec_width_, 100);
  EXPECT_EQ(right->GetX(), left->GetX() + 106);
  EXPECT_EQ(row->GetWidth(), 206);

  Open(800, 500);
  auto* col = new ColFrame(3, 0);
  col->SetPadding(0.02f);  // 10 pixels
  BoxFrame* cells[3];
  for (int i = 0; i < 3; i++) col->SetCell(i, cells[i] = new BoxFrame(20, 15), 0);
  Add(col);
  ThinkFrames(1);
  EXPECT_EQ(cells[1]->GetY(), cells[0]->GetY() + 25);
  EXPECT_EQ(cells[2]->GetY(), cells[0]->GetY() + 50);
  EXPECT_EQ(col->GetHeight(), 65);
}

// The cell that takes what is left counts the gaps once, so it fills the row; a grid of
// no columns or rows has no gaps to go negative.
TEST_F(WindowSizes, GapsCountOnceAndEmptyGridsHaveNone) {
  Open(800, 500);
  auto* rest = new BoxFrame(-1, 10);
  auto* row = new RowFrame(new BoxFrame(40, 10), CellSize::Default(), CellSize::Default(), rest,
                           CellSize::Max(), CellSize::Default(), 0.5f);
  row->SetPadding(0.02f);
  auto* sized = Add(new RecSizeFrame(row, 300 / 800.0f, 0.5f));
  TableFrame* empty[3] = {new TableFrame(0, 2, 0, 0), new TableFrame(2, 0, 0, 0),
                          new TableFrame(0, 0, 0, 0)};
  for (TableFrame* table : empty) {
    table->SetPadding(0.1f, 0.1f);
    Add(table);
  }
  ThinkFrames(1);
  ASSERT_EQ(sized->GetWidth(), 300);
  EXPECT_EQ(rest->GetWidth(), 250);
  EXPECT_EQ(row->GetWidth(), 300);
  for (TableFrame* table : empty) {
    EXPECT_EQ(table->GetWidth(), table->GetNumColumns() > 0 ? 50 : 0);
    EXPECT_EQ(table->GetHeight(), table->GetNumRows() > 0 ? 50 : 0);
  }
}

// A frame inside two nested maximum-size frames asks to be seen: the inner one
// scrolls, and the outer one sees the rectangle where the inner scroll moved it.
TEST_F(WindowSizes, PingsScrollNestedMaxSizeFrames) {
  Open(640, 480);
  auto* target = new BoxFrame(20, 20);
  auto* content = new PaddedFrame(target, 0, 400, 0, 0);  // the target 400 rows down
  auto* inner = new MaxSizeFrame(content, kUnlimitedSize, 0.5f);
  auto* outer = Add(new MaxSizeFrame(new PaddedFrame(inner, 0, 300, 0, 0), kUnlimitedSize, 0.25f));
  ThinkFrames(1);
  ASSERT_EQ(inner->GetHeight(), 240);
  ASSERT_EQ(outer->GetHeight(), 120);

  target->NewAbsolutePing(0, 0, 19, 19, false);
  ThinkFrames(1);
  EXPECT_EQ(inner->GetScrollY(), 420 - 240);        // the target's last row at the bottom
  EXPECT_EQ(outer->GetScrollY(), 300 + 240 - 120);  // and the inner view's bottom in view
  EXPECT_EQ(target->GetY(), outer->GetY() + 120 - 20);
}

}  // namespace
