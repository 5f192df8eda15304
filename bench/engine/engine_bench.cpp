// Frame times and page faults of the real engine on scenes of N sprites or N texts that
// the scripts move every frame, each run on an X server of the benchmark's own. The
// sprites are 32 pixels square in the 1024x768 window, in a picture of two greys: the
// scene LÖVE 11.4 was measured on, drawing the same picture at the same places
// (love.graphics.draw, vsync off, timed by love.timer over 400, 100 and 30 frames).
// Alternated with it on Xvfb + llvmpipe, 8 cores, quiet, mean_frame_ms against LÖVE's:
// 1,000 sprites 3.3-3.8 ms against 4.5-4.7 (0.70-0.84x), 10,000 23.1-24.7 against
// 32.5-35.6 (0.65-0.76x), 50,000 106-112 against 137-154 (0.69-0.82x); at most 1.1
// faults a frame. Before the heap was kept between frames, on 8 busy cores, 10,000
// sprites of 26 pixels: 1,101 faults and 136 ms a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>

#include "frame_figures.h"
#include "game_runner.h"

namespace {

constexpr int kWarmupFrames = 20;
constexpr int kMeasuredFrames = 120;
constexpr int kTrailingFrames = 30;  // the process is still there when "measured" is read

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
        if KIND == "sprites" then objects[i]:Move(x, y, x + 20, y + 20)
        else objects[i]:Move(x, y) end
      end
      lua_seconds = os.clock() - started
      if frame > )"
      << kWarmupFrames << R"( then print("frame", ms, lua_seconds * 1000) end
      if frame == )"
      << kWarmupFrames << R"( then print("measuring") end
      if frame == )"
      << kWarmupFrames + kMeasuredFrames << R"( then print("measured") end
      if frame > )"
      << kWarmupFrames + kMeasuredFrames + kTrailingFrames << R"( then TriggerExit() end
    end
  )";
  return lua.str();
}

// The minor page faults a running process has taken; -1 when it cannot be read.
long minorFaultsOf(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 0; i < 8; i++) fields >> field;  // state, ppid, ... flags, then minflt
  return fields ? std::stol(field) : -1;
}

void runScene(benchmark::State& state, const char* kind) {
  for (auto _ : state) {
    GameRun run(
        {{"data/main.lua", scene(kind, int(state.range(0)))}, {"data/box.png", twoGreyBox()}});
    run.Start();
    long faults_before = run.WaitForLog("measuring", 600000) ? minorFaultsOf(run.Pid()) : -1;
    long faults_after = run.WaitForLog("measured", 600000) ? minorFaultsOf(run.Pid()) : -1;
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
    double frame_median = median(frame_ms), lua_median = median(lua_ms);
    state.SetIterationTime(frame_median / 1000);
    state.counters["median_frame_ms"] = frame_median;
    // Whole milliseconds a frame, whose sum is the time the frames took.
    state.counters["mean_frame_ms"] =
        std::accumulate(frame_ms.begin(), frame_ms.end(), 0.0) / double(frame_ms.size());
    state.counters["engine_share"] =
        frame_median > 0 ? std::max(0.0, frame_median - lua_median) / frame_median : 0;
    if (faults_before >= 0 && faults_after >= 0)  // minor page faults per frame
      state.counters["faults"] = double(faults_after - faults_before) / kMeasuredFrames;
  }
}

void Sprites(benchmark::State& state) { runScene(state, "sprites"); }
void Texts(benchmark::State& state) { runScene(state, "texts"); }

BENCHMARK(Sprites)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Texts)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace
