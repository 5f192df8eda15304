// Text on a real window (Xvfb + Mesa): glyphs read back where the renderer measured
// them, bold, italic, shadow and underline, fog kept, text frames, fancy text and solid
// boxes laid out and drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "FancyTextMarkup.h"
#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "Kest/KestFrameWidgets.h"
#include "Kest/System.h"
#include "support/fonts.h"
#include "support/window.h"

namespace {

// Lays out text frames and boxes in a real 640 x 480 window, draws them and compares the pixels
// with what the renderer, its FontBitmap and the frames report. SetUp() opens the window and adds
// a ProbeFrame; a test adds its frames with Show(), lets Draw() run one frame and then reads
// through Pixel(), Red() or FindInk(). Expected positions are worked out from a pen and a
// baseline, which come from the frame's corner and the renderer's measurements. Checks of layout
// alone call UpdateSize() on frames kept on the stack, with no drawing.
const int kWidth = 640, kHeight = 480;

// Loaded on the first call and shared by the tests after it. The shadow is offset by 0.05 both
// ways with brightness 0, so it is black and needs a lighter background to be seen.
ShadowFont* Shadowed() {
  static ShadowFont* font = ShadowFont::Load(InputStream(DEJAVU_SANS), 0.05f, 0.05f, 0);
  return font;
}

// Text sizes are fractions of the window height. The extra half pixel keeps float rounding from
// falling to the size below: 32 gives 32.5 / 480, which comes back as 32 pixels.
float SizeFor(int pixels) { return (pixels + 0.5f) / kHeight; }

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenFreshWindow(kWidth, kHeight, KestWindowSettings());
    ASSERT_NE(TestFont(), nullptr);
    InitDefaultFrameStyle(TestFont());
    // The window holds the probe like any other frame, so ClearFrames() takes it away too and a
    // test that goes on reading pixels has to add a new one.
    probe_ = new ProbeFrame;
    window()->AddFrame(probe_, 0, 0, 0, 0, kProbeDepth);
  }
  void TearDown() override { window()->ClearFrames(); }

  // Adds a frame with its top-left corner at (x, y) and draws one frame.
  template <class Frame>
  Frame* Show(Frame* frame, int x, int y, int depth = 10) {
    // AddFrame takes fractions of the window, so x = 100 becomes 100 / 640 = 0.15625. The pixels
    // change only at the next Draw(), which leaves time to set fields on the returned frame.
    window()->AddFrame(frame, x / (float)kWidth, y / (float)kHeight, 0, 0, depth);
    return frame;
  }
  void Draw() { ThinkFrames(1); }
  unsigned Pixel(int x, int y) const { return probe_->Pixel(x, y); }
  // Pixels are packed as 0xRRGGBB. For white text on black, red alone gives the brightness.
  int Red(int x, int y) const { return (Pixel(x, y) >> 16) & 255; }

  // The inked columns and rows (any channel above the threshold) in a rectangle.
  struct Ink {
    // The start values are inverted so that the first inked pixel replaces them all. With no ink
    // they stay, and x2 - x1 is then no width: check Any() first.
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    bool Any() const { return x2 >= 0; }
  };
  // Both corners are inclusive. A pixel counts when its brightest channel is strictly above the
  // threshold, so 0 finds anything that is not pure black, while 128 skips the faint edges of a
  // glyph.
  Ink FindInk(int x1, int y1, int x2, int y2, int threshold = 0) const {
    Ink ink;
    for (int y = y1; y <= y2; y++)
      for (int x = x1; x <= x2; x++) {
        unsigned p = Pixel(x, y);
        int m = std::max({(int)(p >> 16) & 255, (int)(p >> 8) & 255, (int)p & 255});
        if (m > threshold) {
          ink.x1 = std::min(ink.x1, x);
          ink.y1 = std::min(ink.y1, y);
          ink.x2 = std::max(ink.x2, x);
          ink.y2 = std::max(ink.y2, y);
        }
      }
    return ink;
  }

  ProbeFrame* probe_ = nullptr;
};

}  // namespace

