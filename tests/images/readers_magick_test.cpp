// Every reader on files that ImageMagick writes, pixel by pixel against ImageMagick's
// own decode of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "image_test_support.h"

namespace {

// Feeds generated patterns through ImageMagick to get a file in each format, then decodes that
// file twice, with ImageMagick and with Image::Load, and compares the two results as 8-bit RGBA.
// The table of cases drives a single parameterised test; each entry gives the picture size, the
// pattern, the convert options, the expected depth and the way to compare. Since the reference is
// decoded from the written file and not taken from the pattern, colours lost in writing do not
// count as errors. GIF pixels take a separate path, because their alpha depends on the background
// index as well as on ImageMagick's decode.
enum Compare { kExact, kJpeg, kGif };

// The table fills this by position, so a new or moved field means changing every entry.
struct MagickCase {
  const char* name;
  int width, height;
  bool with_alpha, few_colors;
  std::vector<std::string> options;  // the last one is the output format prefix
  // This is the depth of the loaded picture, not of the file: BMPs of 1, 4, 8 and 16 bits are
  // expected as 24, and every GIF and PNG as 32.
  int bpp;                           // what our reader gives
  Compare compare;
};

// GoogleTest prints the parameter with this, so a failure shows the case's name and not a dump of
// its bytes.
std::ostream& operator<<(std::ostream& out, const MagickCase& c) { return out << c.name; }

// GIF: the background index counts as transparent unless a graphic control extension
// names another index, so those pixels have alpha 0 in our picture.
std::vector<bool> GifTransparent(const Bytes& file, const Bytes& reference) {
  // Byte 11 is the background index and the global palette starts at byte 13, three bytes an
  // entry, so index 2 has its colour at bytes 19 to 21. The file must have a global palette that
  // reaches this entry.
  int background = file[11];
  const unsigned char* bg = &file[13 + 3 * background];
  bool names_index = false;
  // Looks for the first graphic control extension, 0x21 0xF9 with block size 4. The bound keeps
  // the flags byte at i + 3 inside the file.
  for (size_t i = 13; i + 4 < file.size(); i++) {
    if (file[i] == 0x21 && file[i + 1] == 0xF9 && file[i + 2] == 4) {
      // Bit 0 of the flags says whether the extension's transparent index is in use; when clear,
      // the background rule still applies.
      names_index = (file[i + 3] & 1) != 0;
      break;
    }
  }
  std::vector<bool> transparent;
  for (size_t i = 0; i < reference.size(); i += 4) {
    const unsigned char* p = &reference[i];
    // The reference holds colours and no indexes, so the background is recognised by its palette
    // colour.
    transparent.push_back(p[3] == 0 ||
                          (!names_index && p[0] == bg[0] && p[1] == bg[1] && p[2] == bg[2]));
  }
  return transparent;
}

class MagickTest : public testing::TestWithParam<MagickCase> {};

TEST_P(MagickTest, DecodesLikeMagick) {
  const MagickCase& c = GetParam();
  TempDir dir;
  std::string raw = dir.Path("in.rgba"), file = dir.Path(std::string(c.name) + ".img");
  WriteBytes(raw, MakePattern(c.width, c.height, c.with_alpha, c.few_colors));
  // Raw RGBA has no header, so size and depth must come before the input name.
  std::vector<std::string> argv = {
      "convert", "-size", std::to_string(c.width) + "x" + std::to_string(c.height),
      "-depth",  "8",     "rgba:" + raw};
  // All options but the last go in as they are; the last is joined to the path, so {"-alpha",
  // "off", "BMP3:"} ends in "BMP3:" plus the file name. The list must therefore never be empty.
  argv.insert(argv.end(), c.options.begin(), c.options.end() - 1);
  argv.push_back(c.options.back() + file);
  ASSERT_TRUE(RunMagick(argv)) << "convert failed";
  Bytes reference = DecodeWithMagick(file, c.options.back());
  // Together with the later size check this lets the loop index both buffers alike; 37 x 23 gives
  // 3404 bytes.
  ASSERT_EQ(reference.size(), (size_t)c.width * c.height * 4);

  std::unique_ptr<Image> image(LoadFile(file));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), c.width);
  EXPECT_EQ(image->GetHeight(), c.height);
  EXPECT_EQ(image->GetBpp(), c.bpp);
  Bytes ours = ToRgba(*image);
  ASSERT_EQ(ours.size(), reference.size());

  std::vector<bool> transparent;
  // Holds one entry per pixel for GIF and stays empty otherwise, so it may be read only under
  // kGif.
  if (c.compare == kGif) transparent = GifTransparent(ReadBytes(file), reference);
  int mismatches = 0, worst = 0;
  for (size_t i = 0; i < ours.size(); i += 4) {
    int channels = 4;
    if (c.compare == kGif) {
      bool clear = transparent[i / 4];
      // GIF alpha is all or nothing, so it is checked here against 0 or 255 and left out of the
      // channel loop below.
      if (ours[i + 3] != (clear ? 0 : 255)) mismatches++;
      if (clear) continue;  // colours come from the neighbours
      channels = 3;
    }
    for (int k = 0; k < channels; k++) {
      int d = abs(ours[i + k] - reference[i + k]);
      worst = std::max(worst, d);
      // JPEG decoders may round differently, so a difference of 3 passes and 4 fails. Channels are
      // counted, not pixels: one wrong pixel can add up to 4.
      if (d > (c.compare == kJpeg ? 3 : 0)) mismatches++;
    }
  }
  // One check after the loop gives one message for the whole picture. GIF alpha errors do not
  // enter the largest difference, so it can read 0 while mismatches are reported.
  EXPECT_EQ(mismatches, 0) << "largest difference " << worst;
}

