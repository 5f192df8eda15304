// Views and the default frame style without a window: the registries, what
// InitDefaultFrameStyle makes and ClearFrameStyle deletes, and the looks' sizes before
// start-up (no window, so no window size).
#include <gtest/gtest.h>

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/InputStream.h"
#include "Kest/SizingFrames.h"
#include "support/fonts.h"

namespace {

struct RegistryCounts {
  int input_box, text_prompt, window, button, arrow, slider, menu, dialog;
};

RegistryCounts Counts() {
  return {gInputBoxViews.GetCount(), gTextPromptViews.GetCount(), gWindowViews.GetCount(),
          gButtonViews.GetCount(),   gArrowViews.GetCount(),      gSliderViews.GetCount(),
          gMenuViews.GetCount(),     gDialogViews.GetCount()};
}

void ExpectCounts(const RegistryCounts& c, int each, int text_prompts) {
  EXPECT_EQ(c.input_box, each);
  EXPECT_EQ(c.text_prompt, text_prompts);
  EXPECT_EQ(c.window, each);
  EXPECT_EQ(c.button, each);
  EXPECT_EQ(c.arrow, each);
  EXPECT_EQ(c.slider, each);
  EXPECT_EQ(c.menu, each);
  EXPECT_EQ(c.dialog, each);
}

bool AllDefaultsNull() {
  return !gDefaultInputBoxView && !gDefaultTextPromptView && !gDefaultArrowView &&
         !gDefaultButtonView && !gDefaultSliderView && !gDefaultWindowView && !gDefaultMenuView &&
         !gDefaultDialogView;
}

class FrameStyle : public ::testing::Test {
 protected:
  void TearDown() override { ClearFrameStyle(); }
};

TEST_F(FrameStyle, InitMakesOneViewOfEachKindAndTwoPromptViews) {
  InitDefaultFrameStyle(nullptr);
  ExpectCounts(Counts(), 1, 2);
  EXPECT_EQ(gTextPromptViews.GetViews()[0], gDefaultTextPromptView);

  // The dialog and slider views are wired to the other defaults; the menu's prompt view
  // is its own, with the lighter selection.
  EXPECT_EQ(gDefaultSliderView->GetArrowView(), gDefaultArrowView);
  EXPECT_EQ(gDefaultSliderView->GetButtonView(), gDefaultButtonView);
  EXPECT_EQ(gDefaultDialogView->GetInputBoxView(), gDefaultInputBoxView);
  EXPECT_EQ(gDefaultDialogView->GetTextPromptView(), gDefaultTextPromptView);
  EXPECT_EQ(gDefaultDialogView->GetWindowView(), gDefaultWindowView);
  EXPECT_EQ(gDefaultDialogView->GetButtonView(), gDefaultButtonView);
  EXPECT_EQ(gDefaultDialogView->GetSliderView(), gDefaultSliderView);
  const TextPromptView* menu_prompts = gDefaultMenuView->GetTextPromptView();
  EXPECT_EQ(menu_prompts, gTextPromptViews.GetViews()[1]);
  EXPECT_NE(menu_prompts, gDefaultTextPromptView);
  EXPECT_FLOAT_EQ(menu_prompts->GetTextStyle().color.b, 0.5f);

  // Init again replaces every view rather than adding to them.
  InitDefaultFrameStyle(nullptr);
  ExpectCounts(Counts(), 1, 2);
}

TEST_F(FrameStyle, InitGivesEveryStyleTheFont) {
  Font* font = TestFont();
  ASSERT_NE(font, nullptr);
  InitDefaultFrameStyle(font);
  EXPECT_EQ(gDefaultTextStyle.font, font);
  EXPECT_FLOAT_EQ(gDefaultTextStyle.size, 0.025f);
  const GuiTextStyle* styles[] = {&gDefaultTextPromptView->GetTextStyle(),
                                  &gDefaultWindowView->GetTitleStyle(),
                                  &gDefaultMenuView->GetTextStyle(),
                                  &gDefaultMenuView->GetTextPromptView()->GetTextStyle(),
                                  &gDefaultDialogView->GetTextStyle(),
                                  &gDefaultDialogView->GetButtonTextStyle()};
  for (const GuiTextStyle* style : styles) {
    EXPECT_EQ(style->font, font);
    EXPECT_FLOAT_EQ(style->size, 0.025f);
    EXPECT_EQ(style->flags, 0);
  }
  InitDefaultFrameStyle(nullptr);
  EXPECT_EQ(gDefaultTextStyle.font, nullptr);
  EXPECT_EQ(gDefaultWindowView->GetTitleStyle().font, nullptr);
}

TEST_F(FrameStyle, ClearDeletesEveryViewAndNullsTheDefaults) {
  InitDefaultFrameStyle(nullptr);
  new DefaultArrowView;  // a caller's own view belongs to the style too
  new DefaultTextPromptView(nullptr);
  EXPECT_EQ(gArrowViews.GetCount(), 2);
  EXPECT_EQ(gTextPromptViews.GetCount(), 3);
  ClearFrameStyle();
  ExpectCounts(Counts(), 0, 0);
  EXPECT_TRUE(AllDefaultsNull());
  ClearFrameStyle();  // nothing left to delete twice
  ExpectCounts(Counts(), 0, 0);
}

// A view deleted by its maker leaves its registry, so the next ClearFrameStyle cannot
// free it again (the sanitizer build would catch a second delete).
TEST_F(FrameStyle, AViewDeletedElsewhereIsNotFreedAgain) {
  InitDefaultFrameStyle(nullptr);
  ArrowView* own = new DefaultArrowView;
  delete own;
  EXPECT_EQ(gArrowViews.GetCount(), 1);

  delete gDefaultButtonView;
  EXPECT_EQ(gDefaultButtonView, nullptr);
  EXPECT_EQ(gButtonViews.GetCount(), 0);
  delete gDefaultDialogView;
  EXPECT_EQ(gDefaultDialogView, nullptr);
  ClearFrameStyle();
  ExpectCounts(Counts(), 0, 0);
}

// Before start-up there is no window: the looks scale from a size of 0 and keep their
// fixed parts.
TEST_F(FrameStyle, LooksWithoutAWindowKeepTheirFixedParts) {
  InitDefaultFrameStyle(nullptr);
  int l, t, r, b;
  gDefaultButtonView->OnResize(100, 100, false, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{1, 1, 2, 2}));
  gDefaultButtonView->OnResize(100, 100, true, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{2, 2, 1, 1}));
  EXPECT_EQ(gDefaultSliderView->GetBarThickness(500, 500, true), 2);
}