TEST_F(RenderTest, GlyphsReadBackWithTheirCoverageWhereMeasured) {
  GuiTextStyle style(kWhite, SizeFor(32), TestFont(), 0);
  TextFrame* text = Show(new TextFrame("Hgjq", style), 100, 45);
  Draw();
  TextRenderer* r = text->GetRenderer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetSize(), 32);
  // The frame is exactly as wide as the measured text, but as high as the font's full line
  // whatever letters it holds.
  EXPECT_EQ(text->GetWidth(), r->GetTextWidth("Hgjq", true, true));
  EXPECT_EQ(text->GetHeight(), r->GetFullHeight());

  // Pen on the baseline: the first glyph's left edge at the frame's x.
  const FontBitmap* b = r->GetBitmap();
  // The frame's x is the left edge of the first glyph, not the pen. If X1('H') were 3, a frame at
  // 100 would have its pen at 97.
  int pen_x = text->GetX() - r->GetX1('H'), baseline = text->GetY() + r->GetAscent();
  EXPECT_EQ(pen_x + b->GetX1('H'), text->GetX());
  std::string s = "Hgjq";
  // Overwritten for each letter, so after the loop it holds the right edge of the final "q".
  int last_x2 = 0;
  for (char ch : s) {
    last_x2 = pen_x + b->GetX2(ch);
    // Glyph boxes include both edges, hence the + 1: columns 2 to 5 are four wide.
    int w = b->GetX2(ch) - b->GetX1(ch) + 1, h = b->GetY2(ch) - b->GetY1(ch) + 1;
    int mismatches = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        // The atlas holds one byte of coverage per pixel. Drawn white on black, the same value
        // should come back from the screen, at an offset from pen and baseline.
        int coverage = *b->GetImage()->GetPixel(b->GetAtlasX(ch) + x, b->GetAtlasY(ch) + y);
        int got = Red(pen_x + b->GetX1(ch) + x, baseline + b->GetY1(ch) + y);
        // Neighbouring glyphs may overlap a little: only count clear disagreements.
        if (std::abs(got - coverage) > 2 && got < coverage) mismatches++;
      }
    EXPECT_EQ(mismatches, 0) << ch;
    // Moves on by the same advance the renderer has to use. A difference would shift the later
    // letters and show up as mismatches.
    pen_x += b->GetAdvance(ch);
  }
  // Nothing drawn outside the measured box.
  Ink ink = FindInk(0, 0, kWidth - 1, kHeight - 1);
  EXPECT_GE(ink.x1, text->GetX());
  EXPECT_LE(ink.x2, text->GetX2());
  EXPECT_GE(ink.y1, text->GetY());
  EXPECT_LE(ink.y2, text->GetY2());
  // The ink must also reach the edges of the box, or a box far too large would pass. One column is
  // allowed for an edge too faint to count.
  EXPECT_LE(ink.x1, text->GetX() + 1);
  EXPECT_NEAR(ink.x2, last_x2, 1);
}

