// Frame times of the real engine on scenes of N sprites or N texts that the scripts
// move every frame, each run on an X server of the benchmark's own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>

#include "game_runner.h"

namespace {

constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 120;

std::string scene(const char* kind, int count) {
  std::ostringstream lua;
  lua << "local N, KIND = " << count << ", '" << kind << "'\n"
      << R"(
    local objects = {}
    for i = 1, N do
      if KIND == "sprites" then objects[i] = Sprite_Make("box")
      else objects[i] = Text_Make("text " .. i) end
    end
    local frame, lua_seconds = 0, 0
    function UI_Loop(ms)
      local started = os.clock()
      frame = frame + 1
      for i = 1, N do
        local x, y = (i * 7 + frame) % 600, (i * 13 + frame) % 440
        if KIND == "sprites" then objects[i]:Move(x, y, x + 16, y + 16)
        else objects[i]:Move(x, y) end
      end
      lua_seconds = os.clock() - started
      if frame > )"
      << kWarmupFrames << R"( then print("frame", ms, lua_seconds * 1000) end
      if frame > )"
      << kWarmupFrames + kMeasuredFrames << R"( then TriggerExit() end
    end
  )";
  return lua.str();
}

void runScene(benchmark::State& state, const char* kind) {
  for (auto _ : state) {
    GameRun run({{"data/main.lua", scene(kind, int(state.range(0)))},
                 {"data/box.png", bmp24(16, 16, std::vector<uint32_t>(256, 0xFFFFFF))}});
    run.Start();
    if (run.Wait(600000) != 0) {
      state.SkipWithError("the engine did not exit cleanly");
      return;
    }
    std::vector<double> frame_ms, lua_ms;
    std::istringstream log(run.Log());
    std::string line;
    while (std::getline(log, line)) {
      size_t at = line.find("frame\t");
      if (at == std::string::npos) continue;
      std::istringstream fields(line.substr(at + 6));
      double frame, lua;
      if (fields >> frame >> lua) {
        frame_ms.push_back(frame);
        lua_ms.push_back(lua);
      }
    }
    if (frame_ms.empty()) {
      state.SkipWithError("no frames measured");
      return;
    }
    std::sort(frame_ms.begin(), frame_ms.end());
    std::sort(lua_ms.begin(), lua_ms.end());
    double median = frame_ms[frame_ms.size() / 2];
    double lua_median = lua_ms[lua_ms.size() / 2];
    state.SetIterationTime(median / 1000);
    state.counters["median_frame_ms"] = median;
    state.counters["engine_share"] = median > 0 ? std::max(0.0, median - lua_median) / median : 0;
  }
}

void Sprites(benchmark::State& state) { runScene(state, "sprites"); }
void Texts(benchmark::State& state) { runScene(state, "texts"); }

BENCHMARK(Sprites)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(Texts)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace
