// The real engine on small test games: start-up, the frame loop, scripts, keys,
// drawing, reload and the fatal paths.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "game_runner.h"
#include "support/sanitizers.h"
#include "support/x_input.h"

namespace {

using Files = std::map<std::string, std::string>;

Files game(const std::string& main_lua, Files more = {}) {
  more["data/main.lua"] = main_lua;
  return more;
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
  const char* name;
  Files files;
  const char* expected;
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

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
        FatalCase{"NilTextFrame", game("Text_SetColor(nil, 1, 1, 1, 1)"), "Text_SetColor"},
        // A script that exists but does not compile: its own error, not the last place tried.
        FatalCase{"SyntaxErrorInMain", game("x = = 1"), "data/main.lua:1:"},
        FatalCase{"SyntaxErrorInWrap", game("", {{"data/wrap.lua", "function generic_wrap("}}),
                  "data/wrap.lua:1:"},
        FatalCase{
            "SyntaxErrorUnderQuarn", {{"quarn/main.lua", "\nlocal = 2"}}, "quarn/main.lua:2:"},
        // A first line starting with '#' is skipped, and still counted.
        FatalCase{"SyntaxErrorAfterAHashLine", game("#!/usr/bin/env quarn\nx = = 1"),
                  "data/main.lua:2:"}),
    [](const testing::TestParamInfo<FatalCase>& info) { return std::string(info.param.name); });

struct FailureLinesCase {
  const char* name;
  Files files;
  const char* lines;  // a regular expression over the log, "[...]" standing for a prefix
};

void PrintTo(const FailureLinesCase& c, std::ostream* out) { *out << c.name; }

class EngineFailureLines : public testing::TestWithParam<FailureLinesCase> {};

