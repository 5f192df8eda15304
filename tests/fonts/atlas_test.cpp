// Font faces and glyph atlases without a window: loading, sharing, the atlas against
// FreeType's own rendering, bold and italic, packing, and renderer measuring.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FontGlyphs.h"
#include "Kest/Font.h"
#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "support/files.h"

namespace {

// The caller owns the result and must delete it. Null stands for data that gives no usable face,
// and for a path that cannot be opened.
FontOutline* LoadOutline(const char* path) { return FontOutline::Load(InputStream(path)); }

// A bitmap-only face.
const char kBdfFont[] =
    "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
    "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
    "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 1000 0\n"
    "DWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\nENDFONT\n";

// FreeType's own rendering of one character, for comparison.
struct Reference {
  // These follow FreeType's axes: top counts rows upwards from the baseline, while the atlas
  // counts downwards, so a top of 14 matches a GetY1 of -14. The advance is in whole pixels.
  int left, top, width, rows, advance;
  std::vector<unsigned char> pixels;
};

// Opens a library and face of its own, so the result shares no state with the outline under test.
// The checks on FreeType's return codes record a failure but do not stop the function.
Reference RenderWithFreeType(const char* path, int size, char ch, bool italic) {
  FT_Library library;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
  // The size is in 1/64 points, and a resolution of 0 means 72 dpi, where a point is a pixel. So
  // size * 80 asks for 1.25 times the size: 19 gives 1520 / 64 = 23.75 pixels per em.
  FT_Set_Char_Size(face, 0, size * 80, 0, 0);
  if (italic) {
    // In 16.16 fixed point 0x10000 is 1 and 0x4CCC is about 0.3, so a point moves right by 0.3 of
    // its height above the baseline. The transform acts when a glyph is loaded, so it has to be
    // set before FT_Load_Char.
    FT_Matrix shear = {0x10000, 0x4CCC, 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);
  }
  // The cast keeps a negative char from turning into a huge character code. FT_LOAD_NO_BITMAP
  // skips bitmaps embedded in the face, so the pixels come from the outline.
  EXPECT_EQ(FT_Load_Char(face, (unsigned char)ch, FT_LOAD_NO_BITMAP | FT_LOAD_RENDER), 0);
  FT_GlyphSlot g = face->glyph;
  Reference r = {g->bitmap_left,           g->bitmap_top,
                 (int)g->bitmap.width,     (int)g->bitmap.rows,
                 (int)(g->advance.x / 64), {}};
  // Rows in FreeType's buffer lie pitch bytes apart, which may exceed the width. Copying pixel by
  // pixel drops the padding, and it must happen before FT_Done_Face, which frees the glyph slot.
  for (int y = 0; y < r.rows; y++)
    for (int x = 0; x < r.width; x++) r.pixels.push_back(g->bitmap.buffer[y * g->bitmap.pitch + x]);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return r;
}

// Cuts one glyph out of the atlas, row by row without padding, in the same order as
// Reference::pixels so the two compare directly. Edges are inclusive, hence the + 1; an empty
// glyph has x2 = x1 - 1 and gives an empty vector.
std::vector<unsigned char> AtlasPixels(const FontBitmap* bitmap, char ch) {
  std::vector<unsigned char> pixels;
  int w = bitmap->GetX2(ch) - bitmap->GetX1(ch) + 1, h = bitmap->GetY2(ch) - bitmap->GetY1(ch) + 1;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      pixels.push_back(
          *bitmap->GetImage()->GetPixel(bitmap->GetAtlasX(ch) + x, bitmap->GetAtlasY(ch) + y));
  return pixels;
}

// Ink's mean column over a band of rows of one glyph.
double InkCenter(const std::vector<unsigned char>& pixels, int w, int row1, int row2) {
  double sum = 0, weight = 0;
  for (int y = row1; y < row2; y++)
    for (int x = 0; x < w; x++) {
      sum += x * (double)pixels[y * w + x];
      weight += pixels[y * w + x];
    }
  // The band must hold some ink: a blank one divides 0 by 0, and the resulting NaN fails whatever
  // comparison uses it. row2 itself is not part of the band.
  return sum / weight;
}

class OutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    outline_ = LoadOutline(DEJAVU_SANS);
    // A fatal failure here makes gtest skip the test body, so the tests can use outline_ without
    // checking it.
    ASSERT_NE(outline_, nullptr);
  }
  // Deleting an outline that still holds bitmaps aborts, so a test has to release what it acquired
  // before it ends.
  void TearDown() override { delete outline_; }
  FontOutline* outline_ = nullptr;
};

}  // namespace

