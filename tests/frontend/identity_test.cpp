// Chunks without `continue' compile to the stock compiler's bytes.
//
// The reference is luac_ref: the stock lexer and parser with the vararg `arg'
// compatibility off, which is the one intended difference. Debian's luac5.1
// has that option on, so it must agree on every file without a vararg
// function and must differ on every file with one.
#include <gtest/gtest.h>

#include <algorithm>

#include "chunk_support.h"
#include "lua.h"

using namespace frontend_test;

namespace {

const char kDebianLuac[] = "/usr/bin/luac5.1";

// Compiles with a stock luac; the error message is given without the
// "program: " prefix and the newline luac adds.
Compiled CompileWithLuac(const std::string& luac, const std::string& path, const TempDir& dir) {
  std::string out = dir.File("luac.out");
  ProcessResult r = Run({luac, "-o", out, path});
  Compiled c;
  if (r.exit_code == 0) {
    c.text = ReadFile(out);
    return c;
  }
  c.status = LUA_ERRSYNTAX;
  c.text = r.err;
  if (c.text.compare(0, luac.size() + 2, luac + ": ") == 0)
    c.text.erase(0, luac.size() + 2);
  if (!c.text.empty() && c.text.back() == '\n')
    c.text.pop_back();
  return c;
}

size_t CountLines(const std::string& path) {
  std::string s = ReadFile(path);
  return std::count(s.begin(), s.end(), '\n');
}

}  // namespace

TEST(Identity, CorpusIsLargeAndComplete) {
  std::vector<std::string> missing;
  std::vector<std::string> files = CorpusFiles(&missing);
  EXPECT_TRUE(missing.empty()) << "not installed: " << missing.front();
  size_t lines = 0;
  for (const std::string& f : files)
    lines += CountLines(f);
  EXPECT_GE(files.size(), 100u);
  EXPECT_GE(lines, 20000u);
}

TEST(Identity, SameAsStockCompilerWithoutArgCompatibility) {
  TempDir dir;
  int compiled = 0;
  for (const std::string& f : CorpusFiles()) {
    SCOPED_TRACE(f);
    Compiled ours = CompileFile(f);
    Compiled stock = CompileWithLuac(LUAC_REF, f, dir);
    EXPECT_EQ(ours.status, stock.status) << ours.text;
    EXPECT_TRUE(ours.text == stock.text) << (ours.status ? ours.text : "bytecode differs");
    compiled += stock.status == 0;
  }
  EXPECT_GE(compiled, 100);
}

TEST(Identity, DebianLuacDiffersExactlyOnVarargFunctions) {
  TempDir dir;
  int with_vararg = 0, without = 0;
  for (const std::string& f : CorpusFiles()) {
    SCOPED_TRACE(f);
    Compiled ours = CompileFile(f);
    if (ours.status != 0)
      continue;
    Compiled debian = CompileWithLuac(kDebianLuac, f, dir);
    ASSERT_EQ(debian.status, 0) << debian.text;
    if (HasVarargFunction(f)) {
      with_vararg++;
      EXPECT_FALSE(ours.text == debian.text) << "luac5.1 gives its vararg functions a local 'arg'";
    } else {
      without++;
      EXPECT_TRUE(ours.text == debian.text) << "bytecode differs";
    }
  }
  EXPECT_GT(with_vararg, 5);
  EXPECT_GT(without, 50);
}