TEST_F(RenderTest, BoldAndItalicDifferAsTheAtlasSays) {
  GuiTextStyle plain(kWhite, SizeFor(40), TestFont(), 0);
  GuiTextStyle bold = plain, italic = plain;
  bold.flags = kFontBold;
  italic.flags = kFontItalic;
  TextFrame* p = Show(new TextFrame("l", plain), 20, 20);
  TextFrame* b = Show(new TextFrame("l", bold), 120, 20);
  TextFrame* i = Show(new TextFrame("l", italic), 220, 20);
  Draw();
  // Each letter has a strip of 100 columns to itself, so its ink can be measured apart from the
  // others.
  Ink pi = FindInk(0, 0, 99, 199), bi = FindInk(100, 0, 199, 199), ii = FindInk(200, 0, 299, 199);
  ASSERT_TRUE(pi.Any() && bi.Any() && ii.Any());
  // Bold adds the same number of columns to the advance and to the ink, and leaves the height
  // alone.
  int widen = b->GetRenderer()->GetAdvance('l') - p->GetRenderer()->GetAdvance('l');
  EXPECT_GE(widen, 1);
  EXPECT_EQ(bi.x2 - bi.x1, pi.x2 - pi.x1 + widen);
  EXPECT_EQ(bi.y2 - bi.y1, pi.y2 - pi.y1);
  // The italic stem leans right: its top row's ink lies right of its bottom row's.
  Ink top = FindInk(200, ii.y1, 299, ii.y1 + 2, 128),
      bottom = FindInk(200, ii.y2 - 2, 299, ii.y2, 128);
  // The lean must be more than a fifth of the height: ink 30 rows high gives 29 / 5 = 5, so the
  // top must start at least 6 columns further right.
  EXPECT_GT(top.x1 - bottom.x1, (ii.y2 - ii.y1) / 5);
  EXPECT_EQ(i->GetRenderer()->GetAdvance('l'), p->GetRenderer()->GetAdvance('l'));
}

TEST_F(RenderTest, ShadowFallsDownAndRightInTheShadowBrightness) {
  // A black shadow cannot be told from the black window, so a grey box lies behind the text, at
  // depth 1 against the text's 10.
  SolidBoxFrame* back = Show(new SolidBoxFrame(Color(0.5f, 0.5f, 0.5f, 1)), 0, 0, 1);
  GuiTextStyle style(kWhite, SizeFor(40), Shadowed(), 0);
  TextFrame* text = Show(new TextFrame("I", style), 50, 45);
  Draw();
  ASSERT_GE(back->GetWidth(), 100);
  const FontBitmap* b = text->GetRenderer()->GetBitmap();
  int d = Shadowed()->GetShadowDx(b);
  // The offset is cut to a whole number after adding 1: an ascent of 37 gives 1.85 + 1 = 2.85, so
  // 2 pixels. Small text therefore still gets a shadow of at least one pixel.
  EXPECT_EQ(d, (int)(b->GetAscent() * 0.05f + 1));
  // The stem's left edge sits at x; the shadow shows right of the stem and below it.
  int pen_x = text->GetX() - text->GetRenderer()->GetX1('I');
  int baseline = text->GetY() + text->GetRenderer()->GetAscent();
  int stem_x2 = pen_x + b->GetX2('I'), stem_y2 = baseline + b->GetY2('I');
  int mid_y = baseline + (b->GetY1('I') + b->GetY2('I')) / 2;
  // One column inside the left edge, where the stem should be fully covered; the edge column
  // itself may be blended with the background.
  int stem_x = pen_x + b->GetX1('I') + 1, mid_x = pen_x + (b->GetX1('I') + b->GetX2('I')) / 2;
  EXPECT_GE(Red(stem_x, mid_y), 250);
  int darkest_right = 255, darkest_below = 255;
  // Looks for the darkest of the d pixels beyond the stem, since those at the rim of the shadow
  // may be blended. The probe below is moved right by d because the shadow is.
  for (int k = 1; k <= d; k++) {
    darkest_right = std::min(darkest_right, Red(stem_x2 + k, mid_y));
    darkest_below = std::min(darkest_below, Red(mid_x + d, stem_y2 + k));
  }
  EXPECT_LE(darkest_right, 5);  // brightness 0: black
  EXPECT_LE(darkest_below, 5);
  EXPECT_NEAR(Red(stem_x2 + d + 2, mid_y), 128, 1);  // the background beyond it
  EXPECT_NEAR(Red(stem_x - 2, mid_y), 128, 1);       // nothing up and left
  // The frame holds the shadow.
  EXPECT_GE(text->GetX2(), stem_x2 + d);
  EXPECT_GE(text->GetY2(), stem_y2 + d);
}

