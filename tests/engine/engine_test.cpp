// The real engine on small test games: start-up, the frame loop, scripts, keys,
// drawing, reload and the fatal paths.
#include <gtest/gtest.h>

#include "game_runner.h"

namespace {

using Files = std::map<std::string, std::string>;

Files game(const std::string &main_lua, Files more = {}) {
  more["data/main.lua"] = main_lua;
  return more;
}

// The index of the first line holding each text, which must come in this order.
void expectInOrder(const std::string &log, std::initializer_list<const char *> texts) {
  size_t at = 0;
  for (const char *text : texts) {
    size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << log;
    at = found + 1;
  }
}

TEST(Engine, RunsTheLoopAndExitsCleanly) {
  GameRun run(game(R"(
    frames = 0
    function UI_Loop(ms)
      frames = frames + 1
      print("loop", frames, type(ms), ms >= 0)
      if frames == 3 then TriggerExit() end
    end
    function gcstep() print("gcstep", frames) end
  )"));
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string log = run.Log();
  expectInOrder(log, {"loop\t1\tnumber\ttrue", "gcstep\t1", "loop\t2", "gcstep\t2", "loop\t3",
                      "gcstep\t3", "lua closing", "lua closed", "exiting"});
  EXPECT_EQ(linesWith(log, "loop\t4").size(), 0u);
  // Every line carries a frame number, the time, our file and line.
  EXPECT_NE(log.find("lua_host.cpp:"), std::string::npos) << log;
}

TEST(Engine, LibraryReplacementsForTheScripts) {
  GameRun run(game(R"lua(
    print(1, nil, "x")
    print()
    local function err(f, ...) local ok, e = pcall(f, ...) return ok and "no error" or e end
    print("r0", err(math.random, 0))
    print("r54", err(math.random, 5, 4))
    print("r123", err(math.random, 1, 2, 3))
    local seen = {}
    for i = 1, 200 do seen[math.random(3)] = true end
    print("r3", seen[1], seen[2], seen[3], seen[0], seen[4])
    math.randomseed(42) local a = math.random()
    math.randomseed(42) local b = math.random()
    math.randomseed(0) local c = math.random()
    print("seeded", a == b, c >= 0 and c < 1)
    TriggerExit()
  )lua"));
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string log = run.Log();
  EXPECT_NE(log.find("] 1\tnil\tx\n"), std::string::npos) << log;
  EXPECT_NE(log.find("r0\tbad argument #1 to '?' (interval is empty)"), std::string::npos) << log;
  EXPECT_NE(log.find("r54\tbad argument #2 to '?' (interval is empty)"), std::string::npos) << log;
  EXPECT_NE(log.find("r123\twrong number of arguments"), std::string::npos) << log;
  EXPECT_NE(log.find("r3\ttrue\ttrue\ttrue\tnil\tnil"), std::string::npos) << log;
  EXPECT_NE(log.find("seeded\ttrue\ttrue"), std::string::npos) << log;
}

TEST(Engine, PerfBarsAreDrawnOnlyInEditorMode) {
  for (bool editor : {false, true}) {
    std::string script = R"lua(
      frames = 0
      function UI_Loop(ms) frames = frames + 1 if frames == 5 then print("drawn") end end
    )lua";
    GameRun run(game(script, {{"data/editor.lua", script}}));
    run.Start(editor ? std::vector<std::string>{"--noreport", "--editor"}
                     : std::vector<std::string>{"--noreport"});
    ASSERT_TRUE(run.WaitForLog("drawn")) << run.Log();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(run.Capture(&pixels, &width, &height));
    // The white 1/60 s line: 0.857 to 0.866 of the height, at the right edge.
    uint32_t line = pixels[size_t(height * 0.8616) * width + width - 3];
    EXPECT_EQ(line == 0xFFFFFF, editor) << std::hex << line;
    run.CloseWindowAsWindowManager();
    EXPECT_EQ(run.Wait(), 0);
  }
}

TEST(Engine, ClosingTheWindowEndsTheGame) {
  GameRun run(game(R"(
    function UI_Loop(ms) if not said then print("ready") said = true end end
  )"));
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  run.CloseWindowAsWindowManager();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"lua closing", "lua closed", "exiting"});
}

TEST(Engine, ScriptSearchPath) {
  // util.lua only in the working directory; ui.lua broken under data/ but good under quarn/.
  GameRun run(
      game("print('main from data') TriggerExit()",
           {{"util.lua", "print('util from here')"},
            {"data/ui.lua", "this is not lua"},
            {"quarn/ui.lua", GameRun::BuiltinScript("ui.lua") + "print('ui from quarn')"}}));
  // Without this the default util.lua under data/ would be found first.
  std::remove((run.Dir() + "/data/util.lua").c_str());
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"util from here", "ui from quarn", "main from data"});
}