TEST(FontLoadTest, DamagedOrNonFontDataFailsCleanly) {
  std::string ttf = ReadFile(DEJAVU_SANS);
  // Guards the cases built from this data: an unread or tiny file would make the cut-down faces
  // meaningless.
  ASSERT_GT(ttf.size(), 100000u);
  std::string garbage(5000, '\0');
  // A repeatable byte pattern: i * 7919 % 251 stays within 0 to 250 and starts over after 251
  // bytes.
  for (size_t i = 0; i < garbage.size(); i++) garbage[i] = (char)(i * 7919 % 251);
  // Twelve bytes are just the leading table of a TrueType file, so it announces further tables
  // that are not there.
  std::string header_only = ttf.substr(0, 12);
  // The last case differs from the others: it is a well-formed font, but with bitmaps and no
  // outlines, and still has to be refused.
  const std::string cases[] = {"", "not a font at all", garbage, header_only, kBdfFont};
  TempDir dir;
  const std::string path = dir.Path("face");
  for (const std::string& data : cases) {
    WriteFile(path, data);
    EXPECT_EQ(LoadOutline(path.c_str()), nullptr) << data.size() << " bytes";
    EXPECT_EQ(Font::Load(InputStream(path.c_str())), nullptr);
    EXPECT_EQ(ShadowFont::Load(InputStream(path.c_str()), 0.05f, 0.05f, 0), nullptr);
  }
  EXPECT_EQ(LoadOutline("/nonexistent/dir/font.ttf"), nullptr);
}

TEST(FontLoadTest, TruncatedFaceNeverReadsPastItsData) {
  // FreeType may accept a cut face whose glyphs then fail; either way nothing crashes
  // and the characters without glyphs measure as empty.
  std::string ttf = ReadFile(DEJAVU_SANS);
  TempDir dir;
  const std::string path = dir.Path("face");
  // The cast gives the three values one type, which the braced list needs. The cuts go from little
  // more than the table directory to half the face.
  for (size_t cut : {1000u, 100000u, (unsigned)ttf.size() / 2}) {
    WriteFile(path, ttf.substr(0, cut));
    FontOutline* outline = LoadOutline(path.c_str());
    if (!outline) continue;
    FontBitmap* bitmap = outline->AcquireBitmap(16, 0);
    for (int ch = 0; ch < 128; ch++) {
      if (!bitmap->HasGlyph((char)ch)) {
        EXPECT_EQ(bitmap->GetAdvance((char)ch), 0);
      }
    }
    outline->ReleaseBitmap(16, 0);
    delete outline;
  }
}

TEST_F(OutlineTest, BitmapsAreSharedPerSizeAndStyle) {
  FontBitmap* plain = outline_->AcquireBitmap(12, 0);
  // Underline is not part of the bitmap key, so this adds a second reference to the plain bitmap
  // instead of building another.
  EXPECT_EQ(outline_->AcquireBitmap(12, kFontUnderline), plain);
  EXPECT_EQ(plain->GetRefCount(), 2);
  FontBitmap* bold = outline_->AcquireBitmap(12, kFontBold);
  FontBitmap* italic = outline_->AcquireBitmap(12, kFontItalic);
  FontBitmap* both = outline_->AcquireBitmap(12, kFontBold | kFontItalic | kFontUnderline);
  EXPECT_NE(bold, plain);
  EXPECT_NE(italic, plain);
  EXPECT_NE(both, bold);
  EXPECT_NE(both, italic);
  EXPECT_EQ(outline_->GetNumBitmaps(), 4);

  // Finds the plain bitmap although the flags differ from the first acquire. Its count goes from 2
  // to 1, so the bitmap stays; the next release removes it.
  outline_->ReleaseBitmap(12, kFontUnderline);
  EXPECT_EQ(outline_->GetNumBitmaps(), 4);
  outline_->ReleaseBitmap(12, 0);
  EXPECT_EQ(outline_->GetNumBitmaps(), 3);
  // The death check runs its statement in a child process, so the failed release leaves this
  // process's map as it was and the remaining releases still work.
  EXPECT_DEATH(outline_->ReleaseBitmap(12, 0), "bm_map->count\\(key\\) > 0");
  outline_->ReleaseBitmap(12, kFontBold);
  outline_->ReleaseBitmap(12, kFontItalic);
  outline_->ReleaseBitmap(12, kFontBold | kFontItalic);
  EXPECT_EQ(outline_->GetNumBitmaps(), 0);
}

