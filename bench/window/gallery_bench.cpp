// The widget gallery's content, idle in a 1024x768 window: the time, the CPU time of
// the whole process (the GL driver's threads too) and the page faults of one frame
// with nothing to react to. Run under an X server: xvfb-run -a build/bin/window_gallery_bench
// Measured on Xvfb + llvmpipe, 8 cores busy with builds (load about 30): before the heap
// was kept between frames 26.4 ms a frame, 26-30 ms CPU, 270 faults; after 8.5-9.3 ms,
// 10.5-11 ms CPU, 0 faults.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Kest/FrameStyle.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "gallery.h"
#include "support/fonts.h"

namespace {

constexpr int kWarmupFrames = 30;

Gallery* gallery = nullptr;

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void frame() {
  system()->Think();
  gallery->Poll();
}

void GalleryIdleFrame(benchmark::State& state) {
  for (int i = 0; i < kWarmupFrames; i++) frame();
  std::vector<double> wall_ms, cpu_ms, faults;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    double cpu = cpuSeconds();
    long faulted = minorFaults();
    frame();
    faults.push_back(double(minorFaults() - faulted));
    cpu_ms.push_back((cpuSeconds() - cpu) * 1000);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    wall_ms.push_back(seconds * 1000);
    state.SetIterationTime(seconds);
  }
  if (!window()->IsCreated()) {
    state.SkipWithError("the window went away");
    return;
  }
  state.counters["frame_ms"] = median(wall_ms);
  state.counters["cpu_ms"] = median(cpu_ms);
  state.counters["faults"] = median(faults);  // minor page faults per frame
}

BENCHMARK(GalleryIdleFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  System::Init();
  KestWindowSettings settings;
  settings.is_resizable = false;
  if (!window()->Create(1024, 768, false, settings) || !TestFont()) return 1;
  window()->SetVSync(false);  // frames are timed as work, not paced to a display
  InitDefaultFrameStyle(TestFont());
  gallery = new Gallery(GalleryValues());
  benchmark::RunSpecifiedBenchmarks();
  window()->ClearFrames();
  delete gallery;
  InitDefaultFrameStyle(nullptr);  // the views go before the font their styles name
  benchmark::Shutdown();
  return 0;
}