TEST_F(RenderTest, UnderlineSpansTheMeasuredWidthBelowTheBaseline) {
  GuiTextStyle style(kWhite, SizeFor(30), TestFont(), kFontUnderline);
  TextFrame* text = Show(new TextFrame("a b", style), 40, 45);
  GuiTextStyle shadowed(kWhite, SizeFor(30), Shadowed(), kFontUnderline);
  TextFrame* shadow = Show(new TextFrame("a b", shadowed), 40, 140);
  Draw();
  // The underline is held to the same rows and columns with and without a shadow, so a shadow must
  // neither move nor shorten it.
  for (TextFrame* t : {text, shadow}) {
    TextRenderer* r = t->GetRenderer();
    const FontBitmap* b = r->GetBitmap();
    int pen_x = t->GetX() - r->GetX1('a');
    // GetUnderlinePos() counts down from the baseline to the first row of the line.
    int row = t->GetY() + r->GetAscent() + b->GetUnderlinePos();
    int width = r->GetTextWidth("a b", true, true);
    // Under the blank, where no glyph is, the underline is all there is.
    int blank_x = pen_x + r->GetAdvance('a') + r->GetAdvance(' ') / 2;
    for (int y = 0; y < b->GetUnderlineHeight(); y++) EXPECT_EQ(Pixel(blank_x, row + y), 0xFFFFFFu);
    EXPECT_EQ(Pixel(blank_x, row - 1), 0u);
    // Only the font without a shadow is checked for a blank row under the line.
    if (t == text) {
      EXPECT_EQ(Pixel(blank_x, row + b->GetUnderlineHeight()), 0u);
    }
    EXPECT_EQ(Pixel(pen_x, row), 0xFFFFFFu);
    EXPECT_EQ(Pixel(pen_x + width - 1, row), 0xFFFFFFu);
    // The line starts at the pen, not at the frame's x, and covers width columns: a pen at 40 and
    // a width of 30 light columns 40 to 69.
    EXPECT_EQ(Pixel(pen_x + width, row), 0u);
  }
}

TEST_F(RenderTest, PrintKeepsTheCallersFog) {
  TextRenderer* r = TestFont()->AcquireRenderer(16, 0);
  // Inside a frame's render, as the tree draws.
  struct Printer : KestFrame {
    TextRenderer* r;
    // Set after Show() has added the frame but before Draw() renders it; it has no value until
    // then.
    bool fog_before;
    bool fog_after = false;
    float start = 0, end = 0;
    GLint mode = 0;
    void Render() override {
      if (fog_before) {
        glEnable(GL_FOG);
        // GL starts with 0, 1 and GL_EXP here. Other values are set so that a Print() that put
        // back the defaults instead of the caller's state would be noticed.
        glFogf(GL_FOG_START, 3);
        glFogf(GL_FOG_END, 7);
        glFogi(GL_FOG_MODE, GL_EXP2);
      } else {
        glDisable(GL_FOG);
      }
      r->Print(GetX(), GetY(), "", kWhite);  // empty: touches nothing
      r->Print(GetX(), GetY(), "fog", kWhite);
      // Read straight after Print(), inside Render(), before other drawing can change the state.
      fog_after = glIsEnabled(GL_FOG);
      glGetFloatv(GL_FOG_START, &start);
      glGetFloatv(GL_FOG_END, &end);
      glGetIntegerv(GL_FOG_MODE, &mode);
      // Fog left on would tint whatever is drawn next. The first Printer is still in the window
      // when the second one is drawn.
      glDisable(GL_FOG);
    }
  };
  for (bool fog : {true, false}) {
    Printer* p = Show(new Printer, 10, 10);
    p->r = r;
    p->fog_before = fog;
    Draw();
    EXPECT_EQ(p->fog_after, fog);
    if (fog) {
      EXPECT_EQ(p->start, 3);
      EXPECT_EQ(p->end, 7);
      EXPECT_EQ(p->mode, GL_EXP2);
    }
  }
  r->Release();
}