TEST_F(OutlineTest, OutlineHoldingABitmapCannotBeDeleted) {
  outline_->AcquireBitmap(10, 0);
  // The delete takes place in the child process, so here the outline is still alive and its bitmap
  // still has to be released.
  EXPECT_DEATH(delete outline_, "bm_map->size\\(\\) == 0");
  outline_->ReleaseBitmap(10, 0);
}

TEST_F(OutlineTest, PixelSizesReachFreeTypeWithinBounds) {
  FontBitmap* one = outline_->AcquireBitmap(1, 0);
  // Sizes are clamped before the lookup: 0 and -40 become 1, and 1000000 becomes
  // kMaxFontPixelSize, so they share bitmaps with the bounds.
  EXPECT_EQ(outline_->AcquireBitmap(0, 0), one);
  EXPECT_EQ(outline_->AcquireBitmap(-40, 0), one);
  EXPECT_GT(one->GetAdvance('W'), 0);
  FontBitmap* big = outline_->AcquireBitmap(kMaxFontPixelSize, 0);
  EXPECT_EQ(outline_->AcquireBitmap(1000000, 0), big);
  // Releases with 1, -19 and -39, although 1, 0 and -40 were acquired. This works because
  // releasing clamps the size in the same way as acquiring.
  for (int i = 0; i < 3; i++) outline_->ReleaseBitmap(1 - 20 * i, 0);
  outline_->ReleaseBitmap(kMaxFontPixelSize, 0);
  outline_->ReleaseBitmap(1000000, 0);
  EXPECT_EQ(outline_->GetNumBitmaps(), 0);
}

TEST_F(OutlineTest, AtlasHoldsFreeTypesOwnRendering) {
  for (int flags : {0, kFontItalic}) {
    FontBitmap* bitmap = outline_->AcquireBitmap(19, flags);
    int ascent = 0, descent = 0;
    for (int c = 0; c < 128; c++) {
      char ch = (char)c;
      Reference ref = RenderWithFreeType(DEJAVU_SANS, 19, ch, flags & kFontItalic);
      ASSERT_TRUE(bitmap->HasGlyph(ch)) << c;
      EXPECT_EQ(bitmap->GetX1(ch), ref.left) << c;
      EXPECT_EQ(bitmap->GetY1(ch), -ref.top) << c;
      EXPECT_EQ(bitmap->GetX2(ch) - bitmap->GetX1(ch) + 1, ref.width) << c;
      EXPECT_EQ(bitmap->GetY2(ch) - bitmap->GetY1(ch) + 1, ref.rows) << c;
      EXPECT_EQ(bitmap->GetAdvance(ch), ref.advance) << c;
      EXPECT_EQ(AtlasPixels(bitmap, ch), ref.pixels) << c;
      ascent = std::max(ascent, ref.top);
      // The lowest row of a glyph is rows - top - 1 below the baseline: 18 rows with a top of 14
      // reach row 3. Starting from 0 keeps glyphs that end above the baseline from making the
      // descent negative.
      descent = std::max(descent, ref.rows - ref.top - 1);
    }
    // The replacement slot is the missing glyph, which code 1 renders as in this face.
    EXPECT_EQ(bitmap->GetAscent(), ascent);
    EXPECT_EQ(bitmap->GetDescent(), descent);
    EXPECT_EQ(bitmap->GetUnderlinePos(), bitmap->GetDescent() / 3);
    // The underline runs from a third to half of the descent, but is at least one row high. A
    // descent of 12 gives 6 - 4 = 2 rows; a descent of 3 gives 1 - 1 = 0, raised to 1.
    EXPECT_EQ(bitmap->GetUnderlineHeight(),
              std::max(bitmap->GetDescent() / 2 - bitmap->GetDescent() / 3, 1));
    // Power-of-two sides; every glyph inside.
    int w = bitmap->GetAtlasWidth(), h = bitmap->GetAtlasHeight();
    // Clearing the lowest set bit leaves 0 for a power of two: 128 & 127 is 0, while 96 & 95 is
    // 64.
    EXPECT_EQ(w & (w - 1), 0);
    EXPECT_EQ(h & (h - 1), 0);
    EXPECT_EQ(bitmap->GetImage()->GetInternalHeight(), h);
    for (int c = 0; c < kNumFontGlyphs; c++) {
      char ch = (char)c;
      // The sum is the column just past the glyph, so it may equal the width when the glyph
      // touches the edge.
      EXPECT_LE(bitmap->GetAtlasX(ch) + bitmap->GetX2(ch) - bitmap->GetX1(ch) + 1, w);
      EXPECT_LE(bitmap->GetAtlasY(ch) + bitmap->GetY2(ch) - bitmap->GetY1(ch) + 1, h);
    }
    outline_->ReleaseBitmap(19, flags);
  }
}

