// The pixel model: padding, conversion, transparent colours, colour keys, detection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "image_test_support.h"

namespace {

// A 24-bit BMP of w x h from packed top-down RGB.
Bytes MakeBmp24(int w, int h, const Bytes& rgb) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 2 has 6 bytes of pixels and a row of
  // 8.
  int row = (w * 3 + 3) / 4 * 4;
  Bytes b = {'B', 'M'};
  // 54 is the 14-byte file header and the 40-byte info header together, so it is also the offset
  // of the pixels written below.
  Put32(&b, 54 + row * h);
  Put32(&b, 0);
  Put32(&b, 54);
  Put32(&b, 40);
  Put32(&b, w);
  Put32(&b, h);
  Put16(&b, 1);
  Put16(&b, 24);
  for (int i = 0; i < 6; i++) Put32(&b, 0);
  // A positive height in the header means that the bottom row comes first, and each pixel is
  // stored as blue, green, red.
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++) {
      const unsigned char* p = &rgb[(y * w + x) * 3];
      b.insert(b.end(), {p[2], p[1], p[0]});
    }
    b.resize(b.size() + row - w * 3);
  }
  return b;
}

TEST(ImageTest, InternalSizesArePowersOfTwoFromFour) {
  const unsigned int in[] = {0, 1, 4, 5, 8, 100, 128, 129, 65536};
  const int out[] = {4, 4, 4, 8, 8, 128, 128, 256, 65536};
  for (int i = 0; i < 9; i++) EXPECT_EQ(Image::GetInternalSize(in[i]), out[i]) << in[i];
}

TEST(ImageTest, PaddingRepeatsTheLastColumnAndRowOnly) {
  Bytes rgb;
  for (int i = 0; i < 3 * 5; i++) rgb.insert(rgb.end(), {(unsigned char)(i + 1), 7, 9});
  Image image(rgb.data(), 3, 5, 24);
  ASSERT_EQ(image.GetInternalWidth(), 4);
  ASSERT_EQ(image.GetInternalHeight(), 8);
  for (int y = 0; y < 8; y++) {
    for (int x = 0; x < 4; x++) {
      // The 3 x 5 picture sits in a 4 x 8 buffer. Column 3 repeats column 2 and row 5 repeats row
      // 4, so (3, 5) holds the pixel of (2, 4), whose first byte is 15; rows 6 and 7 stay zero.
      int sx = x < 3 ? x : 2, sy = y < 5 ? y : 4;
      bool inside = y < 6;  // row 5 repeats row 4, its repeated pixel included
      unsigned char expected[3] = {0, 0, 0};
      if (inside) memcpy(expected, &rgb[(sy * 3 + sx) * 3], 3);
      EXPECT_EQ(memcmp(image.GetPixel(x, y), expected, 3), 0) << x << "," << y;
    }
  }
}

TEST(ImageTest, OnePixelFillsItsCornerOfTheFourByFour) {
  unsigned char grey_alpha[2] = {90, 200};
  Image image(grey_alpha, 1, 1, 16);
  EXPECT_EQ(image.GetInternalWidth(), 4);
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 4; x++) {
      // One repeated column and one repeated row, with the pixel where they cross, make a 2 x 2
      // corner; the other twelve pixels stay zero.
      bool copied = x <= 1 && y <= 1;
      EXPECT_EQ(image.GetPixel(x, y)[0], copied ? 90 : 0) << x << "," << y;
      EXPECT_EQ(image.GetPixel(x, y)[1], copied ? 200 : 0) << x << "," << y;
    }
  }
  Image exact(4, 4, 32);  // already a power of two: no padding at all
  EXPECT_EQ(exact.GetInternalWidth(), 4);
  EXPECT_EQ(exact.GetInternalHeight(), 4);
}

TEST(ImageTest, ConvertResamplesAndChangesFormat) {
  const unsigned char rgba[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 1, 2, 3, 4};
  Image source(rgba, 2, 2, 32);
  std::unique_ptr<Image> big(source.Convert(4, 4, 32));
  // Doubling the size takes the nearest source pixel without blending: (3, 3) reads (1, 1), the
  // bytes 1, 2, 3, 4.
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(memcmp(big->GetPixel(x, y), rgba + ((y / 2) * 2 + x / 2) * 4, 4), 0);

  std::unique_ptr<Image> grey(source.Convert(2, 2, 16));
  // Pixel (1, 0) is 50, 60, 70, 80: its grey is the plain mean, 60, and its alpha is carried over.
  // The 8-bit form below keeps the alpha alone.
  EXPECT_EQ(grey->GetPixel(1, 0)[0], (50 + 60 + 70) / 3);
  EXPECT_EQ(grey->GetPixel(1, 0)[1], 80);

  std::unique_ptr<Image> alpha(source.Convert(2, 2, 8));
  EXPECT_EQ(alpha->GetPixel(0, 1)[0], 120);
}

