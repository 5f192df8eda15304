// Padded and sizing frames and the scroll-position rules, laid out without a window: a
// detached tree sees a window of 0 x 0, so only pixel paddings and the size sentinels
// give sizes here (the window-relative ones are in the window tests).
#include <gtest/gtest.h>

#include <memory>

#include "Kest/SizingFrames.h"
#include "test_frames.h"

namespace {

TEST(PaddedFrame, PadsTheChildOnEverySide) {
  auto* child = new BoxFrame(10, 10);
  PaddedFrame padded(child, 3);
  LayOut(&padded, 100, 50, 20, 30);
  EXPECT_EQ(child->rec_width_, 94);
  EXPECT_EQ(child->rec_height_, 44);
  EXPECT_EQ(padded.GetWidth(), 16);
  EXPECT_EQ(padded.GetHeight(), 16);
  EXPECT_EQ(child->GetX(), 23);
  EXPECT_EQ(child->GetY(), 33);

  PaddedFrame empty(nullptr, 3);  // no child: the recommended size
  LayOut(&empty, 100, 50);
  EXPECT_EQ(empty.GetWidth(), 100);
  EXPECT_EQ(empty.GetHeight(), 50);
}

// Moving padding from one side to the other needs no new size, only a new position.
TEST(PaddedFrame, SetPaddingDirtiesOnlyWhenASumChanges) {
  auto* child = new BoxFrame(10, 10);
  PaddedFrame padded(child, 3, 0, 3, 0);
  LayOut(&padded, 100, 50);
  EXPECT_EQ(child->GetX(), 3);

  padded.SetPadding(5, 0, 1, 0);
  EXPECT_NE(padded.GetOldRecWidth(), -1);
  LayOut(&padded, 100, 50);
  EXPECT_EQ(child->GetX(), 5);
  EXPECT_EQ(padded.GetWidth(), 16);

  padded.SetPadding(5, 1, 1, 0);
  EXPECT_EQ(padded.GetOldRecWidth(), -1);
  LayOut(&padded, 100, 50);
  EXPECT_EQ(padded.GetHeight(), 11);
  EXPECT_EQ(padded.GetLeftPadding(), 5);
  EXPECT_EQ(padded.GetRightPadding(), 1);
}

TEST(MinSizeFrame, GrowsToTheMinimumAndJustifiesTheChild) {
  struct Case {
    int child_width;
    float justify;
    int width, child_x;
  } cases[] = {{40, 0.5f, 100, 30}, {40, 0, 100, 0}, {40, 1, 100, 60}, {140, 0.5f, 140, 0}};
  for (const Case& c : cases) {
    auto* child = new BoxFrame(c.child_width, 10);
    MinWidthFrame frame(child, kRecommendedSize, c.justify);
    LayOut(&frame, 100, 50, 7, 0);
    EXPECT_EQ(frame.GetWidth(), c.width) << c.child_width << " " << c.justify;
    EXPECT_EQ(frame.GetHeight(), 10);
    EXPECT_EQ(child->GetX(), 7 + c.child_x) << c.child_width << " " << c.justify;
  }

  auto* child = new BoxFrame(40, 10);
  MinSizeFrame both(child, kRecommendedSize, kRecommendedSize, 0.5f, 1);
  LayOut(&both, 100, 50);
  EXPECT_EQ(both.GetWidth(), 100);
  EXPECT_EQ(both.GetHeight(), 50);
  EXPECT_EQ(child->GetX(), 30);
  EXPECT_EQ(child->GetY(), 40);
}

// The sentinels are floats: a double literal that a caller passes converts to the same
// float, while a near value is a fraction (of a window of 0 here).
TEST(MaxSizeFrame, SentinelsMeanTheRecommendedSizeOrNoLimit) {
  struct Case {
    float max_width, max_height;
    int width, height;
  } cases[] = {{kUnlimitedSize, kUnlimitedSize, 300, 200},
               {float(-1e10), float(-1e20), 300, 50},
               {kRecommendedSize, kUnlimitedSize, 100, 200},
               {-1e19f, kUnlimitedSize, 0, 200},
               {0.5f, 0.5f, 0, 0}};
  for (const Case& c : cases) {
    MaxSizeFrame frame(new BoxFrame(300, 200), c.max_width, c.max_height);
    LayOut(&frame, 100, 50);
    EXPECT_EQ(frame.GetWidth(), c.width) << c.max_width << " " << c.max_height;
    EXPECT_EQ(frame.GetHeight(), c.height) << c.max_width << " " << c.max_height;
    EXPECT_EQ(frame.GetContent()->GetWidth(), 300);
  }
}

// A view 100 high over content 300 high.
class MaxSizeScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = new BoxFrame(50, 300);
    frame_.reset(new MaxSizeFrame(content_, kUnlimitedSize, kRecommendedSize));
    LayOut(frame_.get(), 50, 100, 10, 20);
  }
  BoxFrame* content_;
  std::unique_ptr<MaxSizeFrame> frame_;
};