// The failure line, and what the failure was about, byte for byte: a message's own
// newline ends its line, as every log line ends, once.
TEST_P(EngineFailureLines, AreExact) {
  GameRun run(GetParam().files);
  run.Start();
  EXPECT_EQ(run.Wait(), 1) << run.Log();
  std::string pattern = GetParam().lines;
  for (size_t at; (at = pattern.find("[...]")) != std::string::npos;)
    pattern.replace(at, 5, R"(\[[^\]\n]+\])");
  EXPECT_TRUE(std::regex_search(run.Log(), std::regex(pattern))) << pattern << "\n" << run.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFailureLines,
    testing::Values(
        FailureLinesCase{"ScriptErrorInTheLoop", game("function UI_Loop(ms) error('boom') end"),
                         "\n[...] Crash\n[...] data/main.lua:1: boom\n"
                         "[...] Error at quarn/core.cpp:[0-9]+ - 0\n"},
        FailureLinesCase{"ScriptErrorInRender",
                         game("RegisterRenderLayer(2) function render(id) error('boom') end "
                              "function UI_Loop(ms) end"),
                         "\n[...] data/main.lua:1: boom\n"
                         "[...] Error at quarn/objects.cpp:[0-9]+ - 0\n"},
        FailureLinesCase{"MissingPicture", game("Sprite_Make('nothing_here')"),
                         "\n[...] Error at quarn/caches.cpp:[0-9]+ - img\n[...] nothing_here\n"},
        // Failures while the scripts load, before fuckshit is asked for (whether it is
        // defined yet or not), or while it fails too: the save is left out, said so, and
        // the failure that asked for it is the one reported.
        FailureLinesCase{"MissingPictureBeforeTheStateSaver",
                         game("Sprite_Make('hero')\nfunction fuckshit() return 'x' end",
                              {{"data/ui.lua", "function gcstep() end"}}),
                         "\n[...] Cannot load the picture data/hero.png\n"
                         "[...] No game state saved: the scripts had not finished loading\n"
                         "[...] Error at quarn/caches.cpp:[0-9]+ - img\n[...] hero\n"},
        FailureLinesCase{"MissingPictureAfterTheStateSaverWhileLoading",
                         game("function fuckshit() error('no state') end Sprite_Make('hero')"),
                         "\n[...] Cannot load the picture data/hero.png\n"
                         "[...] No game state saved: the scripts had not finished loading\n"
                         "[...] Error at quarn/caches.cpp:[0-9]+ - img\n[...] hero\n"},
        FailureLinesCase{"MissingPictureWhileTheStateSaverFails",
                         game("function fuckshit() error('no state') end "
                              "function UI_Loop(ms) Sprite_Make('hero') end"),
                         "\n[...] Cannot load the picture data/hero.png\n"
                         "[...] No game state saved: data/main.lua:1: no state\n"
                         "[...] Error at quarn/caches.cpp:[0-9]+ - img\n[...] hero\n"},
        // A missing sound takes the picture's way.
        FailureLinesCase{"MissingSoundWhileLoading",
                         game("function fuckshit() print('state asked for') return 'x' end "
                              "ControlSound_Core('nope', 1)"),
                         "\n[...] Cannot load the sound data/nope.ogg or data/nope.wav\n"
                         "[...] No game state saved: the scripts had not finished loading\n"
                         "[...] Error at quarn/sounds.cpp:[0-9]+ - 0\n[...] nope\n"},
        FailureLinesCase{"MissingSoundInACallback",
                         game("function fuckshit() print('state asked for') return 'x' end "
                              "function UI_Loop(ms) PlaySound_Core('nope', 1) end"),
                         "\n[...] Cannot load the sound data/nope.ogg or data/nope.wav\n"
                         "[...] state asked for\n"
                         "[...] Error at quarn/sounds.cpp:[0-9]+ - 0\n[...] nope\n"},
        FailureLinesCase{"ScriptErrorBeforeTheStateSaver",
                         game("function UI_Loop(ms) error('boom') end",
                              {{"data/ui.lua", "function gcstep() end"}}),
                         "\n[...] data/main.lua:1: boom\n"
                         "[...] No game state saved: fuckshit is not defined\n"
                         "[...] Error at quarn/core.cpp:[0-9]+ - 0\n"},
        FailureLinesCase{"MissingScript",
                         {},
                         "\n[...] Error at quarn/lua_host.cpp:[0-9]+ - 0\n[...] [^\n]*"
                         "cannot open main.lua[^\n]*\n[...] End of stack\n"},
        // Key names the engine has no key for: fatal as the engine's own check, never
        // the library's box, which waits for a click.
        FailureLinesCase{"EmptyKeyName", game("IsKeyDownFrame('')"),
                         "\n[...] Error at quarn/keys.cpp:[0-9]+ - id.size\\(\\) > 0\n"},
        FailureLinesCase{"KeyNameBeyondAscii", game("WasKeyPressed_Frame('\\195\\169t\xC3\xA9')"),
                         "\n[...] Error at quarn/keys.cpp:[0-9]+ - key\n"
                         "[...] No key is named \xC3\xA9t\xC3\xA9\n"},
        // The loader's own message, with no position of the engine's loading code.
        FailureLinesCase{"SyntaxErrorInMain", game("x = 1\nx = = 1"),
                         "Error at quarn/lua_host.cpp:[0-9]+ - 0\n"
                         "[...] data/main.lua:2: unexpected symbol near '='\n"}),
    [](const testing::TestParamInfo<FailureLinesCase>& info) {
      return std::string(info.param.name);
    });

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
  // A release types with the modifiers held at its moment: Shift let go before H.
  run.PressKey("Shift_L");
  run.PressKey("h");
  run.ReleaseKey("Shift_L");
  run.ReleaseKey("h");
  run.TapKey("space");
  ASSERT_TRUE(run.WaitForLog("key\tnil\t \tpress")) << run.Log();
  run.TapKey("q");
  ASSERT_TRUE(run.WaitForLog("q pressed this frame")) << run.Log();
  run.TapKey("Escape");
  ASSERT_TRUE(run.WaitForLog("key\tescape\t")) << run.Log();
  std::string log = run.Log();
  expectInOrder(log, {"key\ta\ta\tpress", "key\ta\ta\trelease", "key\ta\tA\tpress",
                      "key\th\tH\tpress", "key\th\th\trelease", "key\tnil\t \tpress"});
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