TEST_F(FrameStyle, FixedPaddingsAndSizes) {
  InitDefaultFrameStyle(nullptr);
  int l, t, r, b;
  gDefaultInputBoxView->OnResize(50, 50, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{1, 1, 1, 1}));
  gDefaultMenuView->OnResize(50, 50, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{1, 1, 1, 1}));
  int tl, tt, tr, tb, cl, ct, cr, cb;
  gDefaultWindowView->OnResize(50, 50, true, &tl, &tt, &tr, &tb, &cl, &ct, &cr, &cb);
  EXPECT_EQ((std::vector<int>{tl, tt, tr, tb, cl, ct, cr, cb}),
            (std::vector<int>{2, 2, 0, 0, 3, 3, 3, 3}));

  struct ArrowCase {
    int rec_width, rec_height, side;
  } arrows[] = {{30, 20, 20}, {20, 30, 20}, {7, 7, 7}};
  for (const ArrowCase& c : arrows) {
    int w = -1, h = -1;
    gDefaultArrowView->OnResize(c.rec_width, c.rec_height, kArrowLeft, &w, &h);
    EXPECT_EQ(w, c.side);
    EXPECT_EQ(h, c.side);
  }

  // The shortest tab is 6 pixels, or the whole track when that is shorter.
  EXPECT_EQ(gDefaultSliderView->GetMinTabLength(100, 20, true), 6);
  EXPECT_EQ(gDefaultSliderView->GetMinTabLength(4, 20, true), 4);
  EXPECT_EQ(gDefaultSliderView->GetMinTabLength(100, 5, false), 5);

  float pl, pt, pr, pb;
  gDefaultDialogView->GetPadding(&pl, &pt, &pr, &pb);
  EXPECT_FLOAT_EQ(pl + pt + pr + pb, 0.08f);
  EXPECT_FLOAT_EQ(gDefaultDialogView->GetVertJustify(), 0.4f);
}

TEST(TextPromptLook, CursorBlinksOverASecond) {
  struct Case {
    int timer;
    float alpha;
  } cases[] = {{0, 1},   {400, 1},    {450, 0.5f},  {500, 0},  {700, 0},
               {900, 0}, {950, 0.5f}, {999, 0.99f}, {1400, 1}, {2450, 0.5f}};
  for (const Case& c : cases)
    EXPECT_NEAR(DefaultTextPromptView::CursorAlpha(c.timer), c.alpha, 1e-6) << c.timer;
}

}  // namespace
