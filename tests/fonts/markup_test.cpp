// The fancy-text markup without a window: tags, wrapping, runs and placement.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "FancyTextMarkup.h"
#include "Kest/Font.h"

namespace {

// Fonts without faces: enough to be named by tags and told apart.
Font gFontA(nullptr);
Font gFontB(nullptr);

const float kBase = 0.025f;

MarkupState Start(float justify = 0.5f) {
  MarkupState state = {0, justify, GuiTextStyle(Color(0, 0, 0, 1), kBase, &gFontA, 0)};
  return state;
}

// Every character 10 pixels wide per unit of size ratio, the hyphen 6.
class FixedMeasure : public MarkupMeasure {
 public:
  int GetCharWidth(const GuiTextStyle& style, char ch, bool is_first, bool is_last) override {
    float scale = style.size / kBase;
    return (int)((ch == '-' ? 6 : 10) * scale + 0.5f);
  }
};

std::string Flags(int flags) {
  std::string s;
  if (flags & kFontBold) s += "B";
  if (flags & kFontItalic) s += "I";
  if (flags & kFontUnderline) s += "U";
  return s;
}

// Lines separated by " / ", runs by "|", each run's text with its flags in brackets.
std::string Describe(const std::vector<MarkupLine>& lines) {
  std::string s;
  for (size_t l = 0; l < lines.size(); l++) {
    if (l > 0) s += " / ";
    for (size_t i = 0; i < lines[l].runs.size(); i++) {
      if (i > 0) s += "|";
      const MarkupRun& run = lines[l].runs[i];
      s += run.text;
      if (run.style.flags != 0) s += "[" + Flags(run.style.flags) + "]";
    }
  }
  return s;
}

bool Layout(const std::string& text, bool wrap, int rec_width, std::vector<MarkupLine>* lines,
            std::string* wrapped = nullptr) {
  FixedMeasure measure;
  std::string w = text;
  int count = CountMarkupLines(text);
  if (wrap && !WrapMarkup(text, Start(), kBase, rec_width, &measure, &w, &count)) return false;
  if (wrapped) *wrapped = w;
  return SplitMarkupRuns(w, count, Start(), kBase, lines);
}

std::string T(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '~') c = kMarkupTagByte;  // "~" stands for the tag byte in the tables
  return out;
}

}  // namespace

TEST(MarkupTest, RunsAndStylesFromTags) {
  struct Case {
    const char* text;
    const char* runs;
  } cases[] = {
      {"~B~bold~/B~ plain", "bold[B]| plain"},
      {"~BIU~x~/I~y", "x[BIU]|y[BU]"},
      {"~B~~I~x", "x[BI]"},           // blocks directly after one another
      {"a~B~b\nc", "a|b[B] / c[B]"},  // a style holds across line ends
      {"~B~\nx", " / x[B]"},          // a line end always yields a run, here an empty plain one
      {"", ""},
      {"x\n", "x / "},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    std::vector<MarkupLine> lines;
    ASSERT_TRUE(Layout(T(c.text), false, 1000, &lines)) << c.text;
    EXPECT_EQ(Describe(lines), c.runs) << c.text;
  }
}

