// The widget gallery's content, idle in a 1024x768 window, against a Dear ImGui window
// of the same content (Debian's 1.86, its OpenGL 2 backend) in the same window, so both
// see the same machine load. Each reports its time, the CPU time of the whole process
// (the GL driver's threads too) and its page faults a frame, and the ratios. Run under
// an X server: xvfb-run -a build/bin/window_gallery_bench
// Measured on Xvfb + llvmpipe, 8 cores, quiet: 4.9-5.3 ms a frame, 10.2-10.8 ms CPU,
// 0 faults; ImGui 2.6-2.8 ms, 8.8-9.2 ms CPU, 0 faults (1.9-2.0x, CPU 1.15-1.19x). Most
// of the gallery's frame is its text, one display list a glyph and so a draw a glyph in
// the driver: with a string's glyphs in one draw the frame measured 2.7 ms (1.12-1.15x,
// CPU 0.9x). Before the heap was kept between frames, on 8 busy cores: 26.4 ms,
// 26-30 ms CPU, 270 faults.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Kest/FrameStyle.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "frame_figures.h"
#include "gallery.h"
#include "imgui_gallery.h"
#include "support/fonts.h"

namespace {

constexpr int kSettleFrames = 10, kBlockFrames = 20;

Gallery* gallery = nullptr;

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

ImGuiGalleryContent imguiContent() {
  GalleryValues start;
  ImGuiGalleryContent content;
  content.dialog_captions.assign(kGalleryDialogCaptions, kGalleryDialogCaptions + kGalleryDialogs);
  content.scrolled_text = kGalleryScrolledText;
  content.name = start.name;
  content.player = start.player;
  content.jump_key = start.jump_key.GetName();
  content.answer = start.answer;
  content.number = start.number;
  content.slider = start.slider;
  content.level = 1;  // the menu's level item starts at its second choice
  content.volume = start.volume;
  return content;
}

void galleryFrame() {
  system()->Think();
  gallery->Poll();
}

void imguiFrame() { DrawImGuiGalleryFrame(window()->GetWidth(), window()->GetHeight()); }

// The time, CPU time and page faults of each frame of one program.
struct Frames {
  std::vector<double> wall_ms, cpu_ms, faults;

  template <class Step>
  double Run(Step step) {
    auto start = std::chrono::steady_clock::now();
    double cpu = cpuSeconds();
    long faulted = minorFaults();
    step();
    faults.push_back(double(minorFaults() - faulted));
    cpu_ms.push_back((cpuSeconds() - cpu) * 1000);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    wall_ms.push_back(seconds * 1000);
    return seconds;
  }
  void Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "frame_ms"] = median(wall_ms);
    state.counters[prefix + "cpu_ms"] = median(cpu_ms);
    state.counters[prefix + "faults"] = median(faults);  // minor page faults per frame
  }
};

// A frame of one program right after the other's pays for the driver's change of state,
// so each runs a block of frames and only the settled ones count. An iteration is one
// block of each; its time is the gallery's block.
template <class Step>
double runBlock(Step step, Frames* frames) {
  for (int i = 0; i < kSettleFrames; i++) step();
  double seconds = 0;
  for (int i = 0; i < kBlockFrames; i++) seconds += frames->Run(step);
  return seconds;
}

void GalleryIdleFrame(benchmark::State& state) {
  Frames ours, imgui;
  for (auto _ : state) {
    state.SetIterationTime(runBlock(galleryFrame, &ours));
    runBlock(imguiFrame, &imgui);
  }
  if (!window()->IsCreated()) {
    state.SkipWithError("the window went away");
    return;
  }
  ours.Report(state, "");
  imgui.Report(state, "imgui_");
  state.counters["frame_ratio"] = median(ours.wall_ms) / median(imgui.wall_ms);
  state.counters["cpu_ratio"] = median(ours.cpu_ms) / median(imgui.cpu_ms);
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
  // The gallery's text is 0.025 of the window's height to the em; ImGui sizes a font by
  // its line, ascent to descent, which for DejaVu Sans is 1.164 em.
  if (!InitImGuiGallery(imguiContent(), DEJAVU_SANS,
                        0.025f * float(window()->GetHeight()) * 1.164f))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  ShutDownImGuiGallery();
  window()->ClearFrames();
  delete gallery;
  InitDefaultFrameStyle(nullptr);  // the views go before the font their styles name
  benchmark::Shutdown();
  return 0;
}
