// The text style record, the default style and the frame style entry points.
#include <gtest/gtest.h>

#include "Kest/FrameStyle.h"
#include "Kest/GuiTextStyle.h"

namespace {

// Checks which values a GuiTextStyle takes from gDefaultTextStyle and what the frame style calls
// leave in it. ExpectStyle() compares field by field, and fonts only by address, so made-up
// pointers will do. The tests share the global default and the first needs it untouched.
Font* FakeFont(int n) { return reinterpret_cast<Font*>(static_cast<uintptr_t>(0x1000 * n)); }

void ExpectStyle(const GuiTextStyle& s, const Color& c, float size, Font* font, int flags) {
  EXPECT_EQ(s.color.r, c.r);
  EXPECT_EQ(s.color.g, c.g);
  EXPECT_EQ(s.color.b, c.b);
  EXPECT_EQ(s.color.a, c.a);
  EXPECT_EQ(s.size, size);
  EXPECT_EQ(s.font, font);
  EXPECT_EQ(s.flags, flags);
}

}  // namespace

TEST(TextStyleTest, DefaultStyleBeforeStartUpHasNoFont) {
  ExpectStyle(gDefaultTextStyle, Color(0, 0, 0, 1), 0.025f, nullptr, 0);
}

TEST(TextStyleTest, ShortFormsReadTheDefaultWhenTheyRun) {
  GuiTextStyle before;
  // Each field differs from the start-up value, so one read from an old default would show. The
  // style made just before must keep its own values.
  gDefaultTextStyle = GuiTextStyle(kRed, 0.5f, FakeFont(1), 3);
  ExpectStyle(GuiTextStyle(), kRed, 0.5f, FakeFont(1), 3);
  ExpectStyle(GuiTextStyle(kBlue), kBlue, 0.5f, FakeFont(1), 3);
  ExpectStyle(GuiTextStyle(kBlue, 0.1f), kBlue, 0.1f, FakeFont(1), 3);
  ExpectStyle(GuiTextStyle(kBlue, 0.1f, FakeFont(2)), kBlue, 0.1f, FakeFont(2), 3);
  ExpectStyle(GuiTextStyle(kBlue, 0.1f, FakeFont(2), 0), kBlue, 0.1f, FakeFont(2), 0);
  ExpectStyle(before, Color(0, 0, 0, 1), 0.025f, nullptr, 0);  // made earlier: no font

  // Resets colour, size and flags as well as setting the font.
  InitDefaultFrameStyle(FakeFont(7));
  ExpectStyle(gDefaultTextStyle, Color(0, 0, 0, 1), 0.025f, FakeFont(7), 0);
  InitDefaultFrameStyle(nullptr);
  ExpectStyle(gDefaultTextStyle, Color(0, 0, 0, 1), 0.025f, nullptr, 0);
  ClearFrameStyle();
  ExpectStyle(gDefaultTextStyle, Color(0, 0, 0, 1), 0.025f, nullptr, 0);
}
