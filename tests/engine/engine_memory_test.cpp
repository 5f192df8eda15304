// The real engine running out of memory inside a call from the scripts.
#include <gtest/gtest.h>

#include <string>

#include "game_runner.h"
#include "support/sanitizers.h"

namespace {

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

}  // namespace
