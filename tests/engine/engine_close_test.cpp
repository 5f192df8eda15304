// The real engine closing the scripts, at an F12 reload and at exit, while a finaliser
// of theirs, which Lua runs as it closes, asks the engine for something: the engine
// refuses, the refusal is the finaliser's Lua error and is logged, and the reload and the
// exit go on. Each case first has Lua collect inside the finaliser, which finalises what
// is left of the closing state there and then, the binding's own records among it; or
// makes so many sprites that Lua collects by itself. And a finaliser that runs the
// collector while the scripts close, with the collector left in the middle of its sweep:
// the reload and the exit end.
#include <gtest/gtest.h>

#include <regex>

#include "game_runner.h"

namespace {

struct ClosingCase {
  const char* name;
  const char* finaliser;  // Lua, run while the scripts close
  const char* refused;    // what the refusal names
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << c.name; }

// While the scripts run they take a sprite and copies of one of its methods and of a
// free function, and declare a class; the finaliser is the last thing they make.
std::string closingGame(const std::string& finaliser) {
  return R"lua(
    held = Sprite_Make("pic")
    move, mouse_x = held.Move, GetMouseX
    class 'Hero'
    function fuckshit() return "state" end
    function de_fuckshit(s) print("reloaded") end
    function UI_Loop(ms) if not said then said = true print("ready") end end
    closing = newproxy(true)
    getmetatable(closing).__gc = function()
      print("finaliser runs")
      )lua" +
         finaliser + R"lua(
      print("finaliser went through")
    end
  )lua";
}

// The game through an F12 reload to its end, once it has drawn its first frame.
void reloadThenClose(GameRun& run) {
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  run.TapKey("F12");
  ASSERT_TRUE(run.WaitForLog("reloaded")) << run.Log();
  run.CloseWindowAsWindowManager();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
}

class EngineClosing : public testing::TestWithParam<ClosingCase> {};

