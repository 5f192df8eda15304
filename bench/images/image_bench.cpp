// Decoding speed. PNG and JPEG against bare libpng and libjpeg decodes of the same file
// (counter "ratio" = ours / bare, so near 1 is as fast as the library allows); BMP, GIF
// and TGA against ImageMagick decoding the same file (counter "ratio" = ours / theirs,
// below 1 is faster; ImageMagick's start-up, measured on a tiny file, is taken off).
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "support/files.h"
#include "support/process.h"

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(const std::function<void()>& f) {
  Clock::time_point start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The sample pictures, made once in a private folder.
class Samples {
 public:
  Samples() : dir_("kest-bench") {
    std::string source = Path("source.png");
    RunProcess({"convert", "-size", "2048x2048", "-seed", "7", "plasma:", "-blur", "0x2",
                "PNG24:" + source});
    RunProcess({"convert", "-size", "1024x1024", "-seed", "7", "plasma:", "-colors", "200",
                "PNG24:" + Path("few.png")});
    RunProcess({"convert", "-size", "2x2", "xc:red", "PNG24:" + Path("tiny.png")});
    Make(source, {"PNG24:"}, "big.png");
    Make(source, {"-quality", "90", "JPEG:"}, "big.jpg");
    Make(source, {"BMP3:"}, "big.bmp");
    Make(source, {"TGA:"}, "big.tga");
    Make(source, {"-compress", "RLE", "TGA:"}, "big_rle.tga");
    Make(Path("few.png"), {"GIF:"}, "big.gif");
    Make(Path("few.png"), {"-compress", "RLE", "BMP3:"}, "big_rle.bmp");
    Make(Path("tiny.png"), {"BMP3:"}, "tiny.bmp");
    Make(Path("tiny.png"), {"GIF:"}, "tiny.gif");
    Make(Path("tiny.png"), {"TGA:"}, "tiny.tga");
  }
  std::string Path(const std::string& name) const { return dir_.Path(name); }

 private:
  void Make(const std::string& from, std::vector<std::string> options, const std::string& name) {
    std::vector<std::string> argv = {"convert", from};
    argv.insert(argv.end(), options.begin(), options.end() - 1);
    argv.push_back(options.back() + Path(name));
    RunProcess(argv);
  }
  TempDir dir_;
};

const Samples& GetSamples() {
  static Samples samples;
  return samples;
}

void DecodeOurs(const std::string& path) {
  Image* image = Image::Load(InputStream(path));
  if (image == nullptr) abort();
  benchmark::DoNotOptimize(image->GetPixels());
  delete image;
}

// libpng alone, to the same 8-bit RGBA.
void DecodeBarePng(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) abort();
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 255, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  std::vector<unsigned char> pixels((size_t)w * h * 4);
  std::vector<png_bytep> rows(h);
  for (png_uint_32 y = 0; y < h; y++) rows[y] = &pixels[(size_t)y * w * 4];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  benchmark::DoNotOptimize(pixels.data());
}

void DecodeBareJpeg(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  std::vector<unsigned char> pixels((size_t)cinfo.output_width * cinfo.output_height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &pixels[(size_t)cinfo.output_scanline * cinfo.output_width * 3];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  fclose(f);
  benchmark::DoNotOptimize(pixels.data());
}

// ImageMagick cannot tell a TGA by its content.
void DecodeMagick(const std::string& path) {
  bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
  RunProcess({"convert", (tga ? "tga:" : "") + path, "-depth", "8", "rgba:/dev/null"});
}

// Times ours and the other decoder in turn in every iteration.
void Compare(benchmark::State& state, const std::string& file, const std::function<void()>& other,
             double other_overhead) {
  std::string path = GetSamples().Path(file);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    double t = Seconds([&] { DecodeOurs(path); });
    ours += t;
    theirs += Seconds(other) - other_overhead;
    state.SetIterationTime(t);
  }
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["other_ms"] = 1000 * theirs / state.iterations();
}

double MagickStartUp(const std::string& tiny) {
  double best = 1e9;
  for (int i = 0; i < 3; i++)
    best = std::min(best, Seconds([&] { DecodeMagick(GetSamples().Path(tiny)); }));
  return best;
}

void BM_Png(benchmark::State& state) {
  std::string path = GetSamples().Path("big.png");
  Compare(
      state, "big.png", [&] { DecodeBarePng(path); }, 0);
}
void BM_Jpeg(benchmark::State& state) {
  std::string path = GetSamples().Path("big.jpg");
  Compare(
      state, "big.jpg", [&] { DecodeBareJpeg(path); }, 0);
}

void AgainstMagick(benchmark::State& state, const char* file, const char* tiny) {
  double start_up = MagickStartUp(tiny);
  std::string path = GetSamples().Path(file);
  Compare(
      state, file, [&] { DecodeMagick(path); }, start_up);
}
void BM_Bmp(benchmark::State& state) { AgainstMagick(state, "big.bmp", "tiny.bmp"); }
void BM_BmpRle(benchmark::State& state) { AgainstMagick(state, "big_rle.bmp", "tiny.bmp"); }
void BM_Gif(benchmark::State& state) { AgainstMagick(state, "big.gif", "tiny.gif"); }
void BM_Tga(benchmark::State& state) { AgainstMagick(state, "big.tga", "tiny.tga"); }
void BM_TgaRle(benchmark::State& state) { AgainstMagick(state, "big_rle.tga", "tiny.tga"); }

// Short files whose headers claim pictures of hundreds of megabytes: what refusing
// one costs (a run-length TGA of 19 bytes at 16384 x 16384, a run-length BMP of 8192 x
// 8192 cut off after its first runs, a progressive JPEG of 20000 x 20000).
std::vector<unsigned char> ShortClaim(int which) {
  std::vector<unsigned char> b;
  auto put = [&](long long v, int bytes) {
    for (int i = 0; i < bytes; i++) b.push_back((unsigned char)(v >> (8 * i)));
  };
  if (which == 0) {
    b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put(16384, 2), put(16384, 2), b.push_back(8), b.push_back(0x20), b.push_back(0x7F);
  } else if (which == 1) {
    b = {'B', 'M'};
    put(0, 4), put(0, 4), put(54 + 1024, 4), put(40, 4), put(8192, 4), put(8192, 4);
    put(1, 2), put(8, 2), put(1, 4), put(0, 20);
    b.resize(b.size() + 1024, 0x40);      // the palette
    b.insert(b.end(), {255, 1, 255, 2});  // two runs, no end of picture
  } else {
    std::string path = GetSamples().Path("claim.jpg");
    RunProcess({"convert", "-size", "16x16", "xc:#3366AA", "-type", "TrueColor", "-interlace",
                "JPEG", "JPEG:" + path});
    b = ReadBytes(path);
    for (size_t i = 0; i + 9 < b.size(); i++) {
      if (b[i] == 0xFF && b[i + 1] == 0xC2) {
        b[i + 5] = 20000 >> 8, b[i + 6] = 20000 & 0xFF, b[i + 7] = 20000 >> 8,
              b[i + 8] = 20000 & 0xFF;
        break;
      }
    }
  }
  return b;
}

void BM_RefuseShortClaim(benchmark::State& state) {
  std::vector<unsigned char> file = ShortClaim((int)state.range(0));
  for (auto _ : state) {
    Image* image = Image::Load(
        InputStream(new MemoryInputStreamController(file.data(), (int)file.size(), false)));
    if (image != nullptr) abort();
  }
}

BENCHMARK(BM_Png)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Jpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Bmp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BmpRle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Gif)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Tga)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TgaRle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefuseShortClaim)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
