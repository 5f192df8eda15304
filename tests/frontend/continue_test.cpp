// The `continue' statement: where each loop kind goes on, how it meets
// blocks, nested loops, closures and `break'.
#include <gtest/gtest.h>

#include "chunk_support.h"
#include "lua.h"

using namespace frontend_test;

namespace {

// One script and the string it must return. The scripts mostly gather a trace of the passes that
// got beyond the `continue', so a wrong jump shows up as a missing or extra character.
struct Case {
  const char* name;
  const char* chunk;  // returns a string
  const char* result;
};

// The repeat cases check that `continue' goes to the until test, not to the top of the body: with
// n < 3 the first two passes skip `local stop = true', and the result 3 requires that until finds
// no true value there. The closure cases check that each pass closes its own captured locals: in
// the numeric for, passes 1 and 2 leave x at 10 and 20, and only pass 3 reaches x + 1 and gives
// 31. In "setnilnil" the x captured in pass 1 must not show through in passes 2 and 3.
const Case kCases[] = {
    {"while tests the condition again",
     "local i, s = 0, '' while i < 6 do i = i + 1 if i % 2 == 0 then continue end s = s .. i end "
     "return s",
     "135"},
    {"while continue on the last pass ends the loop",
     "local i, s = 0, '' while i < 3 do i = i + 1 s = s .. i continue end return s", "123"},
    {"repeat runs the until test",
     "local i, s = 0, '' repeat i = i + 1 if i == 2 then continue end s = s .. i until i >= 4 "
     "return s",
     "134"},
    {"repeat until true ends after a continue",
     "local n = 0 repeat n = n + 1 continue until true return tostring(n)", "1"},
    {"repeat until false goes on after a continue",
     "local n = 0 repeat n = n + 1 if n < 5 then continue end do break end until false return "
     "tostring(n)",
     "5"},
    {"until sees the body's locals",
     "local s, i = '', 0 repeat i = i + 1 local done = i >= 3 if not done then s = s .. i continue "
     "end "
     "s = s .. 'x' until done return s",
     "12x"},
    {"until reads a local declared after the continue",
     "local n = 0 repeat n = n + 1 if n < 3 then continue end local stop = true until stop return "
     "tostring(n)",
     "3"},
    {"numeric for goes on with the next value",
     "local s = '' for i = 1, 6 do if i % 3 == 0 then continue end s = s .. i end return s",
     "1245"},
    {"numeric for ends after the last value",
     "local s = '' for i = 1, 3 do s = s .. i continue end return s", "123"},
    {"numeric for with a negative step",
     "local s = '' for i = 10, 1, -3 do if i == 7 then continue end s = s .. i .. ',' end return s",
     "10,4,1,"},
    {"generic for calls the iterator again",
     "local s = '' for _, v in ipairs({'a', 'b', 'c', 'd'}) do if v == 'b' then continue end s = s "
     ".. v end "
     "return s",
     "acd"},
    {"generic for with pairs",
     "local n = 0 for k, v in pairs({a = 1, b = 2, c = 3}) do if v == 2 then continue end n = n + "
     "v end "
     "return tostring(n)",
     "4"},
    {"nested loops continue the innermost",
     "local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue end s = s .. i .. j .. "
     "' ' end end "
     "return s",
     "11 13 21 23 31 33 "},
    {"inner while inside outer for",
     "local s = '' for i = 1, 2 do local j = 0 while j < 3 do j = j + 1 if j == 1 then continue "
     "end "
     "s = s .. i .. j end if i == 1 then continue end s = s .. '|' end return s",
     "12132223|"},
    {"inside if and do blocks",
     "local s = '' for i = 1, 5 do do if i == 2 then continue end end if i > 3 then do continue "
     "end end "
     "s = s .. i end return s",
     "13"},
    {"elseif and else branches",
     "local s = '' for i = 1, 4 do if i == 1 then s = s .. 'a' elseif i == 2 then continue else "
     "if i == 4 then continue end end s = s .. i end return s",
     "a13"},
    {"together with break",
     "local s = '' for i = 1, 10 do if i == 2 then continue end if i == 4 then break end s = s .. "
     "i end "
     "return s",
     "13"},
    {"break still leaves a while loop",
     "local i, s = 0, '' while true do i = i + 1 if i < 3 then continue end if i > 4 then break "
     "end "
     "s = s .. i end return s",
     "34"},
    {"closures in numeric for keep their pass",
     "local fs = {} for i = 1, 3 do local x = i * 10 fs[#fs + 1] = function() return x end "
     "if i < 3 then continue end x = x + 1 end return fs[1]() .. ',' .. fs[2]() .. ',' .. fs[3]()",
     "10,20,31"},
    {"closures in while keep their pass",
     "local fs, i = {}, 0 while i < 3 do i = i + 1 local x = i fs[i] = function() x = x + 10 "
     "return x end "
     "if x > 0 then continue end end return fs[1]() .. ',' .. fs[2]() .. ',' .. fs[3]() .. ',' .. "
     "fs[1]()",
     "11,12,13,21"},
    {"closures in repeat keep their pass",
     "local fs, i = {}, 0 repeat i = i + 1 local x = i fs[i] = function() return x end "
     "if true then continue end x = 0 until i == 3 return fs[1]() .. fs[2]() .. fs[3]()",
     "123"},
    {"closures in generic for keep their pass",
     "local fs = {} for k, v in ipairs({'p', 'q'}) do local w = v fs[k] = function() return w .. k "
     "end "
     "do continue end end return fs[1]() .. fs[2]()",
     "p1q2"},
    {"a later pass sees fresh locals",
     "local fs, s = {}, '' for i = 1, 3 do local x if i == 1 then x = 'set' fs[1] = function() "
     "return x end "
     "continue end s = s .. tostring(x) end return fs[1]() .. s",
     "setnilnil"},
    {"a function inside a loop has its own loops",
     "local s = '' for i = 1, 2 do local f = function() local r = '' for j = 1, 3 do if j == 2 "
     "then continue end "
     "r = r .. j end return r end s = s .. f() end return s",
     "1313"},
    {"continue is only the last statement",
     "local s = '' for i = 1, 3 do if i == 2 then continue; end s = s .. i end return s", "13"},
};

}  // namespace

