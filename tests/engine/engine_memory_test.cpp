// The real engine running out of memory: a game that leaks sprites under an address-
// space limit, with the limit's headroom varied so that the allocation that fails falls
// in different places (a table, a string or a userdata of Lua's, the binding's storage),
// and calls from the scripts that run out inside the binding or the engine.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "game_runner.h"
#include "support/sanitizers.h"

namespace {

// Asked for sprites, makes 1500 more in every pass, each kept in a table with 8 KB of
// text of its own, as a game that leaks them would: a fixed amount a frame, so the limit
// comes within a bounded number of frames. Every frame draws all the sprites: the text
// keeps them few enough that a frame on a busy machine still ends.
const char* kLeaksSprites = R"lua(
  local pad, n = string.rep("x", 8192), 0
  function UI_Loop(ms)
    if not said then print("ready") said = true end
    local go = io.open("sprites")
    if not go then return end
    go:close()
    for i = 1, 1500 do
      n = n + 1
      sprites = {sprites, Sprite_Make("dot"), pad .. n}
    end
  end
)lua";

// Only a hang reaches it, before the test command's own limit of five minutes a case.
const int kDeadlineMs = 4 * 60 * 1000;

class EngineOutOfMemory : public testing::TestWithParam<int> {};

// Wherever it runs out, the game ends in the crash path with the out-of-memory failure:
// Lua's message before the failure line, or the failure line's own text.
TEST_P(EngineOutOfMemory, LeakedSpritesEndInTheCrashPath) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "no address-space limit under sanitizers";
#endif
  GameRun run({{"data/main.lua", kLeaksSprites}, {"data/dot.png", tga(1, 1, {0xFFFFFF})}});
  ScopedEnv env;
  std::string tmp = reportInto(run, &env);
  run.Start({});
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  exhaustMemoryBy(run, "sprites", GetParam());
  // The library's fatal box would hold the game until answered.
  EXPECT_FALSE(run.WaitForLog("Fatal Error", kDeadlineMs)) << run.Log();
  ASSERT_EQ(run.Wait(0), 1) << run.Log();
  std::string log = run.Log();
  std::regex out_of_memory("not enough memory\n[^\n]*Error at |Error at [^\n]* - out of memory\n");
  // A library that checks its allocations itself (Mesa's LLVM) says so and aborts: the
  // abort is the failure line. A memory fault never is.
  std::regex library_out_of_memory(
      "out of memory\n[\\s\\S]*Error at quarn/segfault\\.cpp:[0-9]+ - SIGABRT\n");
  bool by_library = std::regex_search(log, library_out_of_memory);
  EXPECT_TRUE(by_library || std::regex_search(log, out_of_memory)) << log;
  EXPECT_TRUE(by_library || log.find("segfault.cpp") == std::string::npos) << log;
  expectInOrder(log, {"Error at ", "End of stack", "Wrote debug dump to ", "reporter-release"});
  std::vector<std::string> dumps = dumpsIn(tmp);
  ASSERT_EQ(dumps.size(), 1u) << log;
  expectInOrder(ReadFile(dumps[0]), {"Error at ", "End of stack"});
}

// A 4096 x 4096 picture in run-length packets of 128 white pixels: small as a file, but
// reading it takes 64 MB at once.
std::string hugeRunLengthTga() {
  std::string file = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 32, 0x28};
  for (int i = 0; i < 4096 * 4096 / 128; i++) file += "\xff\xff\xff\xff\xff";
  return file;
}

struct CallCase {
  const char* name;
  const char* prepare;  // Lua, before memory is short
  const char* call;     // a function and its arguments, called once memory is short
  bool is_filled;       // whether the script takes the last of the memory before the call
  const char* release;  // Lua, after the call
  int headroom_mb;
};

void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }

// Prepares; once asked, makes the call under pcall (having taken the memory that is left,
// in ever smaller pieces, when the case says so), lets go of what it holds, says how the
// call ended and shows that the game goes on.
std::string callingScript(const CallCase& c) {
  std::string script = R"lua(
    local function fill()
      local size, n = 1048576, 0
      local function grab() n = n + 1 keep = {keep, string.rep("x", size) .. n} end
      while size >= 64 do
        if not pcall(grab) then size = size / 2 end
      end
    end
    function UI_Loop(ms)
      if not said then PREPARE print("ready") said = true end
      local go = io.open("call")
      if not go then return end
      go:close()
      FILL
      local ok, result = pcall(CALL)
      keep = nil RELEASE collectgarbage()
      print("called", ok, ok and type(result) or result)
      print("went on", Sprite_Make("dot") ~= nil)
      TriggerExit()
    end
  )lua";
  for (auto [mark, text] : {std::pair<std::string, std::string>{"PREPARE", c.prepare},
                            {"FILL", c.is_filled ? "fill()" : ""},
                            {"CALL", c.call},
                            {"RELEASE", c.release}})
    script.replace(script.find(mark), mark.size(), text);
  return script;
}

class ScriptCallOutOfMemory : public testing::TestWithParam<CallCase> {};

// Out of memory inside a call from the scripts is Lua's own error there: a script may
// catch it, and the game goes on.
TEST_P(ScriptCallOutOfMemory, IsLuasMemoryError) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "no address-space limit under sanitizers";
#endif
  const CallCase& c = GetParam();
  GameRun run({{"data/main.lua", callingScript(c)},
               {"data/dot.png", tga(1, 1, {0xFFFFFF})},
               {"data/huge.png", hugeRunLengthTga()}});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  exhaustMemoryBy(run, "call", c.headroom_mb);
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"called\tfalse\tnot enough memory\n", "went on\ttrue\n"});
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ScriptCallOutOfMemory,
    testing::Values(
        // std::bad_alloc in a constructor of ours, through the binding.
        CallCase{"ConstructorOfASprite", "", "Sprite_Make, 'huge'", false, "", 32},
        // Lua's own memory error inside a bound function: its result does not fit. The
        // text is no Lua string any more when the call comes, so it needs memory of its own.
        CallCase{"ResultOfABoundFunction",
                 "frame = TextFrame_Make(string.rep('ab', 2^21)) collectgarbage() "
                 "get = frame.GetText",
                 "get, frame", true, "frame = nil", 16},
        // std::bad_alloc in a plain C function of ours: the text joined for the log.
        CallCase{"PrintOfAHugeText", "huge_text = string.rep('ab', 2^21)", "print, huge_text", true,
                 "huge_text = nil", 16}),
    [](const testing::TestParamInfo<CallCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Headroom, EngineOutOfMemory, testing::Values(16, 48, 64, 128, 200, 256),
                         [](const testing::TestParamInfo<int>& info) {
                           return "MB" + std::to_string(info.param);
                         });

}  // namespace