TEST(Engine, WrapFallsBackToQuarnFolder) {
  Files files = game("print('main ran') TriggerExit()");
  files["data/wrap.lua"] = "error('broken wrap')";
  files["quarn/wrap.lua"] = GameRun::BuiltinScript("wrap.lua") + "print('wrap from quarn')";
  GameRun run(files);
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"wrap from quarn", "main ran"});
}

struct FatalCase {
  const char *name;
  Files files;
  const char *expected;
};

class EngineFatal : public testing::TestWithParam<FatalCase> {};

TEST_P(EngineFatal, LogsAndExitsWithOne) {
  GameRun run(GetParam().files);
  run.Start();
  EXPECT_EQ(run.Wait(), 1) << run.Log();
  std::string log = run.Log();
  EXPECT_NE(log.find(GetParam().expected), std::string::npos) << log;
  EXPECT_NE(log.find("Error at "), std::string::npos) << log;
  EXPECT_NE(log.find("End of stack"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFatal,
    testing::Values(
        FatalCase{"UiLoopError", game("function UI_Loop(ms) error('loop boom') end"), "loop boom"},
        FatalCase{"RenderError",
                  game("RegisterRenderLayer(2) function render(id) error('render boom') end "
                       "function UI_Loop(ms) end"),
                  "render boom"},
        FatalCase{"MissingMain", {}, "main.lua"},
        FatalCase{"MissingPicture", game("Sprite_Make('nothing_here')"), "nothing_here"},
        FatalCase{"GcstepError",
                  game("function UI_Loop(ms) end function gcstep() error('gc boom') end"),
                  "gc boom"},
        FatalCase{"NilTextFrame", game("Text_SetColor(nil, 1, 1, 1, 1)"), "Text_SetColor"}),
    [](const testing::TestParamInfo<FatalCase> &info) { return std::string(info.param.name); });

TEST(Engine, SavedStateIsKeptWhenTheGameStateSaverFails) {
  // fuckshit is called before the crash handling of a script error: the log shows it.
  GameRun run(game(R"(
    function fuckshit() print("saving state") return "x" end
    function UI_Loop(ms) error("boom") end
  )"));
  run.Start();
  EXPECT_EQ(run.Wait(), 1);
  expectInOrder(run.Log(), {"Crash", "boom", "saving state", "Error at "});
}

TEST(Engine, KeysReachUiKeyWithNamesCharactersAndKinds) {
  GameRun run(game(R"(
    function UI_Key(name, char, kind) print("key", tostring(name), tostring(char), kind) end
    function UI_Loop(ms)
      if not said then print("ready") said = true end
      if IsKeyDownFrame("q") then print("q down this frame") end
      if WasKeyPressed_Frame("q") then print("q pressed this frame") end
    end
  )"));
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  run.TapKey("a");
  ASSERT_TRUE(run.WaitForLog("key\ta\ta\trelease")) << run.Log();
  run.PressKey("Shift_L");
  run.TapKey("a");
  run.ReleaseKey("Shift_L");
  ASSERT_TRUE(run.WaitForLog("key\ta\tA\tpress")) << run.Log();
  run.TapKey("space");
  ASSERT_TRUE(run.WaitForLog("key\tnil\t \tpress")) << run.Log();
  run.TapKey("q");
  ASSERT_TRUE(run.WaitForLog("q pressed this frame")) << run.Log();
  run.TapKey("Escape");
  ASSERT_TRUE(run.WaitForLog("key\tescape\t")) << run.Log();
  std::string log = run.Log();
  expectInOrder(log, {"key\ta\ta\tpress", "key\ta\ta\trelease", "key\ta\tA\tpress"});
  EXPECT_NE(log.find("q down this frame"), std::string::npos);
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0);
}

TEST(Engine, F12ReloadsAndHandsTheStateOver) {
  GameRun run(game(R"lua(
    count = count or 0
    function fuckshit() return "count=" .. count .. "\0tail" end
    function de_fuckshit(s)
      count = tonumber(s:match("count=(%d+)")) + 1
      print("restored", count, #s, s:sub(-4))
    end
    function UI_Loop(ms)
      if not said then print("ready") said = true end
      if count >= 1 then TriggerExit() end
    end
  )lua"));
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  run.TapKey("F12");
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string log = run.Log();
  // Every byte of the state comes back, the zero byte and what follows it too.
  expectInOrder(log,
                {"lua closing", "lua closed", "restored\t1\t12\ttail", "lua closing", "exiting"});
}

}  // namespace