TEST(MarkupTest, ColorSizeFontAndJustifyTags) {
  std::vector<MarkupLine> lines;
  ASSERT_TRUE(Layout(T("~Cff0000~red"), false, 1000, &lines));
  const GuiTextStyle& red = lines[0].runs[0].style;
  EXPECT_FLOAT_EQ(red.color.r, 1);
  EXPECT_FLOAT_EQ(red.color.g, 0);
  EXPECT_FLOAT_EQ(red.color.a, 1);

  ASSERT_TRUE(Layout(T("~BIC00ff0080~x"), false, 1000, &lines));
  const GuiTextStyle& green = lines[0].runs[0].style;
  EXPECT_EQ(green.flags, kFontBold | kFontItalic);
  EXPECT_FLOAT_EQ(green.color.g, 1);
  EXPECT_FLOAT_EQ(green.color.a, 128 / 255.0f);

  // "S" scales the frame's size, not the current one.
  ASSERT_TRUE(Layout(T("~S2~~S2~x~S.5~y~S1~z"), false, 1000, &lines));
  EXPECT_FLOAT_EQ(lines[0].runs[0].style.size, 2 * kBase);
  EXPECT_FLOAT_EQ(lines[0].runs[1].style.size, 0.5f * kBase);
  EXPECT_FLOAT_EQ(lines[0].runs[2].style.size, kBase);

  ASSERT_TRUE(Layout(T("~") + FontTag(&gFontB) + T("~x"), false, 1000, &lines));
  EXPECT_EQ(lines[0].runs[0].style.font, &gFontB);

  // "J" at a line's start applies to it; inside a line, to the lines after.
  ASSERT_TRUE(Layout(T("~J0~a\nb~J1~c\nd"), false, 1000, &lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FLOAT_EQ(lines[0].horz_justify, 0);
  EXPECT_FLOAT_EQ(lines[1].horz_justify, 0);
  EXPECT_FLOAT_EQ(lines[2].horz_justify, 1);
  ASSERT_TRUE(Layout("a\nb", false, 1000, &lines));
  EXPECT_FLOAT_EQ(lines[1].horz_justify, 0.5f);
}

TEST(MarkupTest, MarkupErrors) {
  Font* gone = new Font(nullptr);
  std::string gone_tag = FontTag(gone);
  delete gone;
  const std::string cases[] = {
      T("~CFF0000~x"),      // upper-case digits
      T("~B I~x"),          // a blank inside the block
      T("~Cff00~x"),        // 4 digits
      T("~Cff00ff00ff~x"),  // 10 digits
      T("~S-1~x"),          // no sign
      T("~S~x"),            // no value
      T("~S05~x"),          // a leading zero
      T("~J1.2.3~x"),
      T("~/X~x"),
      T("~b~x"),                    // lower-case letter
      T("x~B"),                     // unclosed at the end of the text
      T("~B\n~x"),                  // a line end inside a block
      T("~F~x"),                    // names no font
      T("~F12345678~x"),            // not a live font
      T("~") + gone_tag + T("~x"),  // a font that is gone
      T("~Fffffffffffffffffffff~x"),
  };
  for (const std::string& text : cases) {
    std::vector<MarkupLine> lines;
    EXPECT_FALSE(Layout(text, false, 1000, &lines)) << text;
    EXPECT_FALSE(Layout(text, true, 1000, &lines)) << text;
  }
}

TEST(MarkupTest, ReadCharReportsTagsAndNeverReadsPastTheEnd) {
  MarkupState state = Start();
  char ch = 'z';
  std::string text = T("a~B~b");
  EXPECT_EQ(ReadMarkupChar(text, kBase, &state, &ch), kMarkupPlain);
  EXPECT_EQ(ch, 'a');
  EXPECT_EQ(ReadMarkupChar(text, kBase, &state, &ch), kMarkupAfterTags);
  EXPECT_EQ(ch, 'b');
  EXPECT_EQ(state.style.flags, kFontBold);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ReadMarkupChar(text, kBase, &state, &ch), kMarkupPlain);
    EXPECT_EQ(ch, 0);
  }
}

TEST(MarkupTest, SoftReturns) {
  struct Case {
    const char* text;
    int rec_width;
    const char* wrapped;
    int lines;
  } cases[] = {
      {"aaa bbb", 50, "aaa\nbbb", 2},
      {"aaa   bbb", 50, "aaa  \nbbb", 2},  // breaks before the last blank read
      {"aaa   bbb", 40, "aaa \nbbb", 2},   // ... and drops the blanks from there
      {"aaa bbb", 70, "aaa bbb", 1},
      {"aaa ", 30, "aaa\n", 1},               // trailing blanks end the text
      {"abcdefgh", 35, "abc-\ndef-\ngh", 3},  // "abc-" is 36 wide: the hyphen may overhang
      {"ab", 0, "a\nb\n", 3},                 // neither a character nor the hyphen fits
      {"ab", 6, "a-\nb-\n", 3},               // only the hyphen fits
      {"one\n  two", 1000, "one\n  two", 2},  // blanks after a line end stay
      {"a\n", 1000, "a\n", 2},
      {"~B~abc", 0, "~B~a\nb\nc\n", 4},  // a line takes its character's tags along
      {"aa ~B~bb", 30, "aa\n~B~bb", 2},
  };
  for (const Case& c : cases) {
    std::vector<MarkupLine> lines;
    std::string wrapped;
    ASSERT_TRUE(Layout(T(c.text), true, c.rec_width, &lines, &wrapped)) << c.text;
    EXPECT_EQ(wrapped, T(c.wrapped)) << c.text;
    EXPECT_EQ((int)lines.size(), c.lines) << c.text;
  }
}

