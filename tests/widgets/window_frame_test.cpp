// Window frames without a window: what they ask of their view and how they lay out the
// title and the content (text measures at the smallest size, there being no window).
#include <gtest/gtest.h>

#include <vector>

#include "Kest/Font.h"
#include "Kest/FrameViews.h"
#include "Kest/InputStream.h"
#include "Kest/KestFrameWidgets.h"
#include "Kest/SizingFrames.h"
#include "Kest/WindowFrame.h"
#include "support/fonts.h"
#include "test_frames.h"

namespace {

// Distinct paddings per side, a red title, and what the frame asked and drew.
class RecordingWindowView : public WindowView {
 public:
  RecordingWindowView() : title_style_(kRed, 0.025f, TestFont(), 0) {}
  const GuiTextStyle& GetTitleStyle() const override { return title_style_; }
  void OnResize(int rec_width, int rec_height, bool has_title, int* title_left, int* title_top,
                int* title_right, int* title_bottom, int* content_left, int* content_top,
                int* content_right, int* content_bottom) const override {
    asked_with_title_.push_back(has_title);
    *title_left = 1, *title_top = 2, *title_right = 3, *title_bottom = 4;
    *content_left = 5, *content_top = 6, *content_right = 7, *content_bottom = 8;
  }
  void Render(int x1, int y1, int x2, int y2, KestFrame* title, KestFrame* inner) const override {
    rendered_ = {x1, y1, x2, y2};
    rendered_title_ = title;
    rendered_inner_ = inner;
  }

  GuiTextStyle title_style_;
  mutable std::vector<bool> asked_with_title_;
  mutable std::vector<int> rendered_;
  mutable KestFrame *rendered_title_ = nullptr, *rendered_inner_ = nullptr;
};

TEST(WindowFrame, WithoutATitleOnlyTheContentIsPadded) {
  ASSERT_NE(TestFont(), nullptr);
  RecordingWindowView view;
  auto* content = new BoxFrame(50, 20);
  WindowFrame frame(content, &view);
  LayOut(&frame, 300, 200, 10, 20);
  EXPECT_EQ(view.asked_with_title_, std::vector<bool>{false});
  EXPECT_EQ(frame.GetTitleFrame(), nullptr);
  EXPECT_EQ(frame.GetChild(), frame.GetContentFrame());
  EXPECT_EQ(frame.GetWidth(), 50 + 12);
  EXPECT_EQ(frame.GetHeight(), 20 + 14);
  EXPECT_EQ(content->GetX(), 15);
  EXPECT_EQ(content->GetY(), 26);

  frame.Render();
  EXPECT_EQ(view.rendered_, (std::vector<int>{10, 20, 71, 53}));
  EXPECT_EQ(view.rendered_title_, nullptr);
  EXPECT_EQ(view.rendered_inner_, frame.GetContentFrame());
}

// The title row comes first and the content takes the height it leaves; the title
// text is in the view's title style, not the default text style.
TEST(WindowFrame, ATitleSitsAboveTheContent) {
  RecordingWindowView view;
  auto* content = new BoxFrame(-1, -1);
  WindowFrame frame(content, "Title", &view);
  LayOut(&frame, 300, 200, 10, 20);
  EXPECT_EQ(view.asked_with_title_, std::vector<bool>{true});

  PaddedFrame* title = frame.GetTitleFrame();
  ASSERT_NE(title, nullptr);
  auto* text = static_cast<TextFrame*>(title->GetChild());
  EXPECT_EQ(text->GetText(), "Title");
  EXPECT_FLOAT_EQ(text->GetStyle().color.r, 1);
  EXPECT_FLOAT_EQ(text->GetStyle().color.g, 0);
  EXPECT_EQ(title->GetLeftPadding() + title->GetTopPadding(), 1 + 2);
  EXPECT_EQ(title->GetHeight(), text->GetHeight() + 6);
  EXPECT_EQ(text->GetX(), 11);
  EXPECT_EQ(text->GetY(), 22);

  EXPECT_EQ(frame.GetWidth(), 300);
  EXPECT_EQ(frame.GetHeight(), 200);
  EXPECT_EQ(content->GetY(), 20 + title->GetHeight() + 6);
  EXPECT_EQ(content->GetHeight(), 200 - title->GetHeight() - 14);
  EXPECT_EQ(content->GetWidth(), 300 - 12);

  frame.Render();
  EXPECT_EQ(view.rendered_title_, title);
  EXPECT_EQ(view.rendered_inner_, frame.GetContentFrame());
}

}  // namespace
