// Damaged and truncated files of every format: a null result, a picture, or for PNG
// and a TGA header the clean fatal path; never a read or write outside a buffer (the
// sanitizer build runs these too).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Kest/Base.h"
#include "image_test_support.h"

namespace {

typedef std::unique_ptr<Image> ImagePtr;

struct Sample {
  const char* name;
  std::vector<std::string> options;  // the last one is the output format prefix
  size_t keep_header;                // truncations shorter than this are fatal
};

std::ostream& operator<<(std::ostream& out, const Sample& s) { return out << s.name; }

Bytes MakeSample(const TempDir& dir, const Sample& s) {
  std::string raw = dir.Path("in.rgba"), file = dir.Path("sample");
  WriteBytes(raw, MakePattern(29, 17, true, false));
  std::vector<std::string> argv = {"convert", "-size", "29x17", "-depth", "8", "rgba:" + raw};
  argv.insert(argv.end(), s.options.begin(), s.options.end() - 1);
  argv.push_back(s.options.back() + file);
  if (!RunMagick(argv)) return Bytes();
  return ReadBytes(file);
}

// Whatever comes back must be a whole picture no larger than the file claims.
void ExpectSane(const Bytes& bytes) {
  ImagePtr image(LoadBytes(bytes));
  if (image == nullptr) return;
  EXPECT_GT(image->GetWidth(), 0);
  EXPECT_GT(image->GetHeight(), 0);
  EXPECT_LE(image->GetWidth(), 65536);
  volatile unsigned char sink = 0;
  for (int y = 0; y < image->GetInternalHeight(); y++)
    sink = sink + image->GetPixel(image->GetInternalWidth() - 1, y)[0];
}

class DamageTest : public testing::TestWithParam<Sample> {};

TEST_P(DamageTest, TruncatedAndMutatedFiles) {
  TempDir dir;
  Bytes good = MakeSample(dir, GetParam());
  ASSERT_FALSE(good.empty());
  ASSERT_NE(ImagePtr(LoadBytes(good)), nullptr);

  for (size_t n = GetParam().keep_header; n < good.size(); n += n < 80 ? 1 : good.size() / 50)
    ExpectSane(Bytes(good.begin(), good.begin() + n));

  std::mt19937 random(1234);
  for (int i = 0; i < 400; i++) {
    Bytes bad = good;
    int changes = 1 + i % 4;
    for (int k = 0; k < changes; k++) {
      size_t at = i % 2 ? random() % std::min<size_t>(bad.size(), 64) : random() % bad.size();
      bad[at] = (unsigned char)(i % 3 == 0 ? 0xFF : random());
    }
    // A mutation that turns a file into a PNG or a short TGA would leave this test.
    if (bad.size() >= 8 && bad[0] == 0x89 && bad[1] == 'P') continue;
    ExpectSane(bad);
  }
}

const Sample kSamples[] = {
    {"bmp_24", {"-alpha", "off", "BMP3:"}, 0},
    {"bmp_32", {"BMP:"}, 0},
    {"bmp_8_rle", {"-alpha", "off", "-colors", "40", "-compress", "RLE", "BMP3:"}, 0},
    {"bmp_4", {"-alpha", "off", "-colors", "12", "-compress", "None", "BMP3:"}, 0},
    {"bmp_os2", {"-alpha", "off", "-colors", "12", "BMP2:"}, 0},
    {"bmp_565", {"-alpha", "off", "-define", "bmp:subtype=RGB565", "BMP:"}, 0},
    {"gif", {"GIF:"}, 0},
    {"gif_interlaced", {"-interlace", "GIF", "GIF:"}, 0},
    {"tga_24", {"-alpha", "off", "TGA:"}, 18},
    {"tga_32_rle", {"-compress", "RLE", "TGA:"}, 18},
    {"jpeg", {"-quality", "80", "JPEG:"}, 0},
    {"jpeg_progressive", {"-interlace", "JPEG", "JPEG:"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Formats, DamageTest, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<Sample>& info) {
                           return std::string(info.param.name);
                         });

TEST(JpegTest, KindsOfJpeg) {
  TempDir dir;
  std::string grey = dir.Path("grey.jpg"), cmyk = dir.Path("cmyk.jpg"), rgb = dir.Path("rgb.jpg");
  ASSERT_TRUE(
      RunMagick({"convert", "-size", "16x8", "gradient:", "-colorspace", "Gray", "JPEG:" + grey}));
  ASSERT_TRUE(
      RunMagick({"convert", "-size", "16x8", "xc:#336699", "-colorspace", "CMYK", "JPEG:" + cmyk}));
  ASSERT_TRUE(RunMagick({"convert", "-size", "64x64", "plasma:", "-seed", "3", "JPEG:" + rgb}));

  EXPECT_EQ(LoadFile(grey), nullptr);  // one component is refused
  ImagePtr four(LoadFile(cmyk));
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->GetBpp(), 32);
  // The four components as libjpeg gives them: the inverted ink of this writer.
  ASSERT_TRUE(RunMagick({"convert", cmyk, "-depth", "8", "cmyk:" + cmyk + ".raw"}));
  Bytes ink = ReadBytes(cmyk + ".raw");
  ASSERT_EQ(ink.size(), 16u * 8 * 4);
  for (int k = 0; k < 4; k++)
    EXPECT_NEAR(four->GetPixel(5, 3)[k], 255 - ink[(3 * 16 + 5) * 4 + k], 2);

  // Cut off in the middle of its data: still the whole size.
  Bytes whole = ReadBytes(rgb);
  ImagePtr cut(LoadBytes(Bytes(whole.begin(), whole.begin() + whole.size() / 2)));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetWidth(), 64);
  EXPECT_EQ(cut->GetHeight(), 64);
  EXPECT_EQ(LoadBytes(Bytes(whole.begin(), whole.begin() + 40)), nullptr);
}

void PrintToStderr(const std::string& message) { fprintf(stderr, "%s\n", message.c_str()); }

TEST(PngDeathTest, DamagedPngIsFatal) {
  TempDir dir;
  std::string path = dir.Path("p.png");
  ASSERT_TRUE(RunMagick({"convert", "-size", "40x30", "plasma:", "-seed", "1", "PNG32:" + path}));
  Bytes good = ReadBytes(path);
  Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  Bytes corrupt = good;
  corrupt[40] ^= 0x55;  // inside the header chunks: a bad checksum
  for (const Bytes& bad : {truncated, corrupt, Bytes(good.begin(), good.begin() + 12)}) {
    EXPECT_EXIT(
        {
          SetFatalErrorHandler(PrintToStderr);
          LoadBytes(bad);
        },
        testing::ExitedWithCode(255),
        "Assertion failed on line #[0-9]+ of file .*ImagePng.cpp:\n\n0\\.");
  }
}

}  // namespace
