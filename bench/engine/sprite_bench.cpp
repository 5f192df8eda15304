// The engine's frame on N script-moved sprites against a bare-GL floor of the same
// quads, in one process and one window: each iteration runs one engine frame and one
// floor frame, so both see the same machine load. The floor is what a program pays
// that draws the quads itself: clear, one glBegin for all quads with the same texture
// and filter, swap. Run under an X server: xvfb-run -a build/bin/sprite_bench
// Its faults stay 0 with or without the heap kept between frames: this process frees a
// large block before the frames, which raises the C library's own trim threshold; the
// engine binary's faults show in engine_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "bare_gl_frame.h"
#include "caches.h"
#include "core.h"
#include "frame_figures.h"
#include "game_runner.h"
#include "lua_host.h"
#include "objects.h"
#include "sprite_count.h"

namespace {

constexpr int kSpriteSize = 20;  // virtual units: 32 pixels in the 1024-wide window, 33 covered
constexpr int kWarmupFrames = 10;

// The sprites move every frame, as a game's do; SetCount makes or drops sprites.
const std::string kScene = kSpriteCountScript + R"(
  local frame = 0
  function UI_Loop(ms)
    frame = frame + 1
    for i = 1, count do
      local x, y = (i * 7 + frame) % 600, (i * 13 + frame) % 440
      sprites[i]:Move(x, y, x + )" +
                           std::to_string(kSpriteSize) + ", y + " + std::to_string(kSpriteSize) +
                           R"()
    end
  end
)";

// The scene's quads of this frame, at the same window coordinates as the sprites'.
void floorQuads(int count, int frame, std::vector<FloorQuad>* quads) {
  quads->clear();
  for (int i = 1; i <= count; i++) {
    float x = float((i * 7 + frame) % 600), y = float((i * 13 + frame) % 440);
    quads->push_back({int(toWindowX(x)), int(toWindowY(y)), int(toWindowX(x + kSpriteSize)) + 1,
                      int(toWindowY(y + kSpriteSize)) + 1});
  }
}

void drawFloorFrame(int count, int frame) {
  static std::vector<FloorQuad> quads;
  floorQuads(count, frame, &quads);
  const Texture* tex = getTexture("box");
  float tu = float(tex->GetWidth()) / float(tex->GetInternalWidth());
  float tv = float(tex->GetHeight()) / float(tex->GetInternalHeight());
  drawBareGlFrame(window()->GetWidth(), window()->GetHeight(), tex->GetGlId(), tu, tv, quads);
}

template <class Step>
double secondsOf(Step step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SpriteFrame(benchmark::State& state) {
  int count = int(state.range(0)), floor_frame = 0;
  setSpriteCount(count);
  auto engine_step = [] { engineFrame(); };
  auto floor_step = [&] { drawFloorFrame(count, ++floor_frame); };
  for (int i = 0; i < kWarmupFrames; i++) {
    engine_step();
    floor_step();
  }
  std::vector<double> engine_s, floor_s, engine_faults;
  for (auto _ : state) {
    long faults = minorFaults();
    engine_s.push_back(secondsOf(engine_step));
    engine_faults.push_back(double(minorFaults() - faults));
    floor_s.push_back(secondsOf(floor_step));
    state.SetIterationTime(engine_s.back());
  }
  if (!window()->IsCreated()) {
    state.SkipWithError("the window went away");
    return;
  }
  double engine_ms = median(engine_s) * 1000, floor_ms = median(floor_s) * 1000;
  state.counters["engine_ms"] = engine_ms;
  state.counters["floor_ms"] = floor_ms;
  state.counters["ratio"] = engine_ms / floor_ms;
  state.counters["faults"] = median(engine_faults);  // minor page faults per engine frame
}

BENCHMARK(SpriteFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The engine starts once, in a game directory of its own, and runs every case.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GameRun game({{"data/main.lua", kScene}, {"data/box.png", twoGreyBox()}});
  if (chdir(game.Dir().c_str()) != 0) return 1;
  char name[] = "quarn", no_report[] = "--noreport";
  char* engine_argv[] = {name, no_report, nullptr};
  engineStart("Plimsade", "Vizez.ede", 1024, 768, 2, engine_argv);
  window()->SetVSync(false);  // frames are timed as work, not paced to a display
  benchmark::RunSpecifiedBenchmarks();
  engineStop();
  benchmark::Shutdown();
  return 0;
}