TEST_F(OutlineTest, ItalicLeansRightAndKeepsTheAdvance) {
  FontBitmap* plain = outline_->AcquireBitmap(40, 0);
  FontBitmap* italic = outline_->AcquireBitmap(40, kFontItalic);
  int w = italic->GetX2('l') - italic->GetX1('l') + 1,
      h = italic->GetY2('l') - italic->GetY1('l') + 1;
  std::vector<unsigned char> pixels = AtlasPixels(italic, 'l');
  // The middles of the top and bottom quarters lie about 3/4 of the height apart, so a shear of
  // 0.3 should part their ink by about 0.225 h. Asking for 0.15 h leaves room for rounding: with h
  // = 36, about 8.1 columns against a limit of 5.4.
  EXPECT_GT(InkCenter(pixels, w, 0, h / 4) - InkCenter(pixels, w, 3 * h / 4, h), 0.3 * h / 2);
  // The sheared stem should gain about 0.3 h in width, so more than h / 4 is expected.
  EXPECT_GT(w, plain->GetX2('l') - plain->GetX1('l') + 1 + h / 4);
  EXPECT_EQ(italic->GetAdvance('l'), plain->GetAdvance('l'));
  outline_->ReleaseBitmap(40, 0);
  outline_->ReleaseBitmap(40, kFontItalic);
}

TEST_F(OutlineTest, BoldWidensEveryGlyphByABoxSum) {
  for (int size : {12, 30}) {
    FontBitmap* plain = outline_->AcquireBitmap(size, 0);
    FontBitmap* bold = outline_->AcquireBitmap(size, kFontBold);
    // The tallest glyph sets the widening for all.
    int tallest = 0;
    for (int c = 0; c < kNumFontGlyphs; c++)
      tallest = std::max(tallest, plain->GetY2((char)c) - plain->GetY1((char)c));
    // The edges are inclusive, so tallest is the height less one. Up to 29 widens by 1, and 30 to
    // 59 by 2, which is why the two sizes give different results.
    int widen = tallest / 30 + 1;
    EXPECT_EQ(widen, size == 12 ? 1 : 2);
    for (char ch : {'H', 'o', ' ', '.'}) {
      EXPECT_EQ(bold->GetX1(ch), plain->GetX1(ch));
      EXPECT_EQ(bold->GetX2(ch), plain->GetX2(ch) + widen) << ch;
      EXPECT_EQ(bold->GetY1(ch), plain->GetY1(ch));
      EXPECT_EQ(bold->GetY2(ch), plain->GetY2(ch));
      EXPECT_EQ(bold->GetAdvance(ch), plain->GetAdvance(ch) + widen);
      int w = plain->GetX2(ch) - plain->GetX1(ch) + 1, h = plain->GetY2(ch) - plain->GetY1(ch) + 1;
      std::vector<unsigned char> old = AtlasPixels(plain, ch), wide = AtlasPixels(bold, ch);
      // Stops before the loops below index wide with the new row length, which would run past its
      // end if the size were wrong.
      ASSERT_EQ((int)wide.size(), (w + widen) * h);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w + widen; x++) {
          int sum = 0;
          // A bold pixel adds up the plain pixels from x - widen to x, cut off at the row's ends.
          // With w = 3 and widen = 1, column 0 takes plain column 0 alone and column 3 takes plain
          // column 2 alone.
          for (int k = std::max(0, x - widen); k <= std::min(x, w - 1); k++) sum += old[y * w + k];
          ASSERT_EQ(wide[y * (w + widen) + x], std::min(sum, 255)) << ch << " " << x << "," << y;
        }
    }
    outline_->ReleaseBitmap(size, 0);
    outline_->ReleaseBitmap(size, kFontBold);
  }
}

