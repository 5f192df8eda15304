// Tables whose cells ask for absurd sizes: the offers, sizes and positions saturate at
// the int range instead of wrapping (UBSan halts the sanitizer build on a wrap).
#include <gtest/gtest.h>

#include <climits>

#include "Kest/TableFrame.h"

namespace {

// Takes whatever it is offered.
class GreedyFrame : public KestFrame {
 public:
  void RecomputeSize(int rec_width, int rec_height) override { SetSize(rec_width, rec_height); }
  void Render() override {}
};

class FixedFrame : public KestFrame {
 public:
  void RecomputeSize(int, int) override { SetSize(10, 10); }
  void Render() override {}
};

TEST(TableSaturation, AbsurdFractionsSaturateSizesAndPositions) {
  for (float fraction : {1e30f, 3.0f, -1e30f}) {
    TableFrame table(3, 2, 0, 0);
    auto* greedy = new GreedyFrame;
    auto* after = new FixedFrame;
    auto* below = new FixedFrame;
    table.SetCell(0, 0, greedy, CellSize(kCellFraction, fraction), CellSize(kCellFraction, 1e30f));
    table.SetCell(1, 0, new FixedFrame);
    table.SetCell(2, 0, after);
    table.SetCell(0, 1, below);
    table.UpdateSize(1000000000, 1000000000);
    table.SetPosition(1000, 1000, 0, 0, INT_MAX, INT_MAX);
    EXPECT_GE(table.GetWidth(), 0) << fraction;
    EXPECT_GE(table.GetHeight(), 0) << fraction;
    EXPECT_GE(after->GetX(), 1000) << fraction;
    EXPECT_GE(below->GetY(), 1000) << fraction;
    if (fraction > 1) {
      EXPECT_EQ(table.GetWidth(), INT_MAX) << fraction;
      EXPECT_EQ(table.GetHeight(), INT_MAX) << fraction;
      EXPECT_EQ(after->GetX(), INT_MAX) << fraction;
      EXPECT_EQ(below->GetY(), INT_MAX) << fraction;
    }
  }
}

}  // namespace