// Bytes are drawn one by one and not decoded as UTF-8: the two high bytes are as wide as two
// missing glyphs. A plain TextFrame also takes \x01 as a character, where FancyTextFrame reads it
// as the mark around a tag.
TEST_F(RenderTest, HighBytesDrawTheReplacementGlyph) {
  GuiTextStyle style(kWhite, SizeFor(24), TestFont(), 0);
  // Code 1 has no glyph in this face: it draws the missing glyph too.
  TextFrame* high = Show(new TextFrame("\xe9\x80", style), 50, 45);
  TextFrame* low = Show(new TextFrame("\x01\x01", style), 50, 150);
  Draw();
  EXPECT_EQ(high->GetWidth(), low->GetWidth());
  // Row 120 separates the texts, which start at rows 45 and 150.
  Ink a = FindInk(0, 0, kWidth - 1, 120), c = FindInk(0, 121, kWidth - 1, kHeight - 1);
  ASSERT_TRUE(a.Any());
  EXPECT_EQ(a.x2 - a.x1, c.x2 - c.x1);
  for (int y = 0; y <= a.y2 - a.y1; y++)
    for (int x = 0; x <= a.x2 - a.x1; x++)
      ASSERT_EQ(Pixel(a.x1 + x, a.y1 + y), Pixel(c.x1 + x, c.y1 + y));
}

TEST_F(RenderTest, TextSizeFollowsTheWindowHeight) {
  OpenFreshWindow(1024, 768, KestWindowSettings());
  TextFrame* text = new TextFrame("size", gDefaultTextStyle);
  // Show() divides by the 640 x 480 of SetUp(), so frames are added directly to windows of another
  // size.
  window()->AddFrame(text, 0, 0, 0, 0, 1);
  ThinkFrames(1);
  // The result depends on the window open at the moment: 0.025 x 768 = 19.2 gives 19, and 0.025 x
  // 600 gives 15 further down. It has to be checked before the next window opens.
  EXPECT_EQ(TextSizeToPixels(0.025f), 19);
  EXPECT_EQ(text->GetRenderer()->GetSize(), 19);
  OpenFreshWindow(800, 600, KestWindowSettings());
  text = new TextFrame("size", gDefaultTextStyle);
  window()->AddFrame(text, 0, 0, 0, 0, 1);
  ThinkFrames(1);
  EXPECT_EQ(text->GetRenderer()->GetSize(), 15);
}

// Converting a float outside the range of int is undefined in C++, so such sizes must be clamped
// before the cast. NaN has no nearest end and becomes 0.
TEST_F(RenderTest, HugeTextSizesGiveTheLargestFont) {
  const float kHuge[] = {1e30f, FLT_MAX, INFINITY};
  for (float size : kHuge) EXPECT_EQ(TextSizeToPixels(size), INT_MAX) << size;
  EXPECT_EQ(TextSizeToPixels(-INFINITY), INT_MIN);
  EXPECT_EQ(TextSizeToPixels(NAN), 0);

  // An "S" with more digits than a float holds reads as infinity.
  FancyTextFrame fancy("\x01S" + std::string(60, '9') + "\x01x",
                       GuiTextStyle(kWhite, SizeFor(20), TestFont(), 0));
  fancy.UpdateSize(kWidth, kHeight);
  ASSERT_EQ(fancy.GetNumChildren(), 1);
  // The size asked for is infinite, yet the text is still laid out, at kMaxFontPixelSize.
  TextRenderer* largest = TestFont()->AcquireRenderer(kMaxFontPixelSize, 0);
  EXPECT_EQ(fancy.GetHeight(), largest->GetFullHeight());
  largest->Release();
}