TEST(Engine, WithoutASoundDeviceOnlyOurNoticeIsPrinted) {
  // OpenAL is sent to ALSA alone and ALSA to a device that is nowhere, whatever this
  // machine has: the libraries have their say, and the log must not show it. Our
  // notice comes while the system is being made, and is a log line as every other.
  GameRun run(game("function UI_Loop(ms) TriggerExit() end",
                   {{"alsoft.conf", "[alsa]\ndevice = quarn-no-such-device\n"}}));
  setenv("ALSOFT_CONF", (run.Dir() + "/alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "alsa", 1);
  unsetenv("ALSOFT_LOGLEVEL");
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string log = run.Log();
  EXPECT_EQ(linesWith(log, "No sound device: sounds play to no output").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "ALSA").size(), 0u) << log;
  EXPECT_EQ(linesWith(log, "AL lib").size(), 0u) << log;
  std::regex timed(R"(\[ *[0-9]+f +[0-9]+\.[0-9]{3}s +[^ :\]]+: *[0-9]+\] .*)");
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(std::regex_match(line, timed)) << line;
}

TEST(Engine, SyntaxErrorAfterAnEditShowsAtTheReload) {
  GameRun run(game("function UI_Loop(ms) if not said then print('ready') said = true end end"));
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  WriteFile(run.Dir() + "/data/main.lua", "function UI_Loop(ms)\n  x = = 1\nend\n");
  run.TapKey("F12");
  EXPECT_EQ(run.Wait(), 1) << run.Log();
  expectInOrder(run.Log(), {"lua closing", "Error at ", "data/main.lua:2:", "End of stack"});
}

// A script error in UI_Loop and one in gcstep fail at places of their own, which the
// failure line and the reporter name.
// Runs the game to its failure, which the failure line and the reporter place at the
// same line of the file; that line, or "" when they do not.
void expectReportedAt(GameRun& run, const std::string& file, const std::string& text,
                      std::string* line) {
  *line = "";
  ScopedEnv env;
  reportInto(run, &env);
  run.Start({});
  ASSERT_EQ(run.Wait(), 1) << run.Log();
  std::smatch failure;
  std::string log = run.Log();
  ASSERT_TRUE(std::regex_search(log, failure,
                                std::regex("Error at " + file + ":([0-9]+) - " + text + "\n")))
      << log;
  std::vector<std::string> args = reporterArgs(run);
  ASSERT_EQ(args.size(), 6u) << log;
  EXPECT_EQ(args[3], file);
  EXPECT_EQ(args[4], failure[1].str());
  *line = failure[1];
}

TEST(Engine, LoopAndGcstepErrorsAreReportedAtTheirOwnPlaces) {
  std::vector<std::string> places;
  for (const char* script : {"function UI_Loop(ms) error('boom') end",
                             "function UI_Loop(ms) end function gcstep() error('boom') end"}) {
    GameRun run(game(script));
    std::string line;
    expectReportedAt(run, "quarn/core.cpp", "0", &line);
    ASSERT_NE(line, "");
    places.push_back(line);
  }
  EXPECT_NE(places[0], places[1]);
}

// A picture missing before the scripts can save their state fails at the picture's
// place, which the failure line and the reporter name.
TEST(Engine, MissingPictureBeforeTheStateSaverIsReportedAtThePicturesPlace) {
  GameRun run(game("Sprite_Make('hero')", {{"data/ui.lua", "function gcstep() end"}}));
  std::string line;
  expectReportedAt(run, "quarn/caches.cpp", "img", &line);
}

// Sent while the game takes and gives back memory in every frame: the signal most
// likely lands inside the allocator, holding its lock, which a crash path that took
// the heap would wait for without end.
void sendSignalWhileAllocating(GameRun& run, int signal) {
  WriteFile(run.Dir() + "/churn", "now");
  ASSERT_TRUE(run.WaitForLog("churning")) << run.Log();
  ASSERT_EQ(kill(run.Pid(), signal), 0);
}

template <int kSignal>
void sendSignal(GameRun& run) {
  sendSignalWhileAllocating(run, kSignal);
}

// The game runs a native bug of heap_bugs.cpp, which breaks the heap.
void runNativeBug(GameRun& run, const char* bug) { WriteFile(run.Dir() + "/" + bug, "now"); }
void overrunTopOnTheMainThread(GameRun& run) { runNativeBug(run, "overrun_top"); }
void overrunTopOnAnotherThread(GameRun& run) { runNativeBug(run, "overrun_top_on_thread"); }
void faultInsideTheAllocator(GameRun& run) { runNativeBug(run, "fault_in_malloc"); }

void exhaustMemory(GameRun& run) { exhaustMemoryBy(run, "eat"); }

// Asked to churn, takes and gives back memory natively for a few milliseconds of each
// pass. Asked for a native bug, runs it once, then logs in every pass. Asked to eat,
// fills memory in ever smaller pieces (distinct strings: Lua keeps one copy of equal
// ones) to the last bytes, then asks for more.
const char* kEatsMemoryOnRequest = R"lua(
  local function asked(name)
    local go = io.open(name)
    if go then go:close() end
    return go ~= nil
  end
  local function native(name)
    return assert(package.loadlib(os.getenv("QUARN_HEAP_BUGS"), name))
  end
  function UI_Loop(ms)
    if not said then print("ready") said = true end
    if asked("churn") then
      if not churn then print("churning") churn = native("churn") end
      churn()
      return
    end
    for _, bug in ipairs({"overrun_top", "fault_in_malloc", "overrun_top_on_thread"}) do
      if asked(bug) then
        if not started then
          started = true
          native(bug)()
          if bug ~= "overrun_top_on_thread" then print(bug .. " returned") TriggerExit() end
        end
        print("a pass after " .. bug)
      end
    end
    if not asked("eat") then return end
    local size, n = 1048576, 0
    local function grab() n = n + 1 keep = {keep, string.rep("x", size) .. n} end
    while size >= 64 do
      if not pcall(grab) then size = size / 2 end
    end
    while true do keep = {keep} end
  end
)lua";

