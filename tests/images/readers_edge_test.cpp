// The readers on small hand-made files: run-length details, headers that other
// writers produce, refused sizes and the bounds of every run, packet and code.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "Kest/Base.h"
#include "image_test_support.h"

namespace {

typedef std::unique_ptr<Image> ImagePtr;

const unsigned char* Px(const ImagePtr& image, int x, int y) { return image->GetPixel(x, y); }
bool Is(const unsigned char* p, int r, int g, int b) { return p[0] == r && p[1] == g && p[2] == b; }

// A Windows BMP: 40-byte header, then extra (masks), palette, gap, then the pixels.
Bytes Bmp(int w, int h, int bits, int compression, const Bytes& extra, const Bytes& palette,
          int gap, const Bytes& pixels) {
  int offset = 54 + (int)(extra.size() + palette.size()) + gap;
  Bytes b = {'B', 'M'};
  Put32(&b, offset + (int)pixels.size());
  Put32(&b, 0);
  Put32(&b, offset);
  Put32(&b, 40);
  Put32(&b, w);
  Put32(&b, h);
  Put16(&b, 1);
  Put16(&b, bits);
  Put32(&b, compression);
  for (int i = 0; i < 3; i++) Put32(&b, 0);
  Put32(&b, (int)palette.size() / 4);
  Put32(&b, 0);
  b.insert(b.end(), extra.begin(), extra.end());
  b.insert(b.end(), palette.begin(), palette.end());
  b.resize(b.size() + gap, 0xEE);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Palette entry i is (10 i, 20 i, 30 i) for the first 8 entries.
Bytes Palette(int entries) {
  Bytes p;
  for (int i = 0; i < entries; i++)
    p.insert(p.end(),
             {(unsigned char)(30 * i), (unsigned char)(20 * i), (unsigned char)(10 * i), 0});
  return p;
}

TEST(BmpTest, Rle8RunsDeltasAndEndOfPicture) {
  // 6 x 3, bottom row first: run (3, 5); delta 2 right, 1 up; run (1, 2); end.
  Bytes rle = {3, 5, 0, 2, 2, 1, 1, 2, 0, 1};
  ImagePtr image(LoadBytes(Bmp(6, 3, 8, 1, {}, Palette(8), 0, rle)));
  ASSERT_NE(image, nullptr);
  for (int x = 0; x < 3; x++) EXPECT_TRUE(Is(Px(image, x, 2), 50, 100, 150)) << x;
  EXPECT_TRUE(Is(Px(image, 3, 2), 0, 0, 0));
  EXPECT_TRUE(Is(Px(image, 5, 1), 20, 40, 60));
  EXPECT_TRUE(Is(Px(image, 0, 0), 0, 0, 0));

  // A delta that leaves the picture refuses the file; a run past the row's end is cut.
  EXPECT_EQ(LoadBytes(Bmp(6, 3, 8, 1, {}, Palette(8), 0, {0, 2, 6, 0, 0, 1})), nullptr);
  EXPECT_EQ(LoadBytes(Bmp(6, 3, 8, 1, {}, Palette(8), 0, {0, 2, 0, 3, 0, 1})), nullptr);
  ImagePtr cut(
      LoadBytes(Bmp(6, 3, 8, 1, {}, Palette(8), 0, {255, 1, 0, 0, 0, 0, 0, 0, 9, 1, 0, 1})));
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(Is(Px(cut, 5, 2), 10, 20, 30));
  EXPECT_TRUE(Is(Px(cut, 0, 1), 0, 0, 0));
  // End of line below the last row, then more runs: nothing lands outside.
  ImagePtr below(
      LoadBytes(Bmp(6, 3, 8, 1, {}, Palette(8), 0, {0, 0, 0, 0, 0, 0, 0, 0, 200, 3, 0, 1})));
  ASSERT_NE(below, nullptr);
  // The stream ends before the end of the picture.
  EXPECT_EQ(LoadBytes(Bmp(6, 3, 8, 1, {}, Palette(8), 0, {3, 5})), nullptr);
}

TEST(BmpTest, RunsThatNeverEndARowStopAtItsEnd) {
  // 1 x 1: runs of 255 pixels on one row past 2^31 columns, then the end of the picture.
  long long runs = (1LL << 31) / 255 + 2;
  Bytes rle((size_t)runs * 2 + 2);
  for (size_t i = 0; i + 2 < rle.size(); i += 2) rle[i] = 255, rle[i + 1] = 3;
  rle[rle.size() - 1] = 1;  // the escape 0, 1
  ImagePtr image(LoadBytes(Bmp(1, 1, 8, 1, {}, Palette(8), 0, rle)));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(Is(Px(image, 0, 0), 30, 60, 90));
}

TEST(BmpTest, Rle4AbsoluteRunsPackTwoPixelsAByte) {
  // Absolute run of 3 (2 bytes, already word-aligned), run of 4 alternating 1, 2,
  // absolute run of 5 (3 bytes and a padding byte), run of 1.
  Bytes rle = {0, 3, 0x12, 0x30, 4, 0x12, 0, 5, 0x45, 0x67, 0x10, 0xAA, 1, 0x30, 0, 1};
  ImagePtr image(LoadBytes(Bmp(13, 1, 4, 2, {}, Palette(16), 0, rle)));
  ASSERT_NE(image, nullptr);
  const int expected[13] = {1, 2, 3, 1, 2, 1, 2, 4, 5, 6, 7, 1, 3};
  for (int x = 0; x < 13; x++)
    EXPECT_TRUE(Is(Px(image, x, 0), 10 * expected[x], 20 * expected[x], 30 * expected[x])) << x;
  // Run-length coding needs a palette.
  EXPECT_EQ(LoadBytes(Bmp(8, 1, 24, 2, {}, {}, 0, rle)), nullptr);
}

TEST(BmpTest, PixelsAfterAGapStillGetTheDefaultMasks) {
  Bytes pixels = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0};  // 2 x 1, blue-green-red
  ImagePtr image(LoadBytes(Bmp(2, 1, 24, 0, {}, {}, 12, pixels)));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(Is(Px(image, 0, 0), 0x10, 0x20, 0x30));
  EXPECT_TRUE(Is(Px(image, 1, 0), 0x40, 0x50, 0x60));
}

TEST(BmpTest, BitFieldsAfterTheShortHeader) {
  // 16 bits, 5-6-5 masks after a 40-byte header: full-range channels.
  Bytes masks;
  for (unsigned int m : {0xF800u, 0x7E0u, 0x1Fu}) Put32(&masks, m);
  Bytes pixels;
  Put16(&pixels, 0xFFFF);
  Put16(&pixels, 0x07E0);
  ImagePtr image(LoadBytes(Bmp(2, 1, 16, 3, masks, {}, 0, pixels)));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(Is(Px(image, 0, 0), 255, 255, 255));
  EXPECT_TRUE(Is(Px(image, 1, 0), 0, 255, 0));

  // 32 bits with no alpha mask: opaque, not invisible.
  Bytes masks32;
  for (unsigned int m : {0xFF0000u, 0xFF00u, 0xFFu}) Put32(&masks32, m);
  Bytes pixels32;
  Put32(&pixels32, 0x00123456);
  ImagePtr opaque(LoadBytes(Bmp(1, 1, 32, 3, masks32, {}, 0, pixels32)));
  ASSERT_NE(opaque, nullptr);
  EXPECT_TRUE(Is(Px(opaque, 0, 0), 0x12, 0x34, 0x56));
  EXPECT_EQ(Px(opaque, 0, 0)[3], 255);
}

TEST(BmpTest, RefusedHeaders) {
  Bytes row = {0, 0, 0, 0};
  EXPECT_EQ(LoadBytes(Bmp(1, -10, 24, 0, {}, {}, 0, row)), nullptr);  // top-down
  EXPECT_EQ(LoadBytes(Bmp(0, 1, 24, 0, {}, {}, 0, row)), nullptr);
  EXPECT_EQ(LoadBytes(Bmp(1, 1, 0, 0, {}, {}, 0, row)), nullptr);
  EXPECT_EQ(LoadBytes(Bmp(1, 1, 7, 0, {}, {}, 0, row)), nullptr);
  EXPECT_EQ(LoadBytes(Bmp(70000, 1, 24, 0, {}, {}, 0, row)), nullptr);
  EXPECT_EQ(LoadBytes(Bmp(65536, 65536, 24, 1, {}, {}, 0, {0, 1})), nullptr);  // too large
  EXPECT_EQ(LoadBytes(Bmp(2, 2, 24, 0, {}, {}, 0, row)), nullptr);             // rows missing
  // Offsets that point before the file or past int's range.
  for (int at : {10, 14}) {
    for (int value : {INT_MIN, INT_MAX, -54}) {
      Bytes file = Bmp(1, 1, 8, 0, {}, Palette(2), 0, row);
      for (int i = 0; i < 4; i++) file[at + i] = (unsigned char)((unsigned)value >> (8 * i));
      EXPECT_EQ(LoadBytes(file), nullptr) << at << " " << value;
    }
  }
}

// A GIF of w x h, global palette of 4 entries, optional graphic control extension.
Bytes Gif(int w, int h, int background, int transparent, int min_code_size, const Bytes& data) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(&b, w);
  Put16(&b, h);
  b.insert(b.end(), {0x81, (unsigned char)background, 0});
  b.insert(b.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9});
  if (transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, (unsigned char)transparent, 0});
  b.insert(b.end(), {0x2C, 0, 0, 0, 0});
  Put16(&b, w);
  Put16(&b, h);
  b.insert(b.end(), {0, (unsigned char)min_code_size, (unsigned char)data.size()});
  b.insert(b.end(), data.begin(), data.end());
  b.insert(b.end(), {0, 0x3B});
  return b;
}