TEST_F(RenderTest, TextFrameSizeIgnoresTheRecommendationAndFollowsItsText) {
  TextFrame text("", GuiTextStyle(kBlack, SizeFor(20), TestFont(), 0));
  // The recommended 10 x 10 is ignored: an empty text is 0 wide but keeps the height of a line.
  text.UpdateSize(10, 10);
  EXPECT_EQ(text.GetWidth(), 0);
  EXPECT_EQ(text.GetHeight(), text.GetRenderer()->GetFullHeight());
  text.SetText("a much longer line");
  // A recorded width of -1 marks the frame as needing a new layout; UpdateSize() replaces it with
  // the width it was given.
  EXPECT_EQ(text.GetOldRecWidth(), -1);
  text.UpdateSize(10, 10);
  EXPECT_EQ(text.GetWidth(), text.GetRenderer()->GetTextWidth("a much longer line", true, true));
  text.SetText("a much longer line");
  EXPECT_EQ(text.GetOldRecWidth(), 10);  // the same text dirties nothing
  // A colour cannot change the measurements, so the layout stays valid.
  text.SetColor(kRed);
  EXPECT_EQ(text.GetOldRecWidth(), 10);
  text.SetTextSize(SizeFor(20));
  EXPECT_EQ(text.GetOldRecWidth(), -1);  // always, even at the same size
  // A null font ends the program when the frame is made, before any layout or drawing.
  EXPECT_DEATH(
      {
        SetFatalErrorHandler(DefaultFatalErrorHandler);  // no message box in the child
        TextFrame("x", GuiTextStyle(kBlack, 0.1f, nullptr, 0));
      },
      "style.font != 0");
}

TEST_F(RenderTest, FancyTextRunsOnSharedBaselines) {
  // The literals are split after \x01 because a hex escape takes in all the hex digits that
  // follow: in one piece, the C and the colour would become part of the escape.
  std::string text =
      "\x01"
      "Cff0000\x01red \x01"
      "BS2C0000ff\x01"
      "Big\nnext";
  FancyTextFrame* fancy = Show(
      new FancyTextFrame(text, false, 0, GuiTextStyle(kWhite, SizeFor(20), TestFont(), 0)), 20, 20);
  Draw();
  // One entry per line, each a list of runs. An entry leads to its run through GetRun() and holds
  // the run's x.
  const auto& lines = fancy->GetRunPositions();
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 2u);
  const TextFrame *red = fancy->GetRun(lines[0][0]), *big = fancy->GetRun(lines[0][1]);
  EXPECT_EQ(red->GetText(), "red ");
  EXPECT_EQ(big->GetText(), "Big");
  // The size is doubled before it is cut to pixels: 2 x 20.5 / 480, not twice 20 pixels.
  EXPECT_EQ(big->GetRenderer()->GetSize(), TextSizeToPixels(2 * SizeFor(20)));
  EXPECT_EQ(big->GetStyle().flags, kFontBold);
  // Both runs end on one baseline; the second starts where the first ends.
  EXPECT_EQ(red->GetY() + red->GetRenderer()->GetAscent(),
            big->GetY() + big->GetRenderer()->GetAscent());
  // The trailing blank of "red " counts towards where the next run starts.
  EXPECT_EQ(big->GetX(), red->GetX() + red->GetRenderer()->GetTextWidth("red ", true, false));
  // The tallest run sets the height of the line, so the next line begins right below the big one.
  EXPECT_EQ(fancy->GetRun(lines[1][0])->GetY(), big->GetY2() + 1);
  EXPECT_EQ(fancy->GetHeight(), big->GetHeight() + fancy->GetRun(lines[1][0])->GetHeight());
  // Colours as the tags say.
  Ink reds = FindInk(red->GetX(), red->GetY(), red->GetX2(), red->GetY2());
  ASSERT_TRUE(reds.Any());
  // Blended edges give darker shades, so one fully covered pixel in the pure colour is enough.
  bool saw_red = false, saw_blue = false;
  for (int y = red->GetY(); y <= red->GetY2(); y++)
    for (int x = red->GetX(); x <= red->GetX2(); x++) saw_red |= Pixel(x, y) == 0xFF0000u;
  for (int y = big->GetY(); y <= big->GetY2(); y++)
    for (int x = big->GetX(); x <= big->GetX2(); x++) saw_blue |= Pixel(x, y) == 0x0000FFu;
  EXPECT_TRUE(saw_red);
  EXPECT_TRUE(saw_blue);
}