TEST_F(MaxSizeScroll, ScrollToShowsTheRowsByTheLeastMoveOrCentred) {
  ASSERT_EQ(frame_->GetHeight(), 100);
  frame_->ScrollTo(0, 150, 0, 159, false);
  EXPECT_EQ(frame_->GetScrollY(), 60);
  EXPECT_EQ(content_->GetY(), 20 - 60);
  frame_->ScrollTo(0, 10, 0, 19, false);
  EXPECT_EQ(frame_->GetScrollY(), 10);
  frame_->ScrollTo(0, 150, 0, 159, true);
  EXPECT_EQ(frame_->GetScrollY(), 104);
  EXPECT_EQ(frame_->GetScrollX(), 0);

  // The content is clipped to the view, whatever its own size.
  ClippedFrame* clipped = frame_->GetClippedFrame();
  EXPECT_EQ(clipped->GetClipY1(), 20);
  EXPECT_EQ(clipped->GetClipY2(), 119);
}

// Centring near an end would show space beyond the content: the position stays inside.
TEST_F(MaxSizeScroll, CentredTargetsNearTheEndsStayInsideTheContent) {
  frame_->ScrollTo(0, 0, 0, 9, true);
  EXPECT_EQ(frame_->GetScrollY(), 0);
  frame_->ScrollTo(0, 290, 0, 299, true);
  EXPECT_EQ(frame_->GetScrollY(), 200);
}

TEST_F(MaxSizeScroll, ShrunkContentIsScrolledBackIntoView) {
  frame_->ScrollTo(0, 290, 0, 299, false);
  ASSERT_EQ(frame_->GetScrollY(), 200);
  struct Case {
    int content_height, scroll;
  } cases[] = {{250, 150}, {120, 20}, {80, 0}, {300, 0}};
  for (const Case& c : cases) {
    content_->Resize(50, c.content_height);
    LayOut(frame_.get(), 50, 100, 10, 20);
    EXPECT_EQ(frame_->GetScrollY(), c.scroll) << c.content_height;
    EXPECT_EQ(content_->GetY(), 20 - c.scroll) << c.content_height;
  }
}

TEST_F(MaxSizeScroll, RelativeRequestsWaitForThePositioning) {
  MaxSizeFrame fresh(new BoxFrame(50, 300), kUnlimitedSize, kRecommendedSize);
  fresh.ScrollToRelative(0, 0.5f, 0, 0.53f, false);  // rows 150..159
  fresh.UpdateSize(50, 100);
  EXPECT_EQ(fresh.GetScrollY(), 0);
  fresh.SetPosition(0, 0, -1000, -1000, 1000, 1000);
  EXPECT_EQ(fresh.GetScrollY(), 60);
  fresh.SetPosition(0, 0, -1000, -1000, 1000, 1000);  // carried out once
  EXPECT_EQ(fresh.GetScrollY(), 60);
}

// A view that grows keeps the ratio of what was hidden before and after it.
TEST_F(MaxSizeScroll, AGrowingViewRescalesThePosition) {
  frame_->ScrollTo(0, 100, 0, 199, false);
  ASSERT_EQ(frame_->GetScrollY(), 100);
  LayOut(frame_.get(), 50, 150, 10, 20);
  EXPECT_EQ(frame_->GetScrollY(), 75);
}