// Packs codes of the given widths, least significant bit first.
Bytes Codes(const std::vector<std::pair<int, int>>& codes) {
  Bytes out;
  int bit = 0;
  for (auto [code, size] : codes) {
    for (int i = 0; i < size; i++, bit++) {
      if (bit % 8 == 0) out.push_back(0);
      if (code >> i & 1) out.back() |= (unsigned char)(1 << (bit % 8));
    }
  }
  return out;
}

TEST(GifTest, CodesAndTransparency) {
  // 2 x 2 with min code size 2: clear (4), 1, 2, 6 (= 1 2), end (5).
  Bytes data = Codes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}});
  ImagePtr image(LoadBytes(Gif(2, 2, 0, -1, 2, data)));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBpp(), 32);
  EXPECT_TRUE(Is(Px(image, 0, 0), 0, 255, 0));
  EXPECT_TRUE(Is(Px(image, 1, 0), 0, 0, 255));
  EXPECT_TRUE(Is(Px(image, 0, 1), 0, 255, 0));
  EXPECT_EQ(Px(image, 1, 1)[3], 255);

  // The background index is transparent unless the control extension names another.
  ImagePtr keyed(LoadBytes(Gif(2, 2, 2, -1, 2, data)));
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(Px(keyed, 1, 0)[3], 0);
  EXPECT_EQ(Px(keyed, 0, 0)[3], 255);
  ImagePtr named(LoadBytes(Gif(2, 2, 2, 1, 2, data)));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(Px(named, 1, 0)[3], 255);
  EXPECT_EQ(Px(named, 0, 0)[3], 0);
}