TEST_F(RenderTest, FancyTextWrapsJustifiesAndFailsCleanly) {
  GuiTextStyle style(kWhite, SizeFor(20), TestFont(), 0);
  FancyTextFrame fancy("one two three", style);
  TextRenderer* r = TestFont()->AcquireRenderer(20, 0);
  // Exactly the width of "one two", which must still fit. The blank at the break is dropped and
  // belongs to neither line.
  int width = r->GetTextWidth("one two", true, true);
  fancy.UpdateSize(width, 1000);
  const auto& lines = fancy.GetRunPositions();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(fancy.GetRun(lines[0][0])->GetText(), "one two");
  EXPECT_EQ(fancy.GetRun(lines[1][0])->GetText(), "three");
  EXPECT_EQ(fancy.GetWidth(), width);
  // Centred: (widest - this) x 0.5.
  EXPECT_EQ(lines[1][0].x, (int)((width - r->GetTextWidth("three", true, true)) * 0.5f));
  EXPECT_EQ(lines[0][0].x, 0);

  // The same text rebuilds nothing; a new one does.
  const TextFrame* first = fancy.GetRun(lines[0][0]);
  fancy.SetText("one two three");
  fancy.UpdateSize(width, 1000);
  EXPECT_EQ(fancy.GetRun(fancy.GetRunPositions()[0][0]), first);

  // Upper-case hex digits, a blank between tags, a negative size, an open tag and an F tag with
  // these digits each spoil the whole text. Even the "x" before the open tag is not shown.
  for (const char* bad : {"\x01"
                          "CFF0000\x01x",
                          "\x01"
                          "B I\x01x",
                          "\x01"
                          "S-1\x01x",
                          "x\x01"
                          "B",
                          "\x01"
                          "F12345678\x01x"}) {
    fancy.SetText(bad);
    fancy.UpdateSize(width, 1000);
    EXPECT_EQ(fancy.GetNumChildren(), 0) << bad;
    EXPECT_EQ(fancy.GetWidth(), 0);
    EXPECT_EQ(fancy.GetHeight(), 0);
  }
  // A font named by tag, and tiny sizes that come out as 0 pixels.
  fancy.SetText("\x01" + FontTag(Shadowed()) + "S0\x01x");
  fancy.UpdateSize(width, 1000);
  ASSERT_EQ(fancy.GetNumChildren(), 1);
  EXPECT_EQ(fancy.GetRun(fancy.GetRunPositions()[0][0])->GetStyle().font, Shadowed());
  EXPECT_GT(fancy.GetHeight(), 0);
  fancy.SetText("");
  fancy.UpdateSize(width, 1000);
  // Empty text is no failure: it keeps one run and the height of a line, unlike the bad markup
  // above with 0 children and height 0.
  EXPECT_EQ(fancy.GetNumChildren(), 1);
  EXPECT_EQ(fancy.GetWidth(), 0);
  EXPECT_EQ(fancy.GetHeight(), r->GetFullHeight());
  r->Release();
}

