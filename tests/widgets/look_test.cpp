// The default look drawn on a real window and read back: window frames, input and
// hollow boxes, arrows, pictures and tiled textures, and the button, scroll-bar and
// text-prompt looks that the next widgets draw through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "Kest/KestFrameWidgets.h"
#include "Kest/OpenGl.h"
#include "Kest/SimpleWidgets.h"
#include "Kest/SizingFrames.h"
#include "Kest/WindowFrame.h"
#include "support/fonts.h"
#include "support/window.h"
#include "test_frames.h"

namespace {

const int kWidth = 640, kHeight = 480;

// 0xRRGGBB of a colour as the frame buffer stores it.
unsigned Rgb(float r, float g, float b) {
  auto byte = [](float v) { return unsigned(v * 255 + 0.5f); };
  return byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Each channel within 2 of the other's.
bool IsNear(unsigned a, unsigned b) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
  return true;
}

#define EXPECT_PIXEL(x, y, rgb)          \
  EXPECT_PRED2(IsNear, Pixel(x, y), rgb) \
      << "at (" << (x) << ", " << (y) << "): " << std::hex << Pixel(x, y)

const unsigned kBackground = 0x000000;  // the window's clear colour
const unsigned kBorderGrey = Rgb(0.2f, 0.2f, 0.2f);

// A fixed-size frame that draws through a function: the views' own calls.
class DrawnFrame : public KestFrame {
 public:
  DrawnFrame(int width, int height, std::function<void(KestFrame*)> draw)
      : width_(width), height_(height), draw_(draw) {}
  void RecomputeSize(int, int) override { SetSize(width_, height_); }
  void Render() override { draw_(this); }

 private:
  int width_, height_;
  std::function<void(KestFrame*)> draw_;
};

class Look : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenFreshWindow(kWidth, kHeight);
    ASSERT_NE(TestFont(), nullptr);
    InitDefaultFrameStyle(TestFont());
    probe_ = AddProbeFrame();
  }
  void TearDown() override {
    window()->ClearFrames();
    ClearFrameStyle();
  }

  // Adds a frame with its top-left corner at (x, y) and draws one frame.
  template <class Frame>
  Frame* Show(Frame* frame, int x, int y, int depth = 10) {
    window()->AddFrame(frame, (x + 0.5f) / kWidth, (y + 0.5f) / kHeight, 0, 0, depth);
    ThinkFrames(1);
    return frame;
  }
  unsigned Pixel(int x, int y) const { return probe_->Pixel(x, y); }

  ProbeFrame* probe_;
};

TEST_F(Look, WindowFrameTitleBarAndBorders) {
  auto* content = new BoxFrame(200, 100);
  auto* frame = Show(new WindowFrame(content, "Title", gDefaultWindowView), 80, 64);
  int x1 = frame->GetX(), y1 = frame->GetY(), x2 = frame->GetX2(), y2 = frame->GetY2();
  ASSERT_EQ(x1, 80);
  int th = frame->GetTitleFrame()->GetHeight();
  int ty = y1 + th;
  ASSERT_GT(th, 10);
  const unsigned light = Rgb(0.9f, 0.9f, 0.95f), dark = Rgb(0.6f, 0.6f, 0.7f);

  // The outer border, then light, dark and the grey inside around the content.
  EXPECT_PIXEL(x1, y2, dark);
  EXPECT_PIXEL(x2, (ty + y2) / 2, dark);
  EXPECT_PIXEL(x1 + 1, ty + 20, light);
  EXPECT_PIXEL(x1 + 2, ty + 20, dark);
  EXPECT_PIXEL(x1 + 3, ty + 20, Rgb(0.8f, 0.8f, 0.8f));
  EXPECT_PIXEL(x2 - 3, y2 - 3, Rgb(0.8f, 0.8f, 0.8f));
  EXPECT_EQ(content->GetX(), x1 + 3);
  EXPECT_EQ(content->GetY(), ty + 3);

  // The title bar shades from light at the top to dark a quarter down and back to light
  // at the content's edge; the black title text starts two pixels in.
  auto red = [&](int y) { return int(Pixel(x2 - 2, y) >> 16); };
  EXPECT_GT(red(y1 + 1), red(y1 + th / 4) + 15);
  EXPECT_GT(red(ty - 1), red(y1 + th / 4) + 15);
  EXPECT_LE(red(y1 + th / 4), int(dark >> 16) + 8);
  EXPECT_GE(red(y1 + 1), int(light >> 16) - 20);
  TextFrame* title = static_cast<TextFrame*>(frame->GetTitleFrame()->GetChild());
  EXPECT_EQ(title->GetX(), x1 + 2);
  int darkest = 255;
  for (int y = title->GetY(); y <= title->GetY2(); y++)
    for (int x = title->GetX(); x <= title->GetX2(); x++)
      darkest = std::min(darkest, int(Pixel(x, y) >> 16));
  EXPECT_LT(darkest, 60);
  EXPECT_PIXEL(x2 + 1, y1, kBackground);
}