struct CrashCase {
  const char* name;
  void (*trigger)(GameRun& run);
  const char* expected;
  bool needs_plain_build;
  const char* expected_next = "";  // after expected
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Standard error reads as the dump does: each dumped line whole and in its order, and
// no empty line, however many newlines a message ends in.
void expectLogHoldsTheDump(const std::string& log, const std::string& dump) {
  std::vector<std::string> logged = splitLines(log), dumped = splitLines(dump);
  EXPECT_EQ(std::count(logged.begin(), logged.end(), ""), 0) << log;
  auto at = logged.begin();
  for (const std::string& line : dumped) {
    at = std::find(at, logged.end(), line);
    ASSERT_NE(at, logged.end()) << "not on standard error as dumped: " << line << "\n" << log;
    ++at;
  }
}

// The crash path's lines in their order, one dump, and the failure in it.
void expectReportedCrash(GameRun& run, const std::string& dump_dir) {
  std::string log = run.Log();
  expectInOrder(log, {"Error at ", "End of stack", "Wrote debug dump to ", "reporter-release"});
  std::vector<std::string> dumps = dumpsIn(dump_dir);
  ASSERT_EQ(dumps.size(), 1u) << log;
  std::string dump = ReadFile(dumps[0]);
  expectInOrder(dump, {"Error at ", "End of stack"});
  expectLogHoldsTheDump(log, dump);
}

// A script error's lines, "Crash\n" among them, each end their line once on standard
// error, as in the dump and in the guide's sample log.
TEST(Engine, AScriptErrorsLogHasTheDumpsLinesAndNoEmptyOne) {
  GameRun run(game("function UI_Loop(ms) error('boom') end"));
  ScopedEnv env;
  std::string tmp = reportInto(run, &env);
  run.Start({});
  ASSERT_EQ(run.Wait(), 1) << run.Log();
  expectInOrder(run.Log(), {"] Crash\n", "boom", "Stacktracing", "Wrote debug dump to "});
  expectReportedCrash(run, tmp);
}

class EngineCrash : public testing::TestWithParam<CrashCase> {};

TEST_P(EngineCrash, LogsDumpsAndExitsWithOne) {
#ifdef QUARN_TEST_SANITIZED
  if (GetParam().needs_plain_build)
    GTEST_SKIP() << "a sanitizer's allocator: no address-space limit, no C library heap to break";
#endif
  GameRun run(game(kEatsMemoryOnRequest));
  ScopedEnv env;
  std::string tmp = reportInto(run, &env);
  env.Set("QUARN_HEAP_BUGS", QUARN_HEAP_BUGS);
  run.Start({});
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  GetParam().trigger(run);
  ASSERT_EQ(run.Wait(), 1) << run.Log();
  expectInOrder(run.Log(), {GetParam().expected, GetParam().expected_next});
  expectReportedCrash(run, tmp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineCrash,
    testing::Values(CrashCase{"Segfault", sendSignal<SIGSEGV>, "segfault.cpp", false},
                    CrashCase{"OutOfMemory", exhaustMemory, "not enough memory", true},
                    CrashCase{"Sigfpe", sendSignal<SIGFPE>, " - SIGFPE\n", false},
                    CrashCase{"Sigill", sendSignal<SIGILL>, " - SIGILL\n", false},
                    CrashCase{"Sigbus", sendSignal<SIGBUS>, " - SIGBUS\n", false},
                    CrashCase{"Sigabrt", sendSignal<SIGABRT>, " - SIGABRT\n", false},
                    // The C library finds its heap broken and aborts inside the
                    // allocator, or the allocator faults: it holds its lock.
                    CrashCase{"HeapOverrunOnTheMainThread", overrunTopOnTheMainThread,
                              "malloc(): corrupted top size", true, " - SIGABRT\n"},
                    CrashCase{"HeapOverrunOnAnotherThread", overrunTopOnAnotherThread,
                              "malloc(): corrupted top size", true, " - SIGABRT\n"},
                    CrashCase{"FaultInsideTheAllocator", faultInsideTheAllocator,
                              "Error at quarn/segfault.cpp:", true, " - 0\n"}),
    [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// Fatal signals into a game that allocates in every pass, each most likely inside the
// allocator: every one ends in the crash path.
TEST(Engine, FatalSignalsWhileTheGameAllocatesEndInTheCrashPathEveryTime) {
  for (int round = 0; round < 2; round++) {
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      GameRun run(game(kEatsMemoryOnRequest));
      ScopedEnv env;
      std::string tmp = reportInto(run, &env);
      env.Set("QUARN_HEAP_BUGS", QUARN_HEAP_BUGS);
      run.Start({});
      sendSignalWhileAllocating(run, signal);
      ASSERT_EQ(run.Wait(), 1) << "signal " << signal << "\n" << run.Log();
      expectReportedCrash(run, tmp);
    }
  }
}

// Requests to stop are no failures: they end the game at once, as they would any program,
// with no state saved, no closing and no report. SIGQUIT dumps no core here.
TEST(Engine, TerminateInterruptHangUpAndQuitKeepTheirMeaning) {
  rlimit no_core = {0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    GameRun run(game(R"(
      function UI_Loop(ms) if not said then print('ready') said = true end end
      function fuckshit() print('saving the state') return 'state' end
    )"));
    run.Start();
    ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
    ASSERT_EQ(kill(run.Pid(), signal), 0);
    EXPECT_EQ(run.Wait(), 128 + signal) << signal << "\n" << run.Log();
    for (const char* unsaid : {"Error at ", "saving the state", "lua closing", "exiting"})
      EXPECT_EQ(run.Log().find(unsaid), std::string::npos) << signal << "\n" << run.Log();
  }
}

// os.exit ends the engine at once with the script's status, as the C library's exit: no
// state saved, no closing lines, and the text the scripts hold goes quietly.
TEST(Engine, OsExitEndsAtOnceWithItsStatus) {
  GameRun run(game(R"(
    text = Text_Make("hello")
    function UI_Loop(ms) print("leaving") os.exit(3) end
    function fuckshit() print("saving the state") return "state" end
  )"));
  run.Start();
  EXPECT_EQ(run.Wait(), 3) << run.Log();
  ASSERT_TRUE(run.WaitForLog("leaving")) << run.Log();
  for (const char* unsaid : {"Error at ", "saving the state", "lua closing", "exiting"})
    EXPECT_EQ(run.Log().find(unsaid), std::string::npos) << run.Log();
}

// A fatal error of the library while scripts hold sprites, texts, a fader and a render
// layer: the library's message, then its own exit code, not a crash on the way out.
TEST(Engine, LibraryFatalErrorWithScriptObjectsAliveEndsWithItsExitCode) {
  // In the loop, and in a render layer while the tableau walks its children.
  for (const char* place : {"UI_Loop", "render"}) {
    std::string script = R"(
      sprite = Sprite_Make("good")
      text = Text_Make("hello")
      fader = Fader_Make()
      RegisterRenderLayer(3)
      function UI_Loop(ms) end
      function )" + std::string(place) +
                         R"((arg)
        if said then return end
        said = true
        print("ready")
        Sprite_Make("damaged")
      end
    )";
    // A PNG that ends in its first chunk: the library's PNG reader ends the program.
    GameRun run(
        game(script, {{"data/good.png", bmp24(2, 2, {0x0000FF, 0x00FF00, 0x0000FF, 0x00FF00})},
                      {"data/damaged.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIH", 14)}}));
    run.Start();
    ASSERT_TRUE(run.WaitForLog("Fatal Error: ")) << place << "\n" << run.Log();
    ASSERT_TRUE(DismissFatalErrorBox()) << place;
    EXPECT_EQ(run.Wait(), 255) << place << "\n" << run.Log();
    EXPECT_NE(run.Log().find("ready"), std::string::npos) << place;
  }
}

// A FIFO where the game reads a file, its write end held open by the test and never
// written: a read would wait for ever. Each is that file's missing case, at once. A
// device meets the same regular-file check; /dev/zero could not show it, as its length
// reads 0 and it reads as empty with or without the check.
struct SpecialFileCase {
  const char* name;
  const char* path;  // made a FIFO
  Files files;
  int exit_code;
  const char* expected;  // in the log
};

void PrintTo(const SpecialFileCase& c, std::ostream* out) { *out << c.name; }

class EngineSpecialFile : public testing::TestWithParam<SpecialFileCase> {};

TEST_P(EngineSpecialFile, CountsAsMissingAtOnce) {
  const SpecialFileCase& c = GetParam();
  GameRun run(c.files);
  std::string path = run.Dir() + "/" + c.path;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Linux opens a FIFO for reading and writing without waiting for the other end.
  int writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  run.Start();
  int exit_code = run.Wait();
  close(writer);
  ASSERT_EQ(exit_code, c.exit_code) << run.Log();
  EXPECT_NE(run.Log().find(c.expected), std::string::npos) << run.Log();
}

const char* kQuits = "print('main ran') TriggerExit()";

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineSpecialFile,
    testing::Values(
        SpecialFileCase{"ScriptFifo",
                        "data/main.lua",
                        {{"quarn/main.lua", "print('main from quarn') TriggerExit()"}},
                        0,
                        "main from quarn"},
        SpecialFileCase{"WrapFifo", "data/wrap.lua",
                        game(kQuits, {{"quarn/wrap.lua", GameRun::BuiltinScript("wrap.lua")}}), 0,
                        "main ran"},
        SpecialFileCase{"PictureFifo", "data/hero.png", game("Sprite_Make('hero')"), 1, "hero"},
        SpecialFileCase{"SoundFifo", "data/blip.ogg", game("PlaySound_Core('blip', 1)"), 1, "blip"},
        SpecialFileCase{"FontFifo", "Vizez.ede", game(kQuits), 1, "Error at "},
        SpecialFileCase{"SettingsFifo", "quarn/settings", game(kQuits), 0, "main ran"}),
    [](const testing::TestParamInfo<SpecialFileCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
