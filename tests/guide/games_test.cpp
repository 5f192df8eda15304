// The guide's example games and the demo on the real engine, as their folders stand: the
// smallest game shows its text and ends on Escape; the dodge game is played from its menu
// through an F12 reload to the end of a game, and quit from the menu; the demo shows its
// gems alike in every picture format. The build lays each example's folder out as
// build/examples/<game>/, as it does the demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include "game_runner.h"

namespace {

namespace fs = std::filesystem;

// A game whose data/ is the tree's folder of that name; GameRun adds the font.
std::map<std::string, std::string> GameOf(const fs::path& data) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.is_regular_file())
      files["data/" + fs::relative(entry.path(), data).string()] = ReadFile(entry.path());
  return files;
}

std::map<std::string, std::string> ExampleGame(const std::string& game) {
  return GameOf(fs::path(QUARN_SOURCE_DIR) / "examples" / game / "data");
}

void ExpectLaidOut(const std::string& game) {
  fs::path folder = fs::path(QUARN_BINARY_DIR) / "examples" / game;
  EXPECT_TRUE(fs::is_regular_file(folder / "Vizez.ede")) << folder;
  EXPECT_TRUE(
      fs::equivalent(folder / "data", fs::path(QUARN_SOURCE_DIR) / "examples" / game / "data"))
      << folder;
}

// The targets that tools/run-demo.sh builds, as its build command names them after
// --target; none when it builds the default targets.
std::vector<std::string> DemoScriptTargets() {
  std::istringstream script(ReadFile(QUARN_SOURCE_DIR "/tools/run-demo.sh"));
  for (std::string line; std::getline(script, line);) {
    if (line.rfind("cmake --build ", 0) != 0) continue;
    std::vector<std::string> targets;
    size_t at = line.find(" --target ");
    if (at == std::string::npos) return targets;
    std::istringstream words(line.substr(at + 10));
    for (std::string word; words >> word && word[0] != '-';) targets.push_back(word);
    return targets;
  }
  ADD_FAILURE() << "tools/run-demo.sh has no build command";
  return {};
}

bool IsNearWhite(uint32_t p) {
  return (p >> 16 & 0xFF) > 0xE0 && (p >> 8 & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0;
}

// The near white pixels of the capture in the window's rectangle [x1, x2) x [y1, y2).
int NearWhiteIn(const std::vector<uint32_t>& pixels, int width, int x1, int y1, int x2, int y2) {
  int count = 0;
  for (int y = y1; y < y2; y++)
    for (int x = x1; x < x2; x++) count += IsNearWhite(pixels[size_t(y) * width + x]);
  return count;
}

// Captures the window until shown(pixels, width) holds, within the tests' patience.
bool ShowsWhen(GameRun& run,
               const std::function<bool(const std::vector<uint32_t>&, int width)>& shown,
               std::vector<uint32_t>* capture = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (std::chrono::steady_clock::now() < deadline && !run.HasEnded()) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (run.Capture(&pixels, &width, &height) && width == 1024 && height == 768 &&
        shown(pixels, width)) {
      if (capture) *capture = std::move(pixels);
      return true;
    }
    usleep(10000);
  }
  return false;
}

// Whether the window comes to show some near white pixels: then a frame is drawn, and the
// game takes input from the next one on (the window takes none in the frame it opens in,
// and the scripts load before that frame).
bool ShowsWhite(GameRun& run) {
  return ShowsWhen(run, [](const std::vector<uint32_t>& pixels, int) {
    return std::count_if(pixels.begin(), pixels.end(), IsNearWhite) > 100;
  });
}