// An exact width is at once a minimum and a maximum.
TEST(ExactWidthFrame, TakesTheWidthWhateverTheChild) {
  struct Case {
    int child_width, child_x;
  } cases[] = {{40, 30}, {100, 0}, {160, 0}};
  for (const Case& c : cases) {
    auto* child = new BoxFrame(c.child_width, 10);
    ExactWidthFrame frame(child, kRecommendedSize, 0.5f);
    LayOut(&frame, 100, 50, 5, 0);
    EXPECT_EQ(frame.GetWidth(), 100) << c.child_width;
    EXPECT_EQ(frame.GetHeight(), 10) << c.child_width;
    EXPECT_EQ(child->GetX(), 5 + c.child_x) << c.child_width;
  }
  auto* tall = new BoxFrame(10, 80);
  ExactHeightFrame frame(tall, kRecommendedSize, 1);
  LayOut(&frame, 100, 50);
  EXPECT_EQ(frame.GetHeight(), 50);
  frame.ScrollTo(70, 79, false);
  EXPECT_EQ(tall->GetY(), -30);
}

// A detached tree (no window) lays out as in a window of 0 x 0 rather than reading a
// window that is not there.
TEST(SizingFrames, ADetachedTreeLaysOutWithoutAWindow) {
  auto* leaf = new BoxFrame(-1, -1);
  ScalingPaddedFrame tree(
      new RecSizeFrame(
          new MinSizeFrame(new RecWidthFrame(new RecHeightFrame(leaf, 0.5f, 2), 0.5f, 1.5f), 0.3f,
                           0.3f, 0.5f, 0.5f),
          0.5f, 0.5f),
      0.1f);
  LayOut(&tree, 200, 100);
  EXPECT_EQ(tree.GetLeftPadding(), 0);
  EXPECT_EQ(leaf->rec_width_, 1);  // offered 0 x 0, which the size protocol raises to 1
  EXPECT_EQ(leaf->rec_height_, 1);
  EXPECT_EQ(tree.GetWidth(), 1);
}

TEST(ScrollPosition, ComputeShowsTheTarget) {
  struct Case {
    int pos, visible, content, lo, hi;
    bool center;
    int result;
  } cases[] = {
      {0, 100, 300, 150, 159, false, 60},   // below the view: its last row at the bottom
      {0, 100, 300, 150, 159, true, 104},   // centred, truncated
      {120, 100, 300, 50, 59, false, 50},   // above the view: its first row at the top
      {30, 100, 300, 50, 59, false, 30},    // already in view
      {50, 100, 300, 0, 299, false, 50},    // taller than the view, which it fills
      {250, 100, 300, 0, 199, false, 100},  // taller, view beyond its end
      {10, 100, 300, 20, 200, false, 20},   // taller, view before its start
      {40, 100, 100, 150, 159, false, 0},   // content fits
      {40, 100, 60, 0, 9, true, 0},         // content fits, even centred
      {0, 100, 300, 0, 9, true, -45},       // not clamped here
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeScrollPosition(c.pos, c.visible, c.content, c.lo, c.hi, c.center), c.result)
        << c.pos << " " << c.visible << " " << c.content << " " << c.lo << ".." << c.hi;
}

TEST(ScrollPosition, RescaleKeepsTheHiddenRatio) {
  struct Case {
    int pos, old_visible, old_content, new_visible, new_content, result;
  } cases[] = {
      {100, 100, 300, 150, 300, 75},   // 100 hidden before and after
      {100, 100, 300, 100, 200, 100},  // same view: unchanged, even past the content
      {0, 100, 300, 150, 300, 0},
      {200, 100, 300, 150, 600, 450},  // all hidden part before the view
      {30, 300, 200, 100, 400, 0},     // everything was in view
      {50, 100, 300, 100, 300, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        RescaleScrollPosition(c.pos, c.old_visible, c.old_content, c.new_visible, c.new_content),
        c.result)
        << c.pos << " " << c.old_visible << "/" << c.old_content << " -> " << c.new_visible << "/"
        << c.new_content;
}

}  // namespace