TEST_F(OutlineTest, HighBytesShareTheReplacementGlyph) {
  FontBitmap* bitmap = outline_->AcquireBitmap(16, 0);
  Reference missing = RenderWithFreeType(DEJAVU_SANS, 16, '\x01', false);
  for (int c : {128, 0xA9, 0xE9, 0xFF}) {
    char ch = (char)c;
    // Where char is signed these values are negative, so GlyphSlot has to map them to the shared
    // slot before they can index an array.
    EXPECT_EQ(GlyphSlot(ch), kReplacementGlyph);
    EXPECT_TRUE(bitmap->HasGlyph(ch));
    EXPECT_EQ(bitmap->GetAtlasX(ch), bitmap->GetAtlasX((char)kReplacementGlyph));
    EXPECT_EQ(bitmap->GetAdvance(ch), missing.advance);
    EXPECT_EQ(AtlasPixels(bitmap, ch), missing.pixels);
  }
  outline_->ReleaseBitmap(16, 0);
}

// ---- Packing on made-up glyph sets ----------------------------------------------------

namespace {

// Glyph sets of given sizes, every pixel its slot number.
class Glyphs {
 public:
  // A null bitmap marks a slot without a glyph, and x2 = x1 - 1 gives it zero width. Both must
  // hold for the slots a test does not fill.
  Glyphs() {
    for (int i = 0; i < kNumFontGlyphs; i++) {
      bitmaps[i] = nullptr;
      x1[i] = y1[i] = 0;
      x2[i] = y2[i] = -1;
      advance[i] = 0;
    }
  }
  // The pixel arrays stay with this object, even after Make has passed them to a FontBitmap.
  ~Glyphs() {
    for (unsigned char* b : bitmaps) delete[] b;
  }
  // top is the number of rows above the baseline. With h = 10 and top = 10 the glyph covers rows
  // -10 to -1; with the default top of 0 it hangs from row 0 downwards. A zero size still
  // allocates a non-null array, so the slot counts as present but empty.
  void Add(int slot, int w, int h, int top = 0) {
    // Lets a slot be filled twice without leaking the first array.
    delete[] bitmaps[slot];
    bitmaps[slot] = new unsigned char[w * h];
    std::fill(bitmaps[slot], bitmaps[slot] + w * h, (unsigned char)slot);
    y1[slot] = -top;
    x2[slot] = w - 1;
    y2[slot] = -top + h - 1;
    advance[slot] = w;
  }
  // The caller owns the new bitmap.
  FontBitmap* Make() { return new FontBitmap(bitmaps, x1, y1, x2, y2, advance); }

  unsigned char* bitmaps[kNumFontGlyphs];
  int x1[kNumFontGlyphs], y1[kNumFontGlyphs], x2[kNumFontGlyphs], y2[kNumFontGlyphs];
  int advance[kNumFontGlyphs];
};

}  // namespace

TEST(AtlasPackingTest, ShelvesFillToTheEdgeExactly) {
  Glyphs g;
  g.Add(1, 32, 10);
  g.Add(2, 32, 12);  // right edge exactly on the atlas edge: same shelf
  g.Add(3, 1, 5);    // does not fit: a new shelf below the taller glyph
  std::unique_ptr<FontBitmap> b(g.Make());
  EXPECT_EQ(b->GetAtlasWidth(), 64);
  EXPECT_EQ(b->GetAtlasX('\x02'), 32);
  EXPECT_EQ(b->GetAtlasY('\x02'), 0);
  EXPECT_EQ(b->GetAtlasX('\x03'), 0);
  EXPECT_EQ(b->GetAtlasY('\x03'), 12);
  EXPECT_EQ(b->GetAtlasHeight(), 32);  // 17 rows used: halved from 64 while they fit
  // The last pixel of glyph 2, in the atlas's rightmost column. The next check reads the last row
  // of glyph 3, which is 12 + 5 - 1 = 16.
  EXPECT_EQ(*b->GetImage()->GetPixel(63, 11), 2);
  EXPECT_EQ(*b->GetImage()->GetPixel(0, 16), 3);
  EXPECT_FALSE(b->HasGlyph('A'));
  // A slot without a glyph has no place in the atlas, which -1 reports.
  EXPECT_EQ(b->GetAtlasX('A'), -1);
}

