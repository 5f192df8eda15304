// Frame times and page faults of the real engine on scenes of N sprites or N texts, each
// run on an X server of the benchmark's own: sprites that the scripts move every frame,
// sprites that stay where they were put, and texts that move. The sprites are 32 pixels
// square in the 1024x768 window, in a picture of two greys. Where a `love` program is on
// the PATH, each sprite round also runs LÖVE on the same X server right after the
// engine, drawing the same picture at the same places (love.graphics.draw, vsync off,
// timed by love.timer): to_love is the engine's mean frame over LÖVE's. tick_share is
// the part of any frame that goes to dispatching its 10 ms ticks: one tick's walk
// through root_tableau, timed on as many sprites in this process's own engine, over the
// 10 ms it stands for. Each frame replays its own length in ticks in the next, so a
// frame of work w takes w / (1 - tick_share), and frames run away as it nears 1.
// Alternated with LÖVE on Xvfb + llvmpipe, 8 cores, quiet, mean_frame_ms against LÖVE's:
// 1,000 moved sprites 3.3-3.8 ms against 4.5-4.7 (0.70-0.84x), 10,000 23.1-24.7 against
// 32.5-35.6 (0.65-0.76x), 50,000 106-112 against 137-154 (0.69-0.82x); at most 1.1
// faults a frame. Before the heap was kept between frames, on 8 busy cores, 10,000
// sprites of 26 pixels: 1,101 faults and 136 ms a frame. Since ticks pass over sprites
// (one round, quiet): 50,000 moved 93 ms against LÖVE's 155 (0.60x); still 50,000,
// 100,000 and 200,000 sprites 91, 167 and 325 ms (1.81, 1.67, 1.63 ms_per_1000)
// against 156, 177 and 333; tick_share 2 millionths. Before, 50,000 moved took
// 1.3-2.0x LÖVE's frame, and 200,000 still sprites grew from 0.29 s a frame to 2 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "Kest/Input.h"
#include "Kest/KestFrameBase.h"
#include "core.h"
#include "frame_figures.h"
#include "game_runner.h"
#include "lua_host.h"
#include "sprite_count.h"
#include "support/x_server.h"

namespace {

constexpr int kWarmupFrames = 20;
constexpr int kTrailingFrames = 30;  // the process is still there when "measured" is read

enum Scene { kMovedSprites, kStillSprites, kMovedTexts };

// The big scenes take up to seconds a frame.
int measuredFrames(int count) { return count > 10000 ? 40 : 120; }

// Where object i stands in the 640x480 virtual screen in a frame.
const char* kPlaces = R"(
  local function place(i, frame) return (i * 7 + frame) % 600, (i * 13 + frame) % 440 end
)";

std::string engineScene(Scene scene, int count) {
  std::ostringstream lua;
  lua << "local N, KIND, MOVES = " << count << ", '" << (scene == kMovedTexts ? "texts" : "sprites")
      << "', " << (scene == kStillSprites ? "false" : "true") << "\n"
      << kPlaces << R"(
    local objects = {}
    for i = 1, N do
      local x, y = place(i, 0)
      if KIND == "sprites" then
        objects[i] = Sprite_Make("box")
        objects[i]:Move(x, y, x + 20, y + 20)
      else
        objects[i] = Text_Make("text " .. i)
        objects[i]:Move(x, y)
      end
    end
    local frame, lua_seconds = 0, 0
    function UI_Loop(ms)
      local started = os.clock()
      frame = frame + 1
      for i = 1, MOVES and N or 0 do
        local x, y = place(i, frame)
        if KIND == "sprites" then objects[i]:Move(x, y, x + 20, y + 20)
        else objects[i]:Move(x, y) end
      end
      lua_seconds = os.clock() - started
      if frame > )"
      << kWarmupFrames << R"( then print("frame", ms, lua_seconds * 1000) end
      if frame == )"
      << kWarmupFrames << R"( then print("measuring") end
      if frame == )"
      << kWarmupFrames + measuredFrames(count) << R"( then print("measured") end
      if frame > )"
      << kWarmupFrames + measuredFrames(count) + kTrailingFrames << R"( then TriggerExit() end
    end
  )";
  return lua.str();
}

// The same picture at the same window pixels: the virtual screen is 1.6 times smaller.
std::string loveScene(Scene scene, int count) {
  std::ostringstream lua;
  lua << "local N, MOVES, WARMUP, MEASURED = " << count << ", "
      << (scene == kStillSprites ? "false" : "true") << ", " << kWarmupFrames << ", "
      << measuredFrames(count) << "\n"
      << kPlaces << R"(
    local box, frame, last
    function love.load() box = love.graphics.newImage("box.bmp") end
    function love.draw()
      frame = (frame or 0) + 1
      local moved = MOVES and frame or 0
      for i = 1, N do
        local x, y = place(i, moved)
        love.graphics.draw(box, x * 1.6, y * 1.6)
      end
      local now = love.timer.getTime()
      if last and frame > WARMUP then print("frame", (now - last) * 1000) end
      last = now
      if frame > WARMUP + MEASURED then love.event.quit() end
    end
  )";
  return lua.str();
}