TEST_F(Look, WindowFrameWithoutATitle) {
  auto* frame = Show(new WindowFrame(new BoxFrame(50, 40), gDefaultWindowView), 80, 64);
  EXPECT_EQ(frame->GetHeight(), 46);
  EXPECT_PIXEL(80, 64, Rgb(0.6f, 0.6f, 0.7f));
  EXPECT_PIXEL(81, 65, Rgb(0.9f, 0.9f, 0.95f));
  EXPECT_PIXEL(83, 67, Rgb(0.8f, 0.8f, 0.8f));
}

TEST_F(Look, InputBoxAndHollowBox) {
  auto* inner = new SolidBoxFrame(kRed);
  auto* sized = new RecSizeFrame(inner, 32 / float(kWidth), 16 / float(kHeight));
  auto* box = Show(new InputBoxFrame(sized, gDefaultInputBoxView), 80, 64);
  ASSERT_EQ(box->GetWidth(), 34);
  EXPECT_PIXEL(80, 64, kBorderGrey);
  EXPECT_PIXEL(113, 81, kBorderGrey);
  EXPECT_PIXEL(81, 65, 0xFF0000);  // the inner frame, drawn over the white
  EXPECT_PIXEL(114, 82, kBackground);

  auto* hollow = Show(new HollowBoxFrame(new BoxFrame(10, 6), kGreen), 160, 64);
  ASSERT_EQ(hollow->GetWidth(), 12);
  EXPECT_PIXEL(160, 64, 0x00FF00);
  EXPECT_PIXEL(171, 69, 0x00FF00);
  EXPECT_PIXEL(165, 64, 0x00FF00);
  EXPECT_PIXEL(165, 66, kBackground);  // no fill
  EXPECT_PIXEL(172, 69, kBackground);
}

// The ink of each arrow, on a white ground: a triangle whose point is on the side it
// points to.
TEST_F(Look, ArrowsPointTheirWay) {
  for (int direction = kArrowUp; direction <= kArrowLeft; direction++) {
    auto* ground = new SolidBoxFrame(kWhite);
    auto* arrow = new ArrowFrame(direction, gDefaultArrowView);
    ground->SetChild(new RecSizeFrame(arrow, 24 / float(kWidth), 24 / float(kHeight)));
    Show(ground, 80 + 40 * direction, 64);
    ASSERT_EQ(arrow->GetWidth(), 24);
  }
  ThinkFrames(1);
  for (int direction = kArrowUp; direction <= kArrowLeft; direction++) {
    int x0 = 80 + 40 * direction, y0 = 64;
    // Inked pixels per row and per column.
    int rows[24] = {0}, cols[24] = {0};
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 24; x++)
        if ((Pixel(x0 + x, y0 + y) & 0xFF) < 128) rows[y]++, cols[x]++;
    int first_row = 0, last_row = 23, first_col = 0, last_col = 23;
    while (first_row < 23 && !rows[first_row]) first_row++;
    while (last_row > 0 && !rows[last_row]) last_row--;
    while (first_col < 23 && !cols[first_col]) first_col++;
    while (last_col > 0 && !cols[last_col]) last_col--;
    ASSERT_LT(first_row, last_row) << direction;
    EXPECT_PIXEL(x0 + 12, y0 + 12, 0x000000);
    EXPECT_PIXEL(x0, y0, 0xFFFFFF);
    switch (direction) {
      case kArrowUp:
        EXPECT_LT(rows[first_row + 1], rows[last_row - 1]);
        break;
      case kArrowDown:
        EXPECT_GT(rows[first_row + 1], rows[last_row - 1]);
        break;
      case kArrowRight:
        EXPECT_GT(cols[first_col + 1], cols[last_col - 1]);
        break;
      case kArrowLeft:
        EXPECT_LT(cols[first_col + 1], cols[last_col - 1]);
        break;
    }
  }
}