TEST(AtlasPackingTest, WideGlyphDoublesBothSidesThenHeightIsTrimmed) {
  Glyphs g;
  // 100 columns do not fit into 64, so the sides double to 128. With 8 rows used, the height is
  // then halved from 128 down to 8, while the width stays.
  g.Add(65, 100, 8);
  g.Add(66, 20, 8);
  std::unique_ptr<FontBitmap> b(g.Make());
  EXPECT_EQ(b->GetAtlasWidth(), 128);
  EXPECT_EQ(b->GetAtlasHeight(), 8);
  EXPECT_EQ(b->GetAtlasX('B'), 100);
  float tu1, tv1, tu2, tv2;
  b->GetTexCoords('B', &tu1, &tv1, &tu2, &tv2);
  EXPECT_FLOAT_EQ(tu1, 100 / 128.0f);
  // The right texture edge is exclusive: columns 100 to 119 end at 120 / 128. The bottom edge is 8
  // / 8 in the same way.
  EXPECT_FLOAT_EQ(tu2, 120 / 128.0f);
  EXPECT_FLOAT_EQ(tv1, 0);
  EXPECT_FLOAT_EQ(tv2, 1);
}

TEST(AtlasPackingTest, EmptyGlyphsTakeAPlaceButNoArea) {
  Glyphs g;
  g.Add(32, 0, 0);  // a space
  g.Add(33, 10, 10, 10);
  std::unique_ptr<FontBitmap> b(g.Make());
  EXPECT_TRUE(b->HasGlyph(' '));
  EXPECT_EQ(b->GetAtlasX(' '), 0);
  // The space before it took no columns, so both glyphs start at the same place.
  EXPECT_EQ(b->GetAtlasX('!'), 0);
  EXPECT_EQ(b->GetAscent(), 10);
  EXPECT_EQ(b->GetDescent(), 0);  // nothing below the baseline
  EXPECT_EQ(b->GetUnderlinePos(), 0);
  EXPECT_EQ(b->GetUnderlineHeight(), 1);
}

TEST(AtlasPackingTest, NoRowsAtAllStillEnds) {
  Glyphs g;
  g.Add(32, 0, 0);
  std::unique_ptr<FontBitmap> b(g.Make());
  // Zero rows would fit into any height, so the halving needs a floor, here 4, to come to an end.
  EXPECT_EQ(b->GetAtlasHeight(), 4);
  Glyphs none;
  std::unique_ptr<FontBitmap> empty(none.Make());
  EXPECT_EQ(empty->GetAscent(), 0);
  EXPECT_EQ(empty->GetUnderlineHeight(), 1);
}

TEST(GlyphWideningTest, EmptyGlyphsBecomeWidenColumnsWide) {
  GlyphSet glyphs;
  // A zero-length array is still non-null, which is what tells an empty glyph from a missing one.
  glyphs.bitmaps[32] = new unsigned char[0];
  glyphs.advance[32] = 5;
  glyphs.bitmaps[65] = new unsigned char[2 * 40];
  std::fill(glyphs.bitmaps[65], glyphs.bitmaps[65] + 80, (unsigned char)200);
  glyphs.x2[65] = 1;
  glyphs.y1[65] = -40;
  glyphs.y2[65] = -1;
  // The tallest glyph spans rows -40 to -1, a difference of 39, and 39 / 30 + 1 = 2.
  EXPECT_EQ(GetBoldWidening(glyphs), 2);
  WidenGlyphs(&glyphs);
  EXPECT_EQ(glyphs.x2[32] - glyphs.x1[32] + 1, 2);
  EXPECT_EQ(glyphs.advance[32], 7);
  // 200, 200 widened by 2: 200, 255 (400 clamped), 255, 200.
  EXPECT_EQ(glyphs.x2[65], 3);
  const unsigned char expected[] = {200, 255, 255, 200};
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 4; x++) ASSERT_EQ(glyphs.bitmaps[65][y * 4 + x], expected[x]);
}

// ---- Fonts and renderers, measured -----------------------------------------------------