TEST(GifTest, DamagedCodeStreams) {
  // The end code before the last pixel.
  EXPECT_EQ(LoadBytes(Gif(2, 2, 0, -1, 2, Codes({{4, 3}, {1, 3}, {5, 3}}))), nullptr);
  // Data running out.
  EXPECT_EQ(LoadBytes(Gif(2, 2, 0, -1, 2, Codes({{4, 3}, {1, 3}}))), nullptr);
  // Code sizes beyond the 12-bit tables.
  EXPECT_EQ(LoadBytes(Gif(2, 2, 0, -1, 12, Codes({{4096, 13}, {1, 13}}))), nullptr);
  // A code far past the next free one, and codes whose chains loop: no overrun, no hang.
  Bytes loops = {0x00};
  for (int i = 0; i < 250; i++) loops.push_back((unsigned char)(i * 37 + 11));
  ImagePtr image(LoadBytes(Gif(200, 200, 0, -1, 8, loops)));
  EXPECT_EQ(image, nullptr);
  // A picture of no pixels.
  EXPECT_EQ(LoadBytes(Gif(0, 3, 0, -1, 2, Codes({{4, 3}, {5, 3}}))), nullptr);
}

TEST(GifTest, AClearForgetsTheEntriesMadeBeforeIt) {
  // 11 x 1, min code size 2: entries 6 to 9 are made, then a clear; a code past the next
  // free one then follows the previous code into entry 7, which must read as empty.
  // Codes clear 1 2 3 0 1 (pixels 1 2 3 0 1), clear 2 7 7 (pixels 2, 2 2, then 0 0 2).
  Bytes data =
      Codes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {1, 4}, {4, 4}, {2, 3}, {7, 3}, {7, 3}});
  ImagePtr image(LoadBytes(Gif(11, 1, 0, -1, 2, data)));
  ASSERT_NE(image, nullptr);
  const int expected[11] = {1, 2, 3, 0, 1, 2, 2, 2, 0, 0, 2};
  const unsigned char palette[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  for (int x = 0; x < 11; x++) {
    const unsigned char* p = Px(image, x, 0);
    if (expected[x] == 0) {
      EXPECT_EQ(p[3], 0) << x;  // the background index: transparent
    } else {
      EXPECT_EQ(p[3], 255) << x;
      EXPECT_TRUE(Is(p, palette[expected[x]][0], palette[expected[x]][1], palette[expected[x]][2]))
          << x;
    }
  }
}