// The README's next commands after run-demo.sh run the example games from their folders:
// the script's build lays them out too, on a fresh clone as here. Ninja lists the
// commands that building the script's targets runs, whatever is built already.
TEST(GuideGames, TheDemoScriptLaysOutTheExampleFolders) {
  if (!fs::exists(fs::path(QUARN_BINARY_DIR) / "build.ninja"))
    GTEST_SKIP() << "the demo script builds with Ninja";
  std::vector<std::string> argv = {"cmake", "--build", QUARN_BINARY_DIR};
  std::vector<std::string> targets = DemoScriptTargets();
  if (!targets.empty()) argv.push_back("--target");
  argv.insert(argv.end(), targets.begin(), targets.end());
  argv.insert(argv.end(), {"--", "-t", "commands"});
  ProcessOutput listed = RunCollectingOutput(argv);
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  for (const char* game : {"minimal_game", "dodge"}) {
    std::string folder = std::string(QUARN_BINARY_DIR) + "/examples/" + game;
    EXPECT_NE(listed.out.find(folder + "/Vizez.ede"), std::string::npos) << folder;
    EXPECT_NE(listed.out.find(folder + "/data"), std::string::npos) << folder;
  }
}

TEST(GuideGames, MinimalGameShowsItsTextAndEndsOnEscape) {
  ExpectLaidOut("minimal_game");
  GameRun run(ExampleGame("minimal_game"));
  run.Start();
  ASSERT_TRUE(run.WaitForLog("the minimal game is running")) << run.Log();
  EXPECT_TRUE(ShowsWhite(run)) << "the text is not drawn";
  run.TapKey("Escape");
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"lua closing", "lua closed", "exiting"});
}

TEST(GuideGames, DodgeIsPlayedThroughAReloadToTheEndAndQuitFromItsMenu) {
  ExpectLaidOut("dodge");
  GameRun run(ExampleGame("dodge"));
  run.Start();
  ASSERT_TRUE(run.WaitForLog("dodge: the scripts are loaded")) << run.Log();
  ASSERT_TRUE(ShowsWhite(run)) << "the menu is not drawn";
  run.TapKey("Return");
  ASSERT_TRUE(run.WaitForLog("new game")) << run.Log();
  // The game goes on after a reload: rocks keep falling on the ship, which stays still.
  run.TapKey("F12");
  ASSERT_TRUE(run.WaitForLog("lua closed")) << run.Log();
  ASSERT_TRUE(run.WaitForLog("game over")) << run.Log();
  // Enter in the frame of the arrow key would come first: the choice is awaited.
  run.TapKey("Down");
  ASSERT_TRUE(run.WaitForLog("choice\tQuit")) << run.Log();
  run.TapKey("Return");
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"new game", "lua closed", "hit\t0", "game over", "exiting"});
}

// Each gem of the shelf, one per picture format, has the PNG one's white highlight: a GIF's
// background colour is see-through unless a graphic control extension names another one,
// so the GIF's background index must name no colour of the gem.
TEST(GuideGames, TheDemoShowsEveryGemWithItsHighlight) {
  GameRun run(GameOf(fs::path(QUARN_SOURCE_DIR) / "data"));
  run.Start();
  // The gems of main.lua's shelf, 64 wide from x = 70 + 110 i and from y = 330 on the
  // virtual screen, in window pixels; inset, so that no edge's blending counts.
  const char* formats[] = {"png", "bmp", "gif", "tga"};
  auto highlight = [](const std::vector<uint32_t>& pixels, int width, int i) {
    int x = (70 + 110 * i) * 8 / 5, y = 330 * 8 / 5;
    return NearWhiteIn(pixels, width, x + 4, y + 4, x + 98, y + 98);
  };
  // The fader lifts over the first 1.5 s: until then the highlights are dimmed.
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(ShowsWhen(
      run,
      [&](const std::vector<uint32_t>& shown, int width) {
        return highlight(shown, width, 0) > 400;
      },
      &pixels))
      << "the PNG gem's highlight is not shown\n"
      << run.Log();
  int png = highlight(pixels, 1024, 0);
  for (int i = 1; i < 4; i++)
    EXPECT_NEAR(highlight(pixels, 1024, i), png, png / 10) << "the " << formats[i] << " gem";
  run.TapKey("Escape");
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