TEST(FontRendererTest, RenderersPerKeyShareBitmaps) {
  std::unique_ptr<Font> font(Font::Load(InputStream(DEJAVU_SANS)));
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(IsLiveFont(font.get()));
  // Renderers are keyed with the underline flag but bitmaps without it, so these two renderers
  // differ and yet share one bitmap.
  TextRenderer* underlined = font->AcquireRenderer(12, kFontUnderline);
  TextRenderer* plain = font->AcquireRenderer(12, 0);
  EXPECT_NE(underlined, plain);
  EXPECT_EQ(underlined->GetBitmap(), plain->GetBitmap());
  EXPECT_EQ(plain->GetBitmap()->GetRefCount(), 2);
  EXPECT_EQ(font->AcquireRenderer(12, 0), plain);
  EXPECT_EQ(plain->GetRefCount(), 2);
  // Two releases answer the two acquires of the plain renderer. The second removes it, and the
  // underlined renderer alone keeps the bitmap alive.
  plain->Release();
  plain->Release();
  EXPECT_EQ(font->GetNumRenderers(), 1);
  EXPECT_DEATH(font->ReleaseRenderer(12, 0), "rend_map->count\\(key\\) > 0");
  // The reset happens in the child process; here the font still exists and can be reset once the
  // last renderer is released.
  EXPECT_DEATH(font.reset(), "bm_map->size\\(\\) == 0");
  underlined->Release();
  EXPECT_EQ(font->GetOutline()->GetNumBitmaps(), 0);
  // The address has to be saved before the reset, after which get() would return null. IsLiveFont
  // is given the stale pointer just to look it up.
  Font* gone = font.get();
  font.reset();
  EXPECT_FALSE(IsLiveFont(gone));
}

TEST(FontRendererTest, MeasuringFollowsGlyphEdges) {
  std::unique_ptr<Font> font(Font::Load(InputStream(DEJAVU_SANS)));
  TextRenderer* r = font->AcquireRenderer(19, 0);
  EXPECT_EQ(r->GetTextWidth("", true, true), 0);
  for (char ch : {'A', 'j', 'f', '.'}) {
    // As both first and last, a character measures from its left ink edge to the further of its
    // advance and its right ink edge. With an advance of 10, X1 = 1 and X2 = 10 that is 11 - 1 =
    // 10.
    EXPECT_EQ(r->GetTextWidth(std::string(1, ch), true, true),
              std::max(r->GetAdvance(ch), r->GetX2(ch) + 1) - r->GetX1(ch));
    EXPECT_EQ(r->GetCharWidth(ch, false, false), r->GetAdvance(ch));
  }
  // Inner characters count with their plain advances, and no kerning is applied even to a pair
  // like this one.
  EXPECT_EQ(r->GetTextWidth("AV", false, false), r->GetAdvance('A') + r->GetAdvance('V'));
  // The rows from -ascent to descent are counted inclusively, so the baseline row adds 1.
  EXPECT_EQ(r->GetFullHeight(), r->GetAscent() + r->GetDescent() + 1);
  // Bytes of 128 and above measure as the replacement glyph.
  std::string high = "\x80\xe9\xff";
  EXPECT_EQ(r->GetTextWidth(high, false, false), 3 * r->GetAdvance((char)kReplacementGlyph));
  r->Release();
}

TEST(FontRendererTest, ShadowWidensBoxesNotAdvances) {
  std::unique_ptr<ShadowFont> font(ShadowFont::Load(InputStream(DEJAVU_SANS), 0.05f, 0.05f, 0));
  ASSERT_NE(font, nullptr);
  // Both fonts borrow the outline of the first. Being declared later, they are destroyed before
  // it.
  std::unique_ptr<ShadowFont> zero(new ShadowFont(font->GetOutline(), false, 0, 0, 0.5f));
  std::unique_ptr<ShadowFont> left(new ShadowFont(font->GetOutline(), false, -0.1f, -0.1f, 0.5f));
  for (int size : {12, 19, 40}) {
    TextRenderer* r = font->AcquireRenderer(size, 0);
    const FontBitmap* b = r->GetBitmap();
    // The offset is a share of the ascent plus one pixel, truncated, so a shadow stays visible at
    // small sizes: an ascent of 20 gives 2, and a factor of 0 gives 1. Negative factors move one
    // pixel the other way.
    int d = (int)(b->GetAscent() * 0.05f + 1);
    EXPECT_EQ(font->GetShadowDx(b), d);
    EXPECT_EQ(font->GetShadowDy(b), d);
    EXPECT_EQ(zero->GetShadowDx(b), 1);
    EXPECT_EQ(left->GetShadowDx(b), (int)(b->GetAscent() * -0.1f - 1));
    EXPECT_EQ(r->GetX1('A'), b->GetX1('A'));
    EXPECT_EQ(r->GetX2('A'), b->GetX2('A') + d);
    EXPECT_EQ(r->GetAdvance('A'), b->GetAdvance('A'));
    EXPECT_EQ(r->GetAscent(), b->GetAscent());
    EXPECT_EQ(r->GetFullHeight(), b->GetAscent() + b->GetDescent() + d + 1);
    // A shadow to the left moves the left edge, where one to the right moves X2. Likewise a
    // negative Dy lifts the top, so subtracting it makes the ascent larger.
    EXPECT_EQ(left->GetX1(b, 'A'), b->GetX1('A') + left->GetShadowDx(b));
    EXPECT_EQ(left->GetAscent(b), b->GetAscent() - left->GetShadowDy(b));
    r->Release();
  }
}