const char* kLoveConf = R"(
  function love.conf(t)
    t.window.title, t.window.width, t.window.height, t.window.vsync = "scene", 1024, 768, 0
    t.modules.audio, t.modules.sound, t.modules.joystick = false, false, false
  end
)";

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

// The numbers after "frame" on each line that has them: per column, one per frame.
std::vector<std::vector<double>> frameColumns(const std::string& log, int columns) {
  std::vector<std::vector<double>> result(columns);
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    size_t at = line.find("frame\t");
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + 6));
    std::vector<double> values(columns);
    for (double& value : values) fields >> value;
    if (!fields) continue;
    for (int i = 0; i < columns; i++) result[i].push_back(values[i]);
  }
  return result;
}

double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// LÖVE's frame times on the scene, or nothing when it is not installed or fails.
std::vector<double> loveFrames(Scene scene, int count) {
  TempDir dir("quarn-love");
  WriteFile(dir.Path("conf.lua"), kLoveConf);
  WriteFile(dir.Path("main.lua"), loveScene(scene, count));
  WriteFile(dir.Path("box.bmp"), twoGreyBox());
  ProcessOptions options;
  options.output = dir.Path("out.txt");
  options.errors = "/dev/null";
  Process love;
  if (!StartPrivateXServer() || !love.Start({"love", dir.Path()}, options)) return {};
  if (love.Wait(600000) != 0) return {};
  return frameColumns(ReadFile(dir.Path("out.txt")), 1)[0];
}

// This process's own engine, on the same X server as the games, for timing ticks.
const std::string kTickScene = kSpriteCountScript + "function UI_Loop(ms) end\n";

GameRun* tick_game = nullptr;

void startTickEngine() {
  if (tick_game) return;
  if (!StartPrivateXServer()) throw std::runtime_error("no X server");
  tick_game = new GameRun({{"data/main.lua", kTickScene}, {"data/box.png", twoGreyBox()}});
  if (chdir(tick_game->Dir().c_str()) != 0) throw std::runtime_error("no game directory");
  char name[] = "quarn", no_report[] = "--noreport";
  char* engine_argv[] = {name, no_report, nullptr};
  engineStart("Plimsade", "Vizez.ede", 1024, 768, 2, engine_argv);
}

// One tick's walk through root_tableau with this many sprites in it, in milliseconds:
// the part of a tick that grows with the scene. It is the walk of the focused window's
// ticks; this window is not focused while the games' windows cover it.
double tickDispatchMs(int count) {
  startTickEngine();
  setSpriteCount(count);
  engineFrame();
  const int kTicks = 200;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kTicks; i++) root_tableau->OnKeyEvent(KeyEvent(10), false);
  std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kTicks;
}

void runScene(benchmark::State& state, Scene scene) {
  int count = int(state.range(0)), measured = measuredFrames(count);
  for (auto _ : state) {
    GameRun run({{"data/main.lua", engineScene(scene, count)}, {"data/box.png", twoGreyBox()}});
    run.Start();
    long faults_before = run.WaitForLog("measuring", 600000) ? minorFaultsOf(run.Pid()) : -1;
    long faults_after = run.WaitForLog("measured", 600000) ? minorFaultsOf(run.Pid()) : -1;
    if (run.Wait(600000) != 0) {
      state.SkipWithError("the engine did not exit cleanly");
      return;
    }
    std::vector<std::vector<double>> columns = frameColumns(run.Log(), 2);
    const std::vector<double>& frame_ms = columns[0];
    const std::vector<double>& lua_ms = columns[1];
    if (frame_ms.empty()) {
      state.SkipWithError("no frames measured");
      return;
    }
    double frame_median = median(frame_ms), lua_median = median(lua_ms);
    state.SetIterationTime(frame_median / 1000);
    state.counters["median_frame_ms"] = frame_median;
    // Whole milliseconds a frame, whose sum is the time the frames took.
    state.counters["mean_frame_ms"] = mean(frame_ms);
    state.counters["engine_share"] =
        frame_median > 0 ? std::max(0.0, frame_median - lua_median) / frame_median : 0;
    if (faults_before >= 0 && faults_after >= 0)  // minor page faults per frame
      state.counters["faults"] = double(faults_after - faults_before) / measured;
    if (scene == kMovedTexts) continue;
    state.counters["ms_per_1000"] = mean(frame_ms) * 1000 / count;
    state.counters["tick_share"] = tickDispatchMs(count) / 10;
    std::vector<double> love_ms = loveFrames(scene, count);
    if (love_ms.empty()) continue;
    state.counters["love_mean_frame_ms"] = mean(love_ms);
    state.counters["to_love"] = mean(frame_ms) / mean(love_ms);
  }
}

void Sprites(benchmark::State& state) { runScene(state, kMovedSprites); }
void StillSprites(benchmark::State& state) { runScene(state, kStillSprites); }
void Texts(benchmark::State& state) { runScene(state, kMovedTexts); }

BENCHMARK(Sprites)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Growth with the scene: ms_per_1000 stays level while frames grow no faster than it.
BENCHMARK(StillSprites)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Texts)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (tick_game) {
    engineStop();
    delete tick_game;
  }
  benchmark::Shutdown();
  return 0;
}