TEST(ImageTest, TransparentPixelsTakeTheirNeighboursColours) {
  Bytes rgba;
  for (int i = 0; i < 16; i++) rgba.insert(rgba.end(), {255, 0, 0, 255});
  rgba[(1 * 4 + 1) * 4 + 3] = 0;  // (1, 1): transparent, surrounded by red
  rgba[(1 * 4 + 1) * 4 + 1] = 99;
  Image image(rgba.data(), 4, 4, 32);
  // All nine red values are 255, so the mean stays 255. Green is 99 in the pixel itself and 0 in
  // its eight neighbours, which gives 11. Alpha must stay 0, or the pixel would become visible.
  image.FillTransparentColors();
  const unsigned char* p = image.GetPixel(1, 1);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 99 / 9);  // its own old colour counts as one of nine
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 0);
}

// The fill as defined, pixel by pixel with wrapping neighbours: the lean one must give
// the same bytes.
void ReferenceFill(Image* image) {
  // These are the padded sizes, because the fill covers the padding and wraps at its edges, not at
  // those of the picture.
  int w = image->GetInternalWidth(), h = image->GetInternalHeight(), size = image->GetBpp() / 8;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      unsigned char* p = image->GetPixel(x, y);
      // Alpha is the last byte in both the 16-bit and the 32-bit format. Pixels are changed in
      // place, so one filled earlier feeds its later neighbours: the scan order is part of the
      // result.
      if (p[size - 1] != 0) continue;
      for (int c = 0; c < size - 1; c++) {
        int sum = 0;
        // Adding w and h before the remainder keeps the index from going negative: at x = 0, dx =
        // -1 reads column w - 1.
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++)
            sum += image->GetPixel((x + dx + w) % w, (y + dy + h) % h)[c];
        p[c] = (unsigned char)(sum / 9);
      }
    }
  }
}

// Pictures with wide zero padding, transparent runs, stray colour under alpha 0 and
// transparent pixels on the wrapping edges.
TEST(ImageTest, FillMatchesItsDefinitionByteForByte) {
  struct Case {
    int width, height, bpp;
  } cases[] = {{4, 4, 32}, {5, 3, 32}, {37, 23, 32}, {64, 9, 32}, {3, 70, 16}, {33, 17, 16}};
  unsigned int seed = 12345;
  // A fixed seed gives the same pictures on every run. The comma expression first steps the seed,
  // whose unsigned overflow wraps by definition, then returns its bits 16 to 23.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  for (const Case& c : cases) {
    int size = c.bpp / 8;
    Bytes pixels((size_t)c.width * c.height * size);
    for (size_t i = 0; i < pixels.size(); i += size) {
      for (int k = 0; k < size; k++) pixels[i + k] = (unsigned char)next();
      unsigned r = next();
      if (r < 100) pixels[i + size - 1] = 0;    // transparent, colour kept
      if (r < 30) memset(&pixels[i], 0, size);  // transparent black
    }
    Image ours(pixels.data(), c.width, c.height, c.bpp),
        reference(pixels.data(), c.width, c.height, c.bpp);
    ours.FillTransparentColors();
    ReferenceFill(&reference);
    // The comparison covers the whole padded buffer, so a difference in the padding fails too.
    size_t bytes = (size_t)ours.GetInternalWidth() * ours.GetInternalHeight() * size;
    EXPECT_EQ(memcmp(ours.GetPixels(), reference.GetPixels(), bytes), 0)
        << c.width << "x" << c.height << " at " << c.bpp;
  }
  // A picture with no transparent pixel still colours its padding near the edges.
  Bytes red;
  for (int i = 0; i < 5 * 3; i++) red.insert(red.end(), {200, 10, 10, 255});
  Image opaque(red.data(), 5, 3, 32), reference(red.data(), 5, 3, 32);
  opaque.FillTransparentColors();
  ReferenceFill(&reference);
  EXPECT_EQ(memcmp(opaque.GetPixels(), reference.GetPixels(), 8 * 4 * 4), 0);
  // Column 5 repeats the opaque column 4, while column 6 starts as zero with alpha 0. Three of the
  // nine pixels around (6, 0) are red 200, so it becomes 600 / 9 = 66.
  EXPECT_NE(opaque.GetPixel(6, 0)[0], 0);
}