TEST(GradientFontTest, ProfileRules) {
  std::unique_ptr<FontOutline> outline(LoadOutline(DEJAVU_SANS));
  std::vector<float> pos = {-0.5f, 0.5f}, bright = {0.5f, 0.5f};
  GradientFont font(outline.get(), 1.0f, 0.0f, pos, bright);
  typedef std::vector<float> Stops;
  // Inner stops must ascend, lie strictly between -1 and 1, and come with one brightness apiece;
  // the three constructions break these rules in turn.
  EXPECT_DEATH(GradientFont(outline.get(), 1, 0, Stops{0.5f, -0.5f}, Stops{1, 1}), "mid_pos");
  EXPECT_DEATH(GradientFont(outline.get(), 1, 0, Stops{1.0f}, Stops{1}), "mid_pos");
  EXPECT_DEATH(GradientFont(outline.get(), 1, 0, Stops{0.0f}, Stops{}),
               "mid_pos.size\\(\\) == mid_brightness.size\\(\\)");

  TextRenderer* r = font.AcquireRenderer(40, 0);
  const FontBitmap* b = r->GetBitmap();
  int ascent = b->GetAscent(), descent = b->GetDescent();
  std::vector<int> ys;
  std::vector<float> br;
  // The whole line: top, the two inner stops, bottom.
  font.GetProfile(b, -ascent, descent, &ys, &br);
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_EQ(ys[0], -ascent);
  // Negative stops scale with the ascent and positive ones with the descent, both truncated
  // towards the baseline: -0.5 of an ascent of 37 is row -18.
  EXPECT_EQ(ys[1], (int)(ascent * -0.5f));
  EXPECT_EQ(ys[2], (int)(descent * 0.5f));
  EXPECT_EQ(ys[3], descent);
  EXPECT_FLOAT_EQ(br[0], 1);
  EXPECT_FLOAT_EQ(br[1], 0.5f);
  EXPECT_FLOAT_EQ(br[3], 0);
  // Inside one band: both ends interpolated.
  int top = (int)(ascent * -0.5f) + 2, bottom = -2;
  font.GetProfile(b, top, bottom, &ys, &br);
  // No inner stop lies between these rows, so the profile is just the two ends. Both neighbouring
  // stops have brightness 0.5, and so has anything interpolated between them.
  ASSERT_EQ(ys.size(), 2u);
  EXPECT_EQ(ys[0], top);
  EXPECT_EQ(ys[1], bottom);
  EXPECT_FLOAT_EQ(br[0], 0.5f);
  // One row on the last stop still makes a strip.
  font.GetProfile(b, descent, descent, &ys, &br);
  // Both entries can name the same row; a single entry would leave the strip without a second end.
  ASSERT_EQ(ys.size(), 2u);
  r->Release();
}

TEST(FreeTypeLibraryTest, FontsOutliveTheLibraryHandle) {
  FontOutline* outline = LoadOutline(DEJAVU_SANS);
  ASSERT_NE(outline, nullptr);
  // Closing a FreeType library also destroys the faces opened from it, so the outline must not
  // touch its face afterwards, not even in its destructor.
  CloseFreeTypeLibrary();
  // The face went with the handle: no glyphs, no crash.
  FontBitmap* b = outline->AcquireBitmap(12, 0);
  EXPECT_FALSE(b->HasGlyph('A'));
  outline->ReleaseBitmap(12, 0);
  delete outline;
  // Asking for the library after it was closed opens it again, so new fonts can be loaded.
  EXPECT_NE(GetFreeTypeLibrary(), nullptr);
  std::unique_ptr<FontOutline> again(LoadOutline(DEJAVU_SANS));
  EXPECT_NE(again, nullptr);
}