// A 4 x 4 picture of four coloured columns, repeated from the frame's corner.
TEST_F(Look, TiledTexturesRepeatAtThePicturesSize) {
  const unsigned char colors[4][4] = {
      {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  unsigned char pixels[4 * 4 * 4];
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) std::copy(colors[x], colors[x] + 4, pixels + (y * 4 + x) * 4);
  Image image(pixels, 4, 4, 32);
  Texture texture(&image, GL_NEAREST, GL_NEAREST);
  auto* tiled = new TiledTextureFrame(&texture, kWhite);
  Show(new RecSizeFrame(tiled, 18 / float(kWidth), 8 / float(kHeight)), 80, 64);
  ASSERT_EQ(tiled->GetWidth(), 18);
  const unsigned rgb[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int y : {64, 71})
    for (int x = 80; x < 98; x++) EXPECT_PIXEL(x, y, rgb[(x - 80) % 4]);
  EXPECT_PIXEL(98, 64, kBackground);
  window()->ClearFrames();  // before the texture goes
}

// The picture stretched over the frame, which keeps its aspect: red on the left, blue
// on the right (filtered, and darkened at the very edges by the clamp).
TEST_F(Look, ImageFramesStretchThePicture) {
  const unsigned char pixels[] = {255, 0, 0, 0, 0, 255};
  Image image(pixels, 2, 1, 24);
  auto* frame = new ImageFrame(&image, kWhite);
  Show(new RecSizeFrame(frame, 64 / float(kWidth), 64 / float(kHeight)), 80, 64);
  ASSERT_EQ(frame->GetWidth(), 64);
  ASSERT_EQ(frame->GetHeight(), 32);
  unsigned left = Pixel(80 + 16, 64 + 16), right = Pixel(80 + 47, 64 + 16);
  EXPECT_GT(int(left >> 16), 240) << std::hex << left;
  EXPECT_LT(int(left & 255), 15) << std::hex << left;
  EXPECT_GT(int(right & 255), 240) << std::hex << right;
  EXPECT_LT(int(right >> 16), 15) << std::hex << right;
  EXPECT_PIXEL(80 + 20, 64 + 32, kBackground);
  window()->ClearFrames();  // before the image goes
}

// The button look, drawn straight through the view around a padded inner frame. In
// focus, a blue outline and a dotted one around the content; the dots end with it.
TEST_F(Look, ButtonLookUpDownAndFocused) {
  struct Case {
    bool is_down, is_focused;
    unsigned face;
  } cases[] = {{false, false, Rgb(0.9f, 0.9f, 0.9f)},
               {true, false, Rgb(0.75f, 0.75f, 0.77f)},
               {false, true, Rgb(0.9f, 0.9f, 0.9f)}};
  int x = 80;
  std::vector<std::unique_ptr<PaddedFrame>> inners;
  for (const Case& c : cases) {
    inners.emplace_back(new PaddedFrame(nullptr, 0));
    PaddedFrame* padded = inners.back().get();
    int l, t, r, b;
    gDefaultButtonView->OnResize(60, 30, c.is_down, &l, &t, &r, &b);
    padded->SetPadding(l, t, r, b);
    auto* button = new DrawnFrame(60, 30, [c, padded](KestFrame* f) {
      gDefaultButtonView->Render(f->GetX(), f->GetY(), f->GetX2(), f->GetY2(), c.is_down,
                                 c.is_focused, padded);
    });
    Show(button, x, 64);
    auto* after = Show(new HollowBoxFrame(new BoxFrame(20, 1), kRed), x, 120);
    int x2 = x + 59, y1 = 64, y2 = 64 + 29;
    EXPECT_PIXEL(x + 30, y1 + 15, c.face);
    EXPECT_PIXEL(x, y1 + 15, c.is_focused ? 0x0000FF : kBorderGrey);
    if (c.is_down) {
      EXPECT_PIXEL(x + 1, y1 + 1, Rgb(0.5f, 0.5f, 0.5f));
    } else {
      EXPECT_PIXEL(x + 30, y2 - 1, Rgb(0.5f, 0.5f, 0.5f));   // the bottom band
      EXPECT_PIXEL(x2 - 1, y1 + 15, Rgb(0.5f, 0.5f, 0.5f));  // the right band
    }
    if (!c.is_down && !c.is_focused) {
      EXPECT_PIXEL(x + 1, y1 + 1, 0xFFFFFF);  // the highlight
    }
    int dots = 0;
    for (int px = x + l + 1; px < x2 - r; px++) dots += IsNear(Pixel(px, y1 + l - 1), 0x0000FF);
    if (c.is_focused) {
      EXPECT_GT(dots, (x2 - r - x - l) / 3);
      EXPECT_LT(dots, (x2 - r - x - l) * 2 / 3);
    } else {
      EXPECT_EQ(dots, 0);
    }
    for (int px = after->GetX(); px <= after->GetX2(); px++)
      EXPECT_PIXEL(px, after->GetY(), 0xFF0000) << "a solid line drawn after the button";
    x += 80;
  }
}

// The scroll-bar look: the buttons drawn at the ends, the track between, the tab
// bevelled; a tab too short to have an inside draws nothing outside the bar.
TEST_F(Look, ScrollBarLook) {
  struct Case {
    int tab_x1, tab_x2;
  } cases[] = {{40, 79}, {60, 58}};
  int y = 64;
  for (const Case& c : cases) {
    auto *back = new SolidBoxFrame(kRed), *forward = new SolidBoxFrame(kGreen);
    Show(new RecSizeFrame(back, 16 / float(kWidth), 16 / float(kHeight)), 80, y);
    Show(new RecSizeFrame(forward, 16 / float(kWidth), 16 / float(kHeight)), 80 + 184, y);
    auto* bar = new DrawnFrame(200, 16, [c, back, forward](KestFrame* f) {
      gDefaultSliderView->Render(f->GetX(), f->GetY(), f->GetX2(), f->GetY2(), true, false,
                                 f->GetX() + c.tab_x1, f->GetY(), f->GetX() + c.tab_x2, f->GetY2(),
                                 back, forward);
    });
    Show(bar, 80, y);
    ThinkFrames(1);
    EXPECT_PIXEL(80 + 5, y + 8, 0xFF0000);                // the back button
    EXPECT_PIXEL(80 + 190, y + 8, 0x00FF00);              // the forward button
    EXPECT_PIXEL(80 + 20, y + 8, Rgb(0.7f, 0.7f, 0.7f));  // the track
    EXPECT_PIXEL(80 + 20, y, kBorderGrey);                // its edges
    EXPECT_PIXEL(80 + 20, y + 15, kBorderGrey);
    if (c.tab_x2 > c.tab_x1) {
      EXPECT_PIXEL(80 + 60, y + 8, Rgb(0.9f, 0.9f, 0.9f));  // the tab's face
      EXPECT_PIXEL(80 + c.tab_x1 - 1, y + 8, kBorderGrey);  // drawn a pixel longer
    }
    for (int x = 80; x < 280; x++) {
      EXPECT_PIXEL(x, y - 1, kBackground) << "above the bar";
      EXPECT_PIXEL(x, y + 16, kBackground) << "below the bar";
    }
    y += 40;
  }
}

// The prompt look: the selection behind the text and the cursor after it, blinking.
TEST_F(Look, TextPromptSelectionAndCursor) {
  struct Case {
    std::string text;
    int timer;
    bool is_cursor_shown;
  } cases[] = {{"ab", 0, true}, {"ab", 700, false}, {"", 100, true}};
  int y = 64;
  for (const Case& c : cases) {
    auto* text = Show(new TextFrame(c.text, gDefaultTextPromptView->GetTextStyle()), 80, y, -1);
    // Laid out now, with a renderer.
    int l, t, r, b;
    gDefaultTextPromptView->OnResize(100, 100, text, &l, &t, &r, &b);
    EXPECT_EQ(l, 1);
    EXPECT_GT(r, 0);
    int timer = c.timer;
    int width = text->GetWidth() + l + r;
    auto* prompt = new DrawnFrame(width, text->GetHeight(), [c, text, &timer](KestFrame* f) {
      gDefaultTextPromptView->Render(f->GetX(), f->GetY(), f->GetX2(), f->GetY2(),
                                     int(c.text.size()), &timer, 0, int(c.text.size()), true, text);
    });
    Show(prompt, 80, y);
    // The selection's light blue under the text, where there is text.
    bool has_selection = false, has_cursor = false;
    for (int py = y; py < y + text->GetHeight(); py++)
      for (int px = 80; px < 80 + width; px++) {
        unsigned p = Pixel(px, py);
        has_selection = has_selection || IsNear(p, Rgb(0.6f, 0.6f, 1));
        // The cursor: blue beyond the text (from the start of an empty text).
        if (px >= 80 + text->GetWidth() && (p & 0xFF) > 100 && (p >> 16) < 60) has_cursor = true;
      }
    EXPECT_EQ(has_selection, !c.text.empty()) << c.text << " " << c.timer;
    EXPECT_EQ(has_cursor, c.is_cursor_shown) << c.text << " " << c.timer;
    window()->ClearFrames();
    probe_ = AddProbeFrame();
    y += 40;
  }
}

}  // namespace
