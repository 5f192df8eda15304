// Every Lua block of the guide is code that runs: a block marked as a file of an example
// game is that file, word for word (the game itself runs in games_test.cpp); a block
// marked "run" runs inside a game on the real engine and must end without a script error,
// printing what its "-->" comments say.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "game_runner.h"
#include "guide_doc.h"

namespace {

const std::string kSource = QUARN_SOURCE_DIR;

std::string ExampleFile(const std::string& game, const std::string& name) {
  return ReadFile(kSource + "/examples/" + game + "/data/" + name);
}

// The snippet runs from main.lua, after the minimal game's scripts, with the dodge game's
// pictures and sound at hand; ten frames later the game ends.
std::map<std::string, std::string> SnippetGame(const std::string& snippet) {
  std::map<std::string, std::string> files;
  for (const char* name : {"wrap.lua", "util.lua", "ui.lua"})
    files[std::string("data/") + name] = ExampleFile("minimal_game", name);
  for (const char* name : {"player.png", "rock.png", "hit.wav"})
    files[std::string("data/") + name] = ExampleFile("dodge", name);
  files["data/snippet.lua"] = snippet;
  files["data/main.lua"] = ExampleFile("minimal_game", "main.lua") + R"lua(
dofile("data/snippet.lua")
local snippet_loop, frames = UI_Loop, 0
function UI_Loop(ms)
  snippet_loop(ms)
  frames = frames + 1
  if frames == 10 then TriggerExit() end
end
)lua";
  return files;
}

// The texts after "--> " on the snippet's lines, in order.
std::vector<std::string> ExpectedPrints(const std::string& snippet) {
  std::vector<std::string> expected;
  std::istringstream in(snippet);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find("--> ");
    if (at != std::string::npos) expected.push_back(line.substr(at + 4));
  }
  return expected;
}

// What the scripts printed, one message a line, the tabs between values as blanks.
std::vector<std::string> Printed(const std::string& log) {
  std::vector<std::string> printed;
  for (std::string line : linesWith(log, "lua_host.cpp:")) {
    line = line.substr(line.find("] ") + 2);
    for (char& c : line)
      if (c == '\t') c = ' ';
    printed.push_back(line);
  }
  return printed;
}

}  // namespace

// A failing case names the block by its place in the guide.
void PrintTo(const GuideBlock& block, std::ostream* out) {
  *out << "docs/guide.md line " << block.line;
}

namespace {

class LuaBlock : public testing::TestWithParam<GuideBlock> {};

TEST_P(LuaBlock, IsAFileOfAnExampleOrRuns) {
  const GuideBlock& block = GetParam();
  std::string file = MarkedFile(block);
  if (!file.empty()) {
    ASSERT_TRUE(std::filesystem::is_regular_file(kSource + "/" + file)) << file;
    EXPECT_EQ(block.code, ReadFile(kSource + "/" + file))
        << "docs/guide.md line " << block.line << " differs from " << file;
    return;
  }
  ASSERT_EQ(block.marker, "run") << "docs/guide.md line " << block.line
                                 << ": a Lua block needs <!-- run --> or <!-- file: PATH -->";
  GameRun run(SnippetGame(block.code));
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << "docs/guide.md line " << block.line << "\n" << run.Log();
  std::vector<std::string> printed = Printed(run.Log());
  auto at = printed.begin();
  for (const std::string& expected : ExpectedPrints(block.code)) {
    at = std::find(at, printed.end(), expected);
    ASSERT_NE(at, printed.end()) << "docs/guide.md line " << block.line << ": no print of \""
                                 << expected << "\" (in order)\n"
                                 << run.Log();
    ++at;
  }
}

std::string BlockName(const testing::TestParamInfo<GuideBlock>& info) {
  return "line_" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Guide, LuaBlock, testing::ValuesIn(Guide::Get().LuaBlocks()), BlockName);

TEST(GuideCode, HasLuaBlocksOfBothKinds) {
  int files = 0, runs = 0;
  for (const GuideBlock& block : Guide::Get().LuaBlocks()) {
    files += !MarkedFile(block).empty();
    runs += block.marker == "run";
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(runs, 0);
}

}  // namespace
