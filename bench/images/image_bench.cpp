// Decoding speed, every decode cold: it runs in a fresh process (cold_runs.h), as a game
// pays for it. PNG and JPEG against bare libpng and libjpeg decodes of the same file
// (counter "ratio" = ours / bare, so near 1 is as fast as the library allows); BMP, GIF
// and TGA against ImageMagick decoding the same file (counter "ratio" = ours / theirs,
// below 1 is faster; ImageMagick's start-up, measured on a tiny file, is taken off).
// FileToTexture: a large picture from its file to an uploaded texture, as the engine
// loads one, against the bare decode of the same file. Run under an X server:
// xvfb-run -a build/bin/images_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "cold_runs.h"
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
    RunProcess({"convert", "-size", "3000x2000", "-seed", "7", "plasma:", "-blur", "0x2",
                "PNG24:" + source});
    RunProcess({"convert", "-size", "1024x1024", "-seed", "7", "plasma:", "-colors", "200",
                "PNG24:" + Path("few.png")});
    RunProcess({"convert", "-size", "2x2", "xc:red", "PNG24:" + Path("tiny.png")});
    Make(source, {"PNG24:"}, "big.png");
    Make(source, {"-quality", "90", "JPEG:"}, "big.jpg");
    Make(source, {"BMP3:"}, "big.bmp");
    Make(source, {"-fill", "#D77E7E", "-draw", "rectangle 100,100 600,400", "BMP3:"}, "keyed.bmp");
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

// ImageMagick cannot tell a TGA by its content.
void DecodeMagick(const std::string& path) {
  bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
  RunProcess({"convert", (tga ? "tga:" : "") + path, "-depth", "8", "rgba:/dev/null"});
}

// Ours and the other decoder in turn, each cold, in every iteration.
void Compare(benchmark::State& state, const std::string& file, const std::function<double()>& other,
             double other_overhead) {
  std::string path = GetSamples().Path(file);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    double t = RunCold("ours", path).total;
    ours += t;
    theirs += other() - other_overhead;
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
      state, "big.png", [&] { return RunCold("png", path).total; }, 0);
}
void BM_Jpeg(benchmark::State& state) {
  std::string path = GetSamples().Path("big.jpg");
  Compare(
      state, "big.jpg", [&] { return RunCold("jpeg", path).total; }, 0);
}

void AgainstMagick(benchmark::State& state, const char* file, const char* tiny) {
  double start_up = MagickStartUp(tiny);
  std::string path = GetSamples().Path(file);
  Compare(
      state, file, [&] { return Seconds([&] { DecodeMagick(path); }); }, start_up);
}
void BM_Bmp(benchmark::State& state) { AgainstMagick(state, "big.bmp", "tiny.bmp"); }
void BM_BmpRle(benchmark::State& state) { AgainstMagick(state, "big_rle.bmp", "tiny.bmp"); }
void BM_Gif(benchmark::State& state) { AgainstMagick(state, "big.gif", "tiny.gif"); }
void BM_Tga(benchmark::State& state) { AgainstMagick(state, "big.tga", "tiny.tga"); }
void BM_TgaRle(benchmark::State& state) { AgainstMagick(state, "big_rle.tga", "tiny.tga"); }

// A 16 x 16 progressive JPEG whose frame header claims side x side: legal, and decoded
// to its end at the size it claims.
std::vector<unsigned char> ProgressiveJpegClaiming(int side) {
  std::string path = GetSamples().Path("claim.jpg");
  RunProcess({"convert", "-size", "16x16", "xc:#3366AA", "-type", "TrueColor", "-interlace", "JPEG",
              "-strip", "JPEG:" + path});
  std::vector<unsigned char> b = ReadBytes(path);
  for (size_t i = 0; i + 9 < b.size(); i++) {
    if (b[i] == 0xFF && b[i + 1] == 0xC2) {
      b[i + 5] = (unsigned char)(side >> 8), b[i + 6] = (unsigned char)side;
      b[i + 7] = (unsigned char)(side >> 8), b[i + 8] = (unsigned char)side;
      break;
    }
  }
  return b;
}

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
    b = ProgressiveJpegClaiming(20000);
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

// From file to texture: 0 the short progressive JPEG at the largest legal size, 8192 x
// 8192; 1 the 3000 x 2000 PNG; 2 a 3000 x 2000 24-bit BMP holding the key colour, which
// the key turns 32-bit. Counter "ratio" = the whole path / the bare decode (for the BMP
// our own decode alone).
void BM_FileToTexture(benchmark::State& state) {
  std::string path = GetSamples().Path("big.png"), bare = "png";
  if (state.range(0) == 0) {
    path = GetSamples().Path("claim_8192.jpg");
    WriteBytes(path, ProgressiveJpegClaiming(8192));
    bare = "jpeg";
  } else if (state.range(0) == 2) {
    path = GetSamples().Path("keyed.bmp");
    bare = "ours";
  }
  ColdFigures sum, bare_sum;
  for (auto _ : state) {
    ColdFigures f = RunCold("texture", path);
    sum.total += f.total, sum.decode += f.decode, sum.key += f.key, sum.upload += f.upload;
    sum.peak_rss = std::max(sum.peak_rss, f.peak_rss);
    ColdFigures b = RunCold(bare, path);
    bare_sum.total += b.total;
    bare_sum.peak_rss = std::max(bare_sum.peak_rss, b.peak_rss);
    state.SetIterationTime(f.total);
  }
  double n = (double)state.iterations();
  state.counters["ratio"] = sum.total / bare_sum.total;
  state.counters["bare_ms"] = 1000 * bare_sum.total / n;
  state.counters["decode_ms"] = 1000 * sum.decode / n;
  state.counters["key_ms"] = 1000 * sum.key / n;
  state.counters["upload_ms"] = 1000 * sum.upload / n;
  state.counters["peak_MB"] = (double)sum.peak_rss / (1 << 20);
  state.counters["bare_peak_MB"] = (double)bare_sum.peak_rss / (1 << 20);
}

BENCHMARK(BM_FileToTexture)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Png)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Jpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Bmp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BmpRle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Gif)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Tga)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TgaRle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefuseShortClaim)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (IsColdRun(argc, argv)) return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