TEST(GifTest, CodesStraddleTinySubBlocks) {
  // The stream of the first test, one byte per sub-block.
  Bytes data = Codes({{4, 3}, {1, 3}, {2, 3}, {6, 3}, {5, 4}});
  Bytes file = Gif(2, 2, 0, -1, 2, {});
  file.resize(file.size() - 3);  // drop the empty block, the terminator and the trailer
  for (unsigned char byte : data) file.insert(file.end(), {1, byte});
  file.insert(file.end(), {0, 0x3B});
  ImagePtr image(LoadBytes(file));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(Is(Px(image, 1, 1), 0, 0, 255));
}

// A TGA header: no ID, no colour map.
Bytes Tga(int type, int w, int h, int depth, int descriptor) {
  Bytes b = {0, 0, (unsigned char)type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(&b, w);
  Put16(&b, h);
  b.insert(b.end(), {(unsigned char)depth, (unsigned char)descriptor});
  return b;
}

TEST(TgaTest, RunLengthPackets) {
  // 0x83 repeats one pixel 4 times, 0x02 is followed by 3 literal pixels; top-down.
  Bytes file = Tga(10, 7, 1, 24, 0x20);
  file.insert(file.end(), {0x83, 3, 2, 1, 0x02, 6, 5, 4, 9, 8, 7, 12, 11, 10});
  ImagePtr image(LoadBytes(file));
  ASSERT_NE(image, nullptr);
  for (int x = 0; x < 4; x++) EXPECT_TRUE(Is(Px(image, x, 0), 1, 2, 3)) << x;
  EXPECT_TRUE(Is(Px(image, 4, 0), 4, 5, 6));
  EXPECT_TRUE(Is(Px(image, 6, 0), 10, 11, 12));

  // A packet past the last pixel is cut off; a short packet refuses the file.
  Bytes over = Tga(10, 2, 1, 24, 0x20);
  over.insert(over.end(), {0xFF, 1, 2, 3});
  EXPECT_NE(ImagePtr(LoadBytes(over)), nullptr);
  Bytes short_run = Tga(10, 3, 1, 24, 0x20);
  short_run.insert(short_run.end(), {0x02, 1, 2, 3, 4});
  EXPECT_EQ(LoadBytes(short_run), nullptr);
  Bytes no_packet = Tga(10, 3, 1, 24, 0x20);
  EXPECT_EQ(LoadBytes(no_packet), nullptr);
}

TEST(TgaTest, OriginAndDepths) {
  // Bottom-left origin: the first stored row is the bottom one.
  Bytes file = Tga(2, 1, 2, 24, 0);
  file.insert(file.end(), {1, 2, 3, 4, 5, 6});
  ImagePtr image(LoadBytes(file));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(Is(Px(image, 0, 1), 3, 2, 1));
  EXPECT_TRUE(Is(Px(image, 0, 0), 6, 5, 4));

  // 8 and 16 bits stay alpha and grey-alpha pictures; other depths and sizes are refused.
  Bytes alpha = Tga(2, 1, 1, 8, 0x20);
  alpha.push_back(77);
  ImagePtr a(LoadBytes(alpha));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetBpp(), 8);
  EXPECT_EQ(Px(a, 0, 0)[0], 77);
  for (Bytes bad : {Tga(2, 1, 1, 15, 0), Tga(2, 0, 1, 24, 0), Tga(2, -3, 1, 24, 0)}) {
    bad.resize(bad.size() + 16);
    EXPECT_EQ(LoadBytes(bad), nullptr);
  }
  EXPECT_EQ(LoadBytes(Tga(2, 4, 4, 32, 0)), nullptr);  // pixels missing
}

