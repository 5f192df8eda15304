// The guide's example games on the real engine, as their folders stand: the smallest game
// shows its text and ends on Escape; the dodge game is played from its menu through an
// F12 reload to the end of a game, and quit from the menu. The build lays each folder out
// as build/examples/<game>/, as it does the demo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "game_runner.h"

namespace {

namespace fs = std::filesystem;

// The game's files as they are in the tree; GameRun adds the font.
std::map<std::string, std::string> ExampleGame(const std::string& game) {
  std::map<std::string, std::string> files;
  fs::path data = fs::path(QUARN_SOURCE_DIR) / "examples" / game / "data";
  for (const auto& entry : fs::recursive_directory_iterator(data))
    if (entry.is_regular_file())
      files["data/" + fs::relative(entry.path(), data).string()] = ReadFile(entry.path());
  return files;
}

void ExpectLaidOut(const std::string& game) {
  fs::path folder = fs::path(QUARN_BINARY_DIR) / "examples" / game;
  EXPECT_TRUE(fs::is_regular_file(folder / "Vizez.ede")) << folder;
  EXPECT_TRUE(
      fs::equivalent(folder / "data", fs::path(QUARN_SOURCE_DIR) / "examples" / game / "data"))
      << folder;
}

// Whether the window comes to show some near white pixels, within the tests' patience:
// then a frame is drawn, and the game takes input from the next one on (the window takes
// none in the frame it opens in, and the scripts load before that frame).
bool ShowsWhite(GameRun& run) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (std::chrono::steady_clock::now() < deadline && !run.HasEnded()) {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (run.Capture(&pixels, &width, &height) &&
        std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
          return (p >> 16 & 0xFF) > 0xE0 && (p >> 8 & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0;
        }) > 100)
      return true;
    usleep(10000);
  }
  return false;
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

}  // namespace
