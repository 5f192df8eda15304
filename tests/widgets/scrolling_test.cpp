// Scrolling frames in a 1024 x 768 window (bars 23 pixels thick): bars that come and go
// with the content, the wheel and the page keys while in focus, and the focus moved
// onto a button out of view, which scrolls it into view.
#include "support/widget_test.h"

#include <algorithm>

#include "Kest/Buttons.h"
#include "Kest/FrameViews.h"
#include "Kest/KestWindow.h"
#include "Kest/ScrollingFrames.h"
#include "Kest/Sliders.h"
#include "test_frames.h"

#include <X11/keysym.h>

namespace {

const Color kFocusOutline(0, 0, 1, 1);

// Its children one below the other, each at its own size, from the top-left corner.
class StackFrame : public MultiParentFrame {
 public:
  void RecomputeSize(int rec_width, int rec_height) override {
    int width = 0, height = 0;
    for (ChildIterator it = ChildrenBegin(); it != ChildrenEnd(); ++it) {
      (*it)->UpdateSize(rec_width, rec_height);
      width = std::max(width, (*it)->GetWidth());
      height += (*it)->GetHeight();
    }
    SetSize(width, height);
  }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override {
    KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
    for (ChildIterator it = ChildrenBegin(); it != ChildrenEnd(); ++it) {
      (*it)->SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
      y += (*it)->GetHeight();
    }
  }
};

using ScrollingLayout = WidgetTest;

TEST_F(ScrollingLayout, BarsAppearOnlyWhereTheContentDoesNotFit) {
  struct Case {
    int content_width, content_height, rec_width, rec_height;
    bool has_horz, has_vert;
    int view_width, view_height, width, height;
  } cases[] = {
      {200, 100, 300, 300, false, false, 200, 100, 200, 100},
      {400, 100, 300, 300, true, false, 300, 100, 300, 123},
      {100, 400, 300, 300, false, true, 100, 300, 123, 300},
      {400, 295, 300, 300, true, true, 277, 277, 300, 300},  // the horizontal bar needs both
      {290, 400, 300, 300, true, true, 277, 277, 300, 300},  // and the vertical one
      {290, 290, 300, 300, false, false, 290, 290, 290, 290},
      {400, 400, 15, 15, true, true, 0, 0, 23, 23},  // smaller than its bars
      {0, 400, 15, 15, false, true, 0, 15, 23, 15},
  };
  for (const Case& c : cases) {
    std::string label =
        Format("%dx%d in %dx%d", c.content_width, c.content_height, c.rec_width, c.rec_height);
    UnfocusableScrollingFrame frame(new BoxFrame(c.content_width, c.content_height),
                                    gDefaultSliderView);
    LayOut(&frame, c.rec_width, c.rec_height, 10, 20);
    SliderFrame *horz = frame.GetHorzSlider(), *vert = frame.GetVertSlider();
    EXPECT_EQ(horz != nullptr, c.has_horz) << label;
    EXPECT_EQ(vert != nullptr, c.has_vert) << label;
    EXPECT_EQ(frame.GetNumChildren(), 1 + c.has_horz + c.has_vert) << label;
    EXPECT_EQ(frame.GetViewWidth(), c.view_width) << label;
    EXPECT_EQ(frame.GetViewHeight(), c.view_height) << label;
    EXPECT_EQ(frame.GetWidth(), c.width) << label;
    EXPECT_EQ(frame.GetHeight(), c.height) << label;
    if (horz) {
      EXPECT_EQ(horz->GetTabSize(), c.view_width) << label;
      EXPECT_EQ(horz->GetTotalSize(), c.content_width) << label;
      EXPECT_EQ(horz->GetY(), 20 + c.view_height) << label;
      if (vert) {
        EXPECT_EQ(horz->GetWidth(), std::max(c.view_width, 1)) << label;
      }
    }
    if (vert) {
      EXPECT_EQ(vert->GetTabSize(), c.view_height) << label;
      EXPECT_EQ(vert->GetTotalSize(), c.content_height) << label;
      EXPECT_EQ(vert->GetX(), 10 + c.view_width) << label;
    }
  }
}

// A view smaller than the bars is empty, not negative: lines and pages never scroll
// backwards.
TEST_F(ScrollingLayout, ARoomSmallerThanTheBarsNeverScrollsBackwards) {
  UnfocusableScrollingFrame frame(new BoxFrame(400, 400), gDefaultSliderView);
  LayOut(&frame, 15, 15);
  frame.ScrollTo(0, 100, 0, 100, false);
  ASSERT_EQ(frame.GetScrollY(), 100);
  for (auto step : {&UnfocusableScrollingFrame::PageDown, &UnfocusableScrollingFrame::ScrollDown,
                    &UnfocusableScrollingFrame::PageRight}) {
    (frame.*step)();
    EXPECT_GE(frame.GetScrollY(), 100);
    EXPECT_GE(frame.GetScrollX(), 0);
  }
}

TEST_F(ScrollingLayout, ABarGoesWhenTheContentFitsAgain) {
  auto* content = new BoxFrame(400, 100);
  UnfocusableScrollingFrame frame(content, gDefaultSliderView);
  LayOut(&frame, 300, 300, 10, 20);
  frame.ScrollTo(350, 0, 399, 0, false);
  EXPECT_EQ(frame.GetScrollX(), 100);
  EXPECT_EQ(content->GetX(), 10 - 100);
  frame.ScrollLeft();
  frame.ScrollUp();  // no vertical bar: nothing
  EXPECT_EQ(frame.GetScrollX(), 70);

  content->Resize(200, 100);
  LayOut(&frame, 300, 300, 10, 20);
  EXPECT_EQ(frame.GetHorzSlider(), nullptr);
  EXPECT_EQ(frame.GetNumChildren(), 1);
  EXPECT_EQ(content->GetX(), 10);
}

// Fractions of the content, carried out when the content's size is known.
TEST_F(ScrollingLayout, RelativeRequestsWaitForThePositioning) {
  UnfocusableScrollingFrame frame(new BoxFrame(100, 1000), gDefaultSliderView);
  frame.ScrollToRelative(0, 0.5f, 0, 0.6f, false);
  frame.ScrollToRelative(0, 0.2f, 0, 0.2f, true);
  LayOut(&frame, 300, 300);
  EXPECT_EQ(frame.GetScrollY(), 50);  // centred on row 200, after showing 500..600
}

class ScrollingInput : public WidgetTest {
 protected:
  // A scrolling frame over the whole window around content 600 x 2000: one vertical
  // bar, a view 768 high, lines of 77 and pages of 692 pixels.
  ScrollingFrame* AddScrolling(KestFrame* content = nullptr) {
    auto* frame =
        new ScrollingFrame(content ? content : new BoxFrame(600, 2000), gDefaultSliderView);
    Add(frame, 0, 0);
    ThinkAfterInput(1);
    return frame;
  }
  static int ScrollY(ScrollingFrame* frame) { return frame->GetUnfocusableFrame()->GetScrollY(); }
  // A wheel notch (button 4 up, 5 down), then frames until the wheel key, down for 150
  // ms after it, is up again: the next notch is a press of its own.
  static void TurnWheel(int button) {
    PressButton(button);
    ReleaseButton(button);
    ThinkAfterInput(1);
    EXPECT_TRUE(ThinkUntil([] { return input()->GetKeysDownThisFrame().empty(); }));
  }
};

// The page keys act only while the frame is in focus; the wheel, which presses its
// arrows, brings the focus to it as any hot key does, and scrolls by lines.
TEST_F(ScrollingInput, TheWheelAndPageKeysScrollWhileInFocus) {
  auto* other = new ButtonWidget("Other", gDefaultTextStyle, gDefaultButtonView);
  Add(other, 1, 0.5f);
  ScrollingFrame* frame = AddScrolling();
  ASSERT_EQ(window()->GetFocusFrame(), other);
  KestFrame* content = frame->GetUnfocusableFrame()->GetContent();

  TypeKey(XK_Next);
  EXPECT_EQ(ScrollY(frame), 0);
  EXPECT_EQ(window()->GetFocusFrame(), other);

  MovePointerToAndWait(300, 300);
  ThinkAfterInput(1);
  TurnWheel(5);  // down
  EXPECT_EQ(window()->GetFocusFrame(), frame);
  EXPECT_EQ(ScrollY(frame), 77);
  EXPECT_EQ(content->GetY(), -77);
  TurnWheel(5);
  EXPECT_EQ(ScrollY(frame), 154);
  TurnWheel(4);  // up
  EXPECT_EQ(ScrollY(frame), 77);

  struct Case {
    unsigned long key;
    int scroll;
  } cases[] = {{XK_Next, 769}, {XK_Next, 1232}, {XK_Prior, 540}, {XK_Down, 617},
               {XK_Up, 540},   {XK_Prior, 0},   {XK_Prior, 0}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    TypeKey(cases[i].key);
    ThinkAfterInput(1);  // the arrows step in the next frame's think
    EXPECT_EQ(ScrollY(frame), cases[i].scroll) << "key " << i;
    EXPECT_EQ(content->GetY(), -cases[i].scroll) << "key " << i;
  }
}

// Tab moves the focus onto a button below the view: the focus ping scrolls until the
// button's last row is the view's last row, and the button is drawn there with its
// focus outline. Shift+Tab scrolls back to the top one.
TEST_F(ScrollingInput, TabOntoAButtonOutOfViewScrollsItIntoView) {
  auto* top = new ButtonWidget("Top", gDefaultTextStyle, gDefaultButtonView);
  auto* bottom = new ButtonWidget("Bottom", gDefaultTextStyle, gDefaultButtonView);
  auto* column = new StackFrame;
  column->AddChild(top);
  column->AddChild(new BoxFrame(10, 1500));
  column->AddChild(bottom);
  ScrollingFrame* frame = AddScrolling(column);
  ASSERT_EQ(window()->GetFocusFrame(), top);
  ASSERT_GT(bottom->GetY(), 767);

  TypeKey(XK_Tab);
  EXPECT_EQ(window()->GetFocusFrame(), bottom);
  EXPECT_EQ(bottom->GetY2(), 767);
  EXPECT_EQ(ScrollY(frame), column->GetHeight() - 768);
  EXPECT_TRUE(IsColor(probe_->Pixel(bottom->GetX(), MidY(bottom)), kFocusOutline));
  EXPECT_TRUE(IsColor(probe_->Pixel(bottom->GetX2(), bottom->GetY2()), kFocusOutline));

  PressKey(XK_Shift_L);
  TypeKey(XK_Tab);
  ReleaseKey(XK_Shift_L);
  ThinkAfterInput(1);
  EXPECT_EQ(window()->GetFocusFrame(), top);
  EXPECT_EQ(ScrollY(frame), 0);
  EXPECT_EQ(top->GetY(), 0);
  EXPECT_TRUE(IsColor(probe_->Pixel(top->GetX(), MidY(top)), kFocusOutline));
}

}  // namespace
