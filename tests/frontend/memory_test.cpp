// Loading a chunk costs no more memory than under the stock compiler: the
// collector gets its steps while the lexer makes new strings, so the garbage
// of functions already compiled does not pile up until the load ends.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "counting_alloc.h"
#include "lauxlib.h"
#include "lua.h"
#include "support/files.h"
#include "support/process.h"

namespace {

// Many small functions, each with strings of its own: every one leaves its
// constant table behind as garbage when it is closed.
std::string ManyFunctions(int functions, int strings_each) {
  std::string s = "local t = {}\n";
  for (int f = 0; f < functions; f++) {
    s += "t[" + std::to_string(f) + "] = function() return ";
    for (int i = 0; i < strings_each; i++)
      s += (i ? ", \"" : "\"") + std::to_string(f) + "_" + std::to_string(i) + "\"";
    s += " end\n";
  }
  return s + "return t\n";
}

}  // namespace

TEST(Memory, LoadPeaksNoHigherThanTheStockCompiler) {
  TempDir dir;
  std::string path = dir.Path("many.lua");
  WriteFile(path, ManyFunctions(20000, 16));

  ProcessOutput stock = RunCollectingOutput({FRONTEND_REF, "peak", path});
  ASSERT_EQ(stock.exit_code, 0) << stock.err;
  size_t stock_peak = strtoull(stock.out.c_str(), nullptr, 10);
  ASSERT_GT(stock_peak, 0u);

  Usage usage;
  lua_State* L = lua_newstate(CountingAlloc, &usage);
  ASSERT_EQ(luaL_loadfile(L, path.c_str()), 0) << lua_tostring(L, -1);
  lua_close(L);
  // Our core gives strings and userdata 16-byte alignment (luabind's objects need
  // it), so it holds a few percent more than the stock build for the same chunk;
  // without the collector's steps the peak is over half as high again.
  EXPECT_LE(usage.peak, stock_peak + stock_peak / 10);
}