// Every format to every other at the same size (the direct rows) and resampled.
TEST(ImageTest, ConvertGivesEachFormatsReading) {
  Bytes rgba = MakePattern(7, 5, true, false);
  Image source32(rgba.data(), 7, 5, 32);
  for (int from : {8, 16, 24, 32}) {
    std::unique_ptr<Image> source(source32.Convert(7, 5, from));
    for (int to : {8, 16, 24, 32}) {
      if (from == 24 && to == 8) continue;  // the fill needs colour bytes
      // Width 7 keeps the size, 3 shrinks and 12 stretches. Column x reads column x * 7 / width:
      // at width 3 these are 0, 2 and 4, and at width 12 the last is 6.
      for (int width : {7, 3, 12}) {
        std::unique_ptr<Image> out(source->Convert(width, 5, to));
        // The source is read back after its own conversion, so the expected values start from what
        // the from format could hold, not from the first pattern.
        Bytes in = ToRgba(*source), got = ToRgba(*out);
        for (int y = 0; y < 5; y++) {
          for (int x = 0; x < width; x++) {
            const unsigned char* s = &in[(y * 7 + x * 7 / width) * 4];
            const unsigned char* g = &got[(y * width + x) * 4];
            unsigned char grey = (unsigned char)((s[0] + s[1] + s[2]) / 3);
            unsigned char want[4] = {s[0], s[1], s[2], s[3]};
            // An 8-bit picture holds only alpha, and ToRgba reads its colour as white; a 24-bit
            // one has no alpha and reads as opaque.
            if (to == 8) want[0] = want[1] = want[2] = 255;
            if (to == 16) want[0] = want[1] = want[2] = grey;
            if (to == 24) want[3] = 255;
            ASSERT_EQ(memcmp(g, want, 4), 0) << from << " to " << to << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(ImageTest, ColorKeyWithTolerance) {
  TempDir dir;
  // Against the key 215, 126, 126 the first pixel is equal, the second is off by 5 in red and 4 in
  // blue, the third is black and the fourth is off by 1 in red. Tolerance 0 clears only the first;
  // 10 clears all but the black one.
  Bytes rgb = {215, 126, 126, 220, 126, 130, 0, 0, 0, 216, 126, 126};
  WriteBytes(dir.Path("key.bmp"), MakeBmp24(2, 2, rgb));
  Color key(215 / 255.0f, 126 / 255.0f, 126 / 255.0f, 1);

  std::unique_ptr<Image> exact(Image::LoadWithColorKey(InputStream(dir.Path("key.bmp")), key, 0));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(exact->GetBpp(), 32);
  const int alpha_exact[4] = {0, 255, 255, 255};
  for (int i = 0; i < 4; i++) EXPECT_EQ(exact->GetPixel(i % 2, i / 2)[3], alpha_exact[i]) << i;

  std::unique_ptr<Image> near(Image::LoadWithColorKey(InputStream(dir.Path("key.bmp")), key, 10));
  const int alpha_near[4] = {0, 0, 255, 0};
  for (int i = 0; i < 4; i++) EXPECT_EQ(near->GetPixel(i % 2, i / 2)[3], alpha_near[i]) << i;

  EXPECT_EQ(Image::LoadWithColorKey(InputStream(dir.Path("missing.bmp")), key, 0), nullptr);
}

void PrintToStderr(const std::string& message) { fprintf(stderr, "%s\n", message.c_str()); }

TEST(ImageDeathTest, ColorKeyNeedsATwentyFourBitPicture) {
  TempDir dir;
  std::string path = dir.Path("rgba.png");
  ASSERT_TRUE(RunMagick({"convert", "-size", "4x4", "xc:#ff000080", "PNG32:" + path}));
  // The statement runs in a child process, so the handler set there does not reach other tests. It
  // prints to stderr because the pattern is matched against the child's stderr.
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(PrintToStderr);
        Image::LoadWithColorKey(InputStream(path), kWhite, 0);
      },
      testing::ExitedWithCode(255), "result->GetBpp\\(\\) == 24");
}

TEST(ImageTest, FormatIsTakenFromContentNotName) {
  TempDir dir;
  std::string png = dir.Path("picture.bmp");
  ASSERT_TRUE(RunMagick({"convert", "-size", "5x3", "xc:#102030", "PNG24:" + png}));
  std::unique_ptr<Image> image(LoadFile(png));
  ASSERT_NE(image, nullptr);
  // The file holds a 24-bit PNG, yet it loads with 32 bits a pixel. (4, 2) is the last pixel of
  // the 5 x 3 picture.
  EXPECT_EQ(image->GetBpp(), 32);
  EXPECT_EQ(image->GetPixel(4, 2)[2], 0x30);

  // "BM" decides: a broken BMP header gives null, no other format is tried.
  Bytes broken = {'B', 'M', 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(LoadBytes(broken), nullptr);
  EXPECT_EQ(LoadBytes(Bytes{'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!'}), nullptr);
  EXPECT_EQ(LoadBytes(Bytes()), nullptr);
  EXPECT_EQ(LoadFile(dir.Path("does-not-exist")), nullptr);
}

}  // namespace