TEST_P(EngineClosing, RefusesWhatAFinaliserAsksAtAReloadAndAtExit) {
  const ClosingCase& c = GetParam();
  GameRun run({{"data/main.lua", closingGame(c.finaliser)},
               {"data/pic.png", bmp24(2, 2, {0x0000FF, 0x00FF00, 0x0000FF, 0x00FF00})},
               {"data/blip.wav", ReadFile(QUARN_SOURCE_DIR "/data/blip.wav")}});
  ASSERT_NO_FATAL_FAILURE(reloadThenClose(run));

  std::string log = run.Log();
  std::string refusal = std::string(c.refused) + " is refused while the scripts close";
  expectInOrder(log, {"lua closing", "finaliser runs", refusal.c_str(), "lua closed", "reloaded",
                      "lua closing", "finaliser runs", refusal.c_str(), "lua closed", "exiting"});
  EXPECT_EQ(linesWith(log, "finaliser went through").size(), 0u) << log;
  // At the line of the script that asked.
  for (const std::string& line : linesWith(log, refusal))
    EXPECT_TRUE(std::regex_search(line, std::regex("\\] data/main\\.lua:[0-9]+: " + refusal)))
        << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineClosing,
    testing::Values(
        // Far more than the finaliser's share of memory before Lua collects.
        ClosingCase{"ThousandsOfSprites", "for i = 1, 20000 do Sprite_Make('pic') end",
                    "Sprite_Make"},
        ClosingCase{"Sprites", "collectgarbage() for i = 1, 1000 do Sprite_Make('pic') end",
                    "Sprite_Make"},
        ClosingCase{"Texts", "collectgarbage() for i = 1, 1000 do Text_Make('hi') end",
                    "Text_Make"},
        ClosingCase{"Fader", "collectgarbage() Fader_Make()", "Fader_Make"},
        ClosingCase{"TextFrame", "collectgarbage() TextFrame_Make('hi')", "TextFrame_Make"},
        ClosingCase{"FancyTextFrame", "collectgarbage() FancyTextFrame_Make('hi')",
                    "FancyTextFrame_Make"},
        ClosingCase{"Texture", "collectgarbage() Texture('pic')", "Texture"},
        ClosingCase{"Perfbar", "collectgarbage() Perfbar_Init(1, 0, 0)", "Perfbar_Init"},
        ClosingCase{"RenderLayer", "collectgarbage() RegisterRenderLayer(7)",
                    "RegisterRenderLayer"},
        ClosingCase{"Sound", "collectgarbage() PlaySound_Core('blip', 1)", "PlaySound_Core"},
        ClosingCase{"SoundSource", "collectgarbage() ControlSound_Core('blip', 1)",
                    "ControlSound_Core"},
        ClosingCase{"CopyOfAFunction", "collectgarbage() mouse_x()", "GetMouseX"},
        ClosingCase{"MethodOfAnObjectNotYetCollected", "held:Move(1, 2, 3, 4)", "Sprite_Make:Move"},
        ClosingCase{"CopyOfAMethod", "collectgarbage() move(held, 1, 2, 3, 4)", "Sprite_Make:Move"},
        ClosingCase{"FieldOfAClass", "collectgarbage() local f = Sprite_Make.Move",
                    "Sprite_Make.Move"},
        ClosingCase{"ScriptClass", "collectgarbage() class 'Villain'", "class"},
        // Through pcall, which hides the name of the call from Lua; its error is raised again.
        ClosingCase{"FunctionThroughPcall", "collectgarbage() assert(pcall(mouse_x))", "GetMouseX"},
        ClosingCase{"ConstructorThroughPcall", "collectgarbage() assert(pcall(Sprite_Make, 'pic'))",
                    "Sprite_Make"},
        ClosingCase{"MethodThroughPcall", "collectgarbage() assert(pcall(move, held, 1, 2, 3, 4))",
                    "Sprite_Make:Move"},
        ClosingCase{"ScriptClassObjectThroughPcall", "collectgarbage() assert(pcall(Hero))",
                    "Hero"},
        ClosingCase{"ScriptClassThroughPcall", "collectgarbage() assert(pcall(class, 'Villain'))",
                    "class"},
        // A finaliser's own new finaliser, which Lua runs when the first one collects.
        ClosingCase{"FinaliserMadeWhileClosing",
                    "local p = newproxy(true) "
                    "getmetatable(p).__gc = function() Sprite_Make('pic') end "
                    "p = nil collectgarbage()",
                    "Sprite_Make"}),
    [](const testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

struct CollectionCase {
  const char* name;
  const char* collection;            // Lua, run by a finaliser while the scripts close
  const char* garbage;               // Lua, made dead just before the collector's cycle is stepped
  std::vector<const char*> closing;  // log lines of each close, in order
};

void PrintTo(const CollectionCase& c, std::ostream* out) { *out << c.name; }

// fuckshit leaves the collector in its sweep, its place among live proxies with a
// finaliser: they alternate with dead proxies without one, the only garbage freed, so
// the first step that frees memory sweeps among them and the next sweeps on. As Lua
// closes, the first of them to be finalised runs the collection.
std::string midSweepGame(const CollectionCase& c) {
  return R"lua(
    function de_fuckshit(s) print("reloaded") end
    function UI_Loop(ms) if not said then said = true print("ready") end end
    local finalised = newproxy(true)
    getmetatable(finalised).__gc = function()
      if collected then return end
      collected = true
      print("finaliser collects")
      )lua" +
         std::string(c.collection) + R"lua(
      print("collection ended")
    end
    local function makeGarbage()
      )lua" +
         c.garbage + R"lua(
    end
    kept = {}
    function leaveCollectorMidSweep(garbage)
      collectgarbage("setpause", 10000)  -- no steps but these
      collectgarbage("setstepmul", 1)    -- a step is one piece of the collector's work
      local proxies = {}
      collected, kept[#kept + 1] = false, proxies
      collectgarbage("collect")
      if garbage then garbage() end
      for i = 1, 2000 do
        proxies[i] = newproxy(finalised)
        newproxy(false)
      end
      local before = collectgarbage("count")
      repeat
        assert(not collectgarbage("step", 0), "the cycle ended before its sweep freed memory")
      until collectgarbage("count") < before
      assert(not collectgarbage("step", 0), "the sweep ended among the proxies")
      print("collector mid-sweep")
    end
    function fuckshit()
      leaveCollectorMidSweep(makeGarbage)
      return "state"
    end
  )lua";
}

class EngineClosingMidSweep : public testing::TestWithParam<CollectionCase> {};

TEST_P(EngineClosingMidSweep, EndsWhenAFinaliserCollectsAtAReloadAndAtExit) {
  const CollectionCase& c = GetParam();
  GameRun run({{"data/main.lua", midSweepGame(c)}});
  ASSERT_NO_FATAL_FAILURE(reloadThenClose(run));

  std::vector<const char*> close = {"collector mid-sweep", "lua closing"};
  close.insert(close.end(), c.closing.begin(), c.closing.end());
  close.insert(close.end(), {"finaliser collects", "collection ended", "lua closed"});
  std::vector<const char*> lines = close;
  lines.push_back("reloaded");
  lines.insert(lines.end(), close.begin(), close.end());
  lines.push_back("exiting");
  std::string log = run.Log();
  ASSERT_NO_FATAL_FAILURE(expectInOrder(log, lines));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineClosingMidSweep,
    testing::Values(CollectionCase{"Collect", "collectgarbage('collect')", "", {}},
                    CollectionCase{"CollectByDefault", "collectgarbage()", "", {}},
                    CollectionCase{
                        "StepToTheCycleEnd", "repeat until collectgarbage('step')", "", {}},
                    // Finalised as the engine ends the collector's cycle: it leaves the collector
                    // in its sweep once more, and fails.
                    CollectionCase{"AfterAFinaliserLeftTheSweepAndFailed",
                                   "collectgarbage()",
                                   "local dead = newproxy(true) "
                                   "getmetatable(dead).__gc = function() "
                                   "  print('dead proxy finalised') "
                                   "  leaveCollectorMidSweep() error('fails') "
                                   "end",
                                   {"dead proxy finalised", "collector mid-sweep"}}),
    [](const testing::TestParamInfo<CollectionCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