// Rows of 37 pixels at 24 bits take 111 bytes and are padded to 112 in a BMP, while 4 pixels take
// 12 and need no padding.
const MagickCase kCases[] = {
    {"bmp_24", 37, 23, false, false, {"-alpha", "off", "BMP3:"}, 24, kExact},
    {"bmp_24_v5_header", 37, 23, false, false, {"-alpha", "off", "BMP:"}, 24, kExact},
    {"bmp_32_alpha", 37, 23, true, false, {"BMP:"}, 32, kExact},
    {"bmp3_32_alpha", 37, 23, true, false, {"-define", "bmp3:alpha=true", "BMP3:"}, 32, kExact},
    {"bmp_24_width_4", 4, 3, false, false, {"-alpha", "off", "BMP3:"}, 24, kExact},
    {"bmp_16_565",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-define", "bmp:subtype=RGB565", "BMP:"},
     24,
     kExact},
    {"bmp_16_555",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-define", "bmp:subtype=RGB555", "BMP:"},
     24,
     kExact},
    {"bmp_8", 37, 23, false, true, {"-alpha", "off", "-compress", "None", "BMP3:"}, 24, kExact},
    {"bmp_8_rle", 37, 23, false, true, {"-alpha", "off", "-compress", "RLE", "BMP3:"}, 24, kExact},
    {"bmp_4",
     37,
     23,
     false,
     true,
     {"-alpha", "off", "-colors", "12", "-compress", "None", "BMP3:"},
     24,
     kExact},
    {"bmp_1_width_9", 9, 5, false, false, {"-alpha", "off", "-monochrome", "BMP3:"}, 24, kExact},
    {"bmp_os2_24", 37, 23, false, false, {"-alpha", "off", "BMP2:"}, 24, kExact},
    {"bmp_os2_4", 37, 23, false, true, {"-alpha", "off", "-colors", "12", "BMP2:"}, 24, kExact},
    {"gif", 37, 23, false, false, {"-alpha", "off", "GIF:"}, 32, kGif},
    {"gif_87a", 37, 23, false, true, {"-alpha", "off", "GIF87:"}, 32, kGif},
    {"gif_interlaced",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-interlace", "GIF", "GIF:"},
     32,
     kGif},
    {"gif_transparent", 37, 23, true, true, {"GIF:"}, 32, kGif},
    {"gif_large", 300, 200, false, false, {"-alpha", "off", "GIF:"}, 32, kGif},
    {"gif_unpadded", 64, 32, false, false, {"-alpha", "off", "GIF:"}, 32, kGif},
    {"tga_24", 37, 23, false, false, {"-alpha", "off", "TGA:"}, 24, kExact},
    {"tga_24_top_left",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-orient", "TopLeft", "TGA:"},
     24,
     kExact},
    {"tga_24_rle", 37, 23, false, true, {"-alpha", "off", "-compress", "RLE", "TGA:"}, 24, kExact},
    {"tga_32", 37, 23, true, false, {"TGA:"}, 32, kExact},
    {"tga_32_rle", 37, 23, true, true, {"-compress", "RLE", "TGA:"}, 32, kExact},
    {"tga_32_top_left", 37, 23, true, false, {"-orient", "TopLeft", "TGA:"}, 32, kExact},
    {"jpeg", 37, 23, false, false, {"-quality", "90", "JPEG:"}, 24, kJpeg},
    {"jpeg_progressive", 64, 48, false, false, {"-interlace", "JPEG", "JPEG:"}, 24, kJpeg},
    {"jpeg_444", 37, 23, false, false, {"-sampling-factor", "1x1", "JPEG:"}, 24, kJpeg},
    {"png_rgb", 37, 23, false, false, {"-alpha", "off", "PNG24:"}, 32, kExact},
    {"png_rgba", 37, 23, true, false, {"PNG32:"}, 32, kExact},
    {"png_palette", 37, 23, false, true, {"-alpha", "off", "PNG8:"}, 32, kExact},
    {"png_palette_alpha",
     37,
     23,
     true,
     true,
     {"-channel", "A", "-threshold", "50%", "+channel", "PNG8:"},
     32,
     kExact},
    {"png_grey_8",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-colorspace", "Gray", "-define", "png:color-type=0", "PNG:"},
     32,
     kExact},
    {"png_grey_4",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-colorspace", "Gray", "-depth", "4", "-define", "png:color-type=0",
      "-define", "png:bit-depth=4", "PNG:"},
     32,
     kExact},
    {"png_grey_1",
     37,
     23,
     false,
     false,
     {"-alpha", "off", "-monochrome", "-define", "png:color-type=0", "-define", "png:bit-depth=1",
      "PNG:"},
     32,
     kExact},
    {"png_grey_alpha",
     37,
     23,
     true,
     false,
     {"-colorspace", "Gray", "-define", "png:color-type=4", "PNG:"},
     32,
     kExact},
    {"png_rgb_transparent_colour",
     37,
     23,
     false,
     true,
     {"-transparent", "#7FFF00", "PNG24:"},
     32,
     kExact},
    {"png_grey_transparent_colour",
     37,
     23,
     false,
     false,
     {"-colorspace", "Gray", "-transparent", "black", "-define", "png:color-type=0", "PNG:"},
     32,
     kExact},
    {"png_rgba_16", 37, 23, true, false, {"-depth", "16", "PNG64:"}, 32, kExact},
    {"png_interlaced", 37, 23, true, false, {"-interlace", "PNG", "PNG32:"}, 32, kExact},
};

INSTANTIATE_TEST_SUITE_P(Formats, MagickTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MagickCase>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // use only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