TEST_F(RenderTest, SolidBoxFillsBordersAndHoldsItsChild) {
  SolidBoxFrame* box = new SolidBoxFrame(kBlue);
  ColorFrame* child = new ColorFrame(kGreen, 10, 10);
  box->SetChild(child);
  box->SetBorder(kRed);
  Show(box, 30, 30);
  Draw();
  // The border adds one pixel on each side, 10 + 2 = 12, and moves the child in by one.
  EXPECT_EQ(box->GetWidth(), 12);
  EXPECT_EQ(box->GetHeight(), 12);
  EXPECT_EQ(child->GetX(), box->GetX() + 1);
  EXPECT_EQ(Pixel(box->GetX(), box->GetY()), 0xFF0000u);
  EXPECT_EQ(Pixel(box->GetX2(), box->GetY2()), 0xFF0000u);
  EXPECT_EQ(Pixel(box->GetX() + 1, box->GetY() + 1), 0x00FF00u);
  box->SetColor(kBlue);
  // Setting the colour also drops the border, so the box shrinks back to its child.
  EXPECT_FALSE(box->HasBorder());
  Draw();
  EXPECT_EQ(box->GetWidth(), 10);
  EXPECT_EQ(child->GetX(), box->GetX());
  EXPECT_EQ(Pixel(box->GetX() - 1, box->GetY()), 0u);

  // Without a child: the recommended size, only the fill; alpha 0 shows nothing.
  SolidBoxFrame lone(Color(1, 1, 0, 1));
  lone.UpdateSize(33, 44);
  EXPECT_EQ(lone.GetWidth(), 33);
  EXPECT_EQ(lone.GetHeight(), 44);
  window()->ClearFrames();
  probe_ = new ProbeFrame;
  window()->AddFrame(probe_, 0, 0, 0, 0, kProbeDepth);
  Show(new SolidBoxFrame(Color(1, 1, 0, 1)), 0, 0, 1);
  // Lies above the yellow box at full window size, so any of its magenta would show in the pixels
  // read below.
  Show(new SolidBoxFrame(Color(1, 0, 1, 0)), 0, 0, 2);
  Draw();
  EXPECT_EQ(Pixel(5, 5), 0xFFFF00u);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0xFFFF00u);
}

TEST_F(RenderTest, ShadowToTheLeftStartsAtX) {
  std::unique_ptr<ShadowFont> left(new ShadowFont(Shadowed()->GetOutline(), false, -0.1f, 0, 0.5f));
  TextFrame* text =
      Show(new TextFrame("I", GuiTextStyle(kWhite, SizeFor(40), left.get(), 0)), 100, 45);
  Draw();
  const FontBitmap* b = text->GetRenderer()->GetBitmap();
  int dx = left->GetShadowDx(b);
  ASSERT_LT(dx, 0);
  // The shadow (half bright) is the leftmost ink, exactly at the frame's x; the glyph
  // follows -dx columns later.
  Ink ink = FindInk(0, 0, kWidth - 1, kHeight - 1);
  int pen_x = text->GetX() - text->GetRenderer()->GetX1('I');
  // The shadow widens the frame on the left: with dx = -4 and the frame at 100, the glyph itself
  // starts at 104.
  EXPECT_EQ(pen_x + b->GetX1('I') + dx, text->GetX());
  EXPECT_GE(ink.x1, text->GetX());
  EXPECT_LE(ink.x1, text->GetX() + 1);
  // The text frame draws with a font this test owns, so it has to go before the font does.
  // TearDown() would be too late, as it runs after the local pointer is destroyed.
  window()->ClearFrames();
  text = nullptr;
  left.reset();
}

TEST_F(RenderTest, FpsFrameShowsTheRateWithTwoDecimals) {
  FpsFrame* fps = Show(new FpsFrame(GuiTextStyle(kWhite, SizeFor(16), TestFont(), 0)), 0, 0);
  ThinkFrames(3);
  // The text is compared with the rate as it stands now, so no frame may run between ThinkFrames()
  // and this line.
  EXPECT_EQ(fps->GetTextFrame()->GetText(), Format("%.2f fps", system()->GetFps()));
  EXPECT_GT(fps->GetWidth(), 0);
  EXPECT_EQ(fps->GetType(), "FpsFrame");
}