// Every depth, both codings and all four origins: stored pixel i of row r has the bytes
// (r, i, 10 + k) for its byte k; the picture holds them by the descriptor's origin, with
// colour pixels turned from blue-green-red to red-green-blue.
TEST(TgaTest, EveryDepthAndOrigin) {
  const int w = 5, h = 3;
  for (int depth : {8, 16, 24, 32}) {
    for (int type : {2, 10}) {
      for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
        int size = depth / 8;
        Bytes file = Tga(type, w, h, depth, descriptor);
        for (int r = 0; r < h; r++) {
          for (int i = 0; i < w; i++) {
            if (type == 10) file.push_back(0);  // a literal packet of one pixel
            for (int k = 0; k < size; k++) file.push_back((unsigned char)(r * 50 + i * 7 + k));
          }
        }
        ImagePtr image(LoadBytes(file));
        ASSERT_NE(image, nullptr) << depth << " " << type << " " << descriptor;
        ASSERT_EQ(image->GetBpp(), depth);
        for (int r = 0; r < h; r++) {
          for (int i = 0; i < w; i++) {
            int y = (descriptor & 0x20) ? r : h - 1 - r;
            int x = (descriptor & 0x10) ? w - 1 - i : i;
            unsigned char want[4];
            for (int k = 0; k < size; k++) want[k] = (unsigned char)(r * 50 + i * 7 + k);
            if (size >= 3) std::swap(want[0], want[2]);
            EXPECT_EQ(memcmp(Px(image, x, y), want, size), 0)
                << depth << " " << type << " " << descriptor << " at " << x << "," << y;
          }
        }
        // The padding repeats the picture's last column.
        EXPECT_EQ(memcmp(Px(image, w, 0), Px(image, w - 1, 0), size), 0);
      }
    }
  }
}

// A small progressive JPEG whose frame header claims width x height.
Bytes ProgressiveJpegClaiming(int width, int height) {
  TempDir dir;
  std::string path = dir.Path("p.jpg");
  if (!RunMagick({"convert", "-size", "16x16", "xc:#3366AA", "-type", "TrueColor", "-interlace",
                  "JPEG", "JPEG:" + path}))
    return Bytes();
  Bytes file = ReadBytes(path);
  for (size_t i = 2; i + 9 < file.size(); i++) {
    if (file[i] == 0xFF && file[i + 1] == 0xC2) {  // start of a progressive frame
      file[i + 5] = (unsigned char)(height >> 8), file[i + 6] = (unsigned char)height;
      file[i + 7] = (unsigned char)(width >> 8), file[i + 8] = (unsigned char)width;
      return file;
    }
  }
  return Bytes();
}

// Files far too short for the picture they claim, each claim worth 200 MB or more: refused
// before memory of the claimed size is allocated and filled.
TEST(SizeClaims, ShortFilesClaimingHugePicturesAreRefusedCheaply) {
  Bytes tga = Tga(10, 16384, 16384, 8, 0x20);
  tga.push_back(0x7F);  // one packet header, no pixels: 19 bytes
  Bytes bmp = Bmp(8192, 8192, 8, 1, {}, Palette(8), 0, {255, 1, 255, 2});  // no end
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"run-length TGA of 19 bytes, 16384 x 16384", tga},
      {"GIF of a few codes, 8192 x 8192", Gif(8192, 8192, 0, -1, 2, Codes({{4, 3}, {1, 3}}))},
      {"run-length BMP cut short, 8192 x 8192", bmp},
      {"progressive JPEG, 20000 x 20000", ProgressiveJpegClaiming(20000, 20000)},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.file.empty()) << c.what;
    ASSERT_LT(c.file.size(), 1000u) << c.what;
    long long growth = PeakMemoryGrowth([&] { EXPECT_EQ(LoadBytes(c.file), nullptr) << c.what; });
    ASSERT_GE(growth, 0) << "the peak memory cannot be reset here";
    EXPECT_LT(growth, 64LL << 20) << c.what;
  }
}

void PrintToStderr(const std::string& message) { fprintf(stderr, "%s\n", message.c_str()); }

TEST(TgaDeathTest, TruncatedHeaderIsFatal) {
  Bytes file = Tga(2, 4, 4, 32, 0);
  file.resize(14);
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(PrintToStderr);
        LoadBytes(file);
      },
      testing::ExitedWithCode(255), "Error reading short value from input stream at position");
}

}  // namespace