TEST(MarkupTest, SoftReturnsMeasureInTheCurrentStyle) {
  // At twice the size each character is 20 wide: "~S2~aa bb" breaks at 50.
  std::vector<MarkupLine> lines;
  std::string wrapped;
  ASSERT_TRUE(Layout(T("~S2~aa bb"), true, 50, &lines, &wrapped));
  EXPECT_EQ(wrapped, T("~S2~aa\nbb"));
  EXPECT_EQ(Describe(lines), "aa / bb");
  EXPECT_FLOAT_EQ(lines[1].runs[0].style.size, 2 * kBase);
}

TEST(MarkupTest, WithoutSoftReturnsLinesBreakOnlyAtLineEnds) {
  std::vector<MarkupLine> lines;
  ASSERT_TRUE(Layout("a very long line that never fits\nb", false, 10, &lines));
  EXPECT_EQ(Describe(lines), "a very long line that never fits / b");
}

TEST(MarkupTest, PlacementJustifiesAndSharesBaselines) {
  std::vector<MarkupLineBox> lines(2);
  lines[0].horz_justify = 0.5f;
  lines[0].runs = {{100, 10, 14, 0, 0}};
  lines[1].horz_justify = 0.5f;
  lines[1].runs = {{40, 10, 14, 0, 0}, {11, 6, 8, 0, 0}};
  int width, height;
  PlaceMarkupLines(&lines, &width, &height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(lines[0].runs[0].x, 0);
  EXPECT_EQ(lines[1].runs[0].x, 24);  // (100 - 51) x 0.5, truncated
  EXPECT_EQ(lines[1].runs[1].x, 64);
  EXPECT_EQ(lines[1].runs[0].y, 14);
  EXPECT_EQ(lines[1].runs[1].y, 18);  // lower by the difference of the ascents
  EXPECT_EQ(height, 28);

  // A smaller run below a taller one's baseline can make the line taller.
  std::vector<MarkupLineBox> deep(1);
  deep[0].horz_justify = 0;
  deep[0].runs = {{10, 10, 12, 0, 0}, {10, 4, 20, 0, 0}};
  PlaceMarkupLines(&deep, &width, &height);
  EXPECT_EQ(deep[0].runs[1].y, 6);
  EXPECT_EQ(height, 26);

  std::vector<MarkupLineBox> none;
  PlaceMarkupLines(&none, &width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST(MarkupTest, HugeJustificationsKeepEveryPositionInsideInt) {
  // More digits than a float holds: the "J" reads as infinity.
  std::vector<MarkupLine> parsed;
  ASSERT_TRUE(Layout(T("~J" + std::string(60, '9') + "~a\nbb"), false, 1000, &parsed));
  EXPECT_TRUE(std::isinf(parsed[0].horz_justify));

  const int kMaxOffset = 1 << 20;
  struct Case {
    float justify;
    int x;  // of the narrower line; the widest stays at 0
  } cases[] = {
      {parsed[0].horz_justify, kMaxOffset},
      {FLT_MAX, kMaxOffset},
      {1e7f, kMaxOffset},
      {2.5f, 25},  // past flush right, as far as asked
      {-INFINITY, -kMaxOffset},
  };
  for (const Case& c : cases) {
    std::vector<MarkupLineBox> lines(2);
    lines[0].horz_justify = lines[1].horz_justify = c.justify;
    lines[0].runs = {{10, 10, 14, 0, 0}};
    lines[1].runs = {{20, 10, 14, 0, 0}};
    int width, height;
    PlaceMarkupLines(&lines, &width, &height);
    EXPECT_EQ(lines[0].runs[0].x, c.x) << c.justify;
    EXPECT_EQ(lines[1].runs[0].x, 0) << c.justify;
    EXPECT_EQ(width, 20);
  }
}
