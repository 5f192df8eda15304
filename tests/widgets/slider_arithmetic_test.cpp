// Slider arithmetic without a window: line and page steps, the clamp of the position,
// and the mapping between positions and tab pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/Sliders.h"
#include "test_frames.h"

namespace {

using SliderArithmetic = DefaultStyleTest;

TEST_F(SliderArithmetic, LineAndPageSteps) {
  struct Case {
    int tab_size, line, page;
  } cases[] = {{1, 1, 1}, {5, 1, 5}, {10, 1, 9}, {100, 10, 90}, {0, 0, 0}, {768, 77, 692}};
  for (const Case& c : cases) {
    SliderFrame slider(true, c.tab_size, 100000, 5000, gDefaultSliderView);
    EXPECT_EQ(slider.GetLineStep(), c.line) << c.tab_size;
    slider.LineForward();
    EXPECT_EQ(slider.GetTabPosition(), 5000 + c.line) << c.tab_size;
    slider.PageBack();
    EXPECT_EQ(slider.GetTabPosition(), 5000 + c.line - c.page) << c.tab_size;
  }
}

// Sizes are stored as given; the position is clamped whenever one of them changes.
TEST_F(SliderArithmetic, ThePositionStaysInsideTheRange) {
  SliderFrame slider(false, 10, 100, 500, gDefaultSliderView);
  EXPECT_EQ(slider.GetTabPosition(), 500);  // not clamped until something changes
  slider.SetTabPosition(500);
  EXPECT_EQ(slider.GetTabPosition(), 90);
  slider.SetTotalSize(50);
  EXPECT_EQ(slider.GetTabPosition(), 40);
  slider.SetTabSize(45);
  EXPECT_EQ(slider.GetTabPosition(), 5);
  slider.SetTabPosition(-3);
  EXPECT_EQ(slider.GetTabPosition(), 0);
  slider.SetTabSize(60);  // a tab larger than the range sits before its start
  EXPECT_EQ(slider.GetTabPosition(), -10);
  slider.LineBack();
  EXPECT_EQ(slider.GetTabPosition(), -10);
}

// The last position whose pixel offset does not pass the pixel, stepping up from an
// estimate one position at a time.
int64_t SteppedPixelToPosition(const DummySliderFrame& dummy, int pixel) {
  int64_t room = dummy.GetTrackLength() - dummy.GetTabLength();
  int64_t range = int64_t(dummy.GetTotalSize()) - dummy.GetTabSize();
  if (room <= 0) return 0;
  auto to_pixel = [&](int64_t position) {
    return dummy.GetTabSize() >= dummy.GetTotalSize() ? 0 : position * room / range;
  };
  int64_t v = range * pixel / room - 1;
  while (to_pixel(v + 1) <= pixel) v++;
  return v;
}

TEST_F(SliderArithmetic, PixelsMapToTheLastPositionThatDoesNotPassThem) {
  for (int length : {60, 200, 333})
    for (int total : {10, 37, 100, 1000, 12345})
      for (int tab : {1, 5, 9, 50}) {
        if (tab >= total) continue;
        SliderFrame slider(true, tab, total, 0, gDefaultSliderView);
        LayOut(&slider, 30, length);
        const DummySliderFrame& dummy = *slider.GetDummyFrame();
        ASSERT_LT(dummy.GetTabLength(), dummy.GetTrackLength());
        for (int pixel = -30; pixel < dummy.GetTrackLength() + 30; pixel++) {
          int position = dummy.PixelToPosition(pixel);
          ASSERT_EQ(position, SteppedPixelToPosition(dummy, pixel))
              << length << " " << total << " " << tab << " " << pixel;
          if (pixel >= 0) {
            ASSERT_LE(dummy.PositionToPixel(position), pixel);
          }
        }
      }
  // Millions of positions a pixel: the products need 64 bits.
  SliderFrame slider(true, 1000, 2000000000, 0, gDefaultSliderView);
  LayOut(&slider, 30, 333);
  const DummySliderFrame& dummy = *slider.GetDummyFrame();
  int room = dummy.GetTrackLength() - dummy.GetTabLength();
  for (int pixel : {-1, 0, 1, 100, room - 1, room}) {
    EXPECT_EQ(dummy.PixelToPosition(pixel), SteppedPixelToPosition(dummy, pixel)) << pixel;
    EXPECT_LE(dummy.PositionToPixel(dummy.PixelToPosition(pixel)), std::max(pixel, 0)) << pixel;
  }
}

// A track no longer than the tab has one place for the tab: position 0 for every
// pixel, and the tab over the whole track.
TEST_F(SliderArithmetic, ATabFillingTheTrackHasOnePlace) {
  SliderFrame slider(true, 200, 100, 0, gDefaultSliderView);
  LayOut(&slider, 30, 100);
  DummySliderFrame* dummy = slider.GetDummyFrame();
  EXPECT_EQ(dummy->GetTabLength(), dummy->GetTrackLength());
  for (int pixel : {-5, 0, 10, 1000}) EXPECT_EQ(dummy->PixelToPosition(pixel), 0);
  EXPECT_EQ(dummy->PositionToPixel(-100), 0);

  SliderFrame empty(true, -5, 0, 0, gDefaultSliderView);  // nothing to divide by
  LayOut(&empty, 30, 100);
  EXPECT_EQ(empty.GetDummyFrame()->GetTabLength(), empty.GetDummyFrame()->GetTrackLength());
}

// A bar as thick as the test says.
class ThicknessView : public DefaultSliderView {
 public:
  ThicknessView() : DefaultSliderView(gDefaultArrowView, gDefaultButtonView) {}
  int GetBarThickness(int, int, bool) const override { return thickness_; }
  int thickness_ = 20;
};

// The tab spans the bar's breadth after every layout, also when the track's length
// stays the same (here 0: the arrows take the whole room).
TEST_F(SliderArithmetic, TheTabSpansTheBarAfterEveryLayout) {
  auto* view = new ThicknessView;  // ClearFrameStyle deletes it
  SliderFrame slider(true, 10, 100, 0, view);
  for (int thickness : {20, 30}) {
    view->thickness_ = thickness;
    slider.GetDummyFrame()->DirtySize();
    LayOut(&slider, 50, 20);
    ASSERT_EQ(slider.GetDummyFrame()->GetTrackLength(), 0);
    int x1, y1, x2, y2;
    slider.GetDummyFrame()->GetTabCoords(&x1, &y1, &x2, &y2);
    EXPECT_EQ(slider.GetWidth(), thickness);
    EXPECT_EQ(x2, thickness - 1);
  }
}

}  // namespace