TEST(Continue, Semantics) {
  // RunChunk gives each case a new Lua state, so globals cannot leak from one to the next.
  for (const Case& c : kCases) {
    // Puts the case's name into a failure message, which would otherwise show just the two
    // strings.
    SCOPED_TRACE(c.name);
    // A syntax or runtime error comes back as "error: ..." and fails the comparison with its
    // message in view.
    EXPECT_EQ(RunChunk(c.chunk), c.result);
  }
}

// Lua 5.1 built with `arg' compatibility declares a hidden local of that name in vararg functions.
// It would hide the global, and the first result could not begin with "global".
TEST(Continue, VarargFunctionsHaveNoImplicitArg) {
  // The 2 is the number of extra arguments that select counts in f(1, 2).
  EXPECT_EQ(
      RunChunk("arg = 'global' local function f(...) return tostring(arg) .. select('#', ...) end "
               "return f(1, 2)"),
      "global2");
  // A local named arg that the script declares is an ordinary one: 'x' goes to a, and the table
  // holds the other three values.
  EXPECT_EQ(
      RunChunk(
          "local function f(a, ...) local arg = {...} return a .. #arg end return f('x', 1, 2, 3)"),
      "x3");
}

// Same instructions as `break': in a loop without captured locals the chunk
// with `continue' is exactly as long as the one with `break'.
TEST(Continue, CompilesLikeBreak) {
  // No function captures n, so leaving a pass needs no instruction to close upvalues, and each
  // word can compile to a plain jump.
  const std::string loop =
      "local n = 0 while n < 3 do n = n + 1 if n == 2 then %s end end return n";
  auto with = [&](const char* word) {
    // A copy, so that the template still has its placeholder for the second word.
    std::string s = loop;
    s.replace(s.find("%s"), 2, word);
    // Both versions need the same chunk name: the dump contains it, and names of different lengths
    // would change the size.
    return CompileBuffer(s, "=chunk");
  };
  Compiled c = with("continue"), b = with("break");
  // Must come before the comparison of sizes: after a failed load the text is an error message,
  // not bytecode.
  ASSERT_EQ(c.status, 0) << c.text;
  ASSERT_EQ(b.status, 0) << b.text;
  // Instructions have a fixed width, so an extra one in either version would make its dump longer.
  EXPECT_EQ(c.text.size(), b.text.size());
  // The jumps must differ in their target: `continue' goes back to the condition, `break' behind
  // the loop. Equal dumps would mean that one was compiled as the other.
  EXPECT_NE(c.text, b.text);
}
