// Chunks without `continue' compile to the stock compiler's bytes.
//
// The reference is frontend_ref: the fetched stock lexer and parser with the
// vararg `arg' compatibility off (the one intended difference), loading each
// file as luac does. Debian's luac5.1 has that option on, so it must agree on
// every file without a vararg function and must differ on every file with one.
#include <gtest/gtest.h>

#include <algorithm>

#include "chunk_support.h"
#include "lauxlib.h"
#include "lua.h"

using namespace frontend_test;

namespace {

const char kDebianLuac[] = "/usr/bin/luac5.1";

int AppendToString(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 0;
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
  for (const std::string& f : files) lines += CountLines(f);
  EXPECT_GE(files.size(), 100u);
  EXPECT_GE(lines, 20000u);
}

TEST(Identity, SameAsStockCompilerWithoutArgCompatibility) {
  std::vector<std::string> files = CorpusFiles();
  std::vector<Compiled> stock = StockCompileFiles(files);
  ASSERT_EQ(stock.size(), files.size());
  int compiled = 0;
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(files[i]);
    Compiled ours = CompileFile(files[i]);
    EXPECT_EQ(ours.status, stock[i].status) << ours.text;
    EXPECT_TRUE(ours.text == stock[i].text) << (ours.status ? ours.text : "bytecode differs");
    compiled += stock[i].status == 0;
  }
  EXPECT_GE(compiled, 100);
}

// The collector steps while the lexer makes strings: with it running cycle
// after cycle through every load, nothing the parser still needs is freed and
// the bytecode stays the stock compiler's.
TEST(Identity, SameWhileTheCollectorRunsThroughTheLoad) {
  std::vector<std::string> files = CorpusFiles();
  std::vector<Compiled> stock = StockCompileFiles(files);
  ASSERT_EQ(stock.size(), files.size());
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(files[i]);
    lua_State* L = luaL_newstate();
    lua_gc(L, LUA_GCSETPAUSE, 1);
    lua_gc(L, LUA_GCSETSTEPMUL, 1000);
    int status = luaL_loadfile(L, files[i].c_str());
    std::string dump;
    if (status == 0) lua_dump(L, AppendToString, &dump);
    lua_close(L);
    EXPECT_EQ(status, stock[i].status);
    EXPECT_TRUE(status != 0 || dump == stock[i].text) << "bytecode differs";
  }
}

// The key -2^31 is where the table's array lookup wraps (key - 1 on an int): as a
// constant or as a key it compiles to the stock bytes and works as any other key.
TEST(Identity, KeyMinusTwoToThe31stCompilesAndRunsAsStock) {
  struct Case {
    const char* chunk;
    const char* result;
  } cases[] = {
      {"local t = {} t[-2^31] = 'set' return t[-2147483648]", "set"},
      {"local t = {[-2147483648] = 'min', [2^31 - 1] = 'max'} return t[-2^31] .. t[2147483647]",
       "minmax"},
  };
  std::vector<std::string> chunks;
  std::vector<Compiled> ours;
  for (const Case& c : cases) {
    chunks.push_back(c.chunk);
    ours.push_back(CompileBuffer(c.chunk, "=chunk"));
    EXPECT_EQ(RunChunk(c.chunk), c.result) << c.chunk;
  }
  std::vector<Compiled> stock = StockCompileChunks(chunks);
  ASSERT_EQ(stock.size(), chunks.size());
  for (size_t i = 0; i < chunks.size(); i++) {
    SCOPED_TRACE(chunks[i]);
    EXPECT_EQ(ours[i].status, 0) << ours[i].text;
    EXPECT_EQ(stock[i].status, 0) << stock[i].text;
    EXPECT_TRUE(ours[i].text == stock[i].text) << "bytecode differs";
  }
}

// Debian's luac5.1 compiles all the files in one run (see SplitCombinedDump).
TEST(Identity, DebianLuacDiffersExactlyOnVarargFunctions) {
  std::vector<std::string> files;
  std::vector<Compiled> ours;
  for (const std::string& f : CorpusFiles()) {
    Compiled c = CompileFile(f);
    if (c.status == 0) {
      files.push_back(f);
      ours.push_back(c);
    }
  }
  TempDir dir;
  std::vector<std::string> argv = {kDebianLuac, "-o", dir.Path("all.out")};
  argv.insert(argv.end(), files.begin(), files.end());
  ProcessOutput r = RunCollectingOutput(argv);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> debian = SplitCombinedDump(ReadFile(dir.Path("all.out")));
  ASSERT_EQ(debian.size(), files.size());
  int with_vararg = 0, without = 0;
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(files[i]);
    if (HasVarargFunction(files[i])) {
      with_vararg++;
      EXPECT_FALSE(ours[i].text == debian[i]) << "luac5.1 gives its vararg functions a local 'arg'";
    } else {
      without++;
      EXPECT_TRUE(ours[i].text == debian[i]) << "bytecode differs";
    }
  }
  EXPECT_GT(with_vararg, 5);
  EXPECT_GT(without, 50);
}

// Damaged copies of the corpus: cut short, a line dropped, a byte dropped.
// Each gives the stock outcome, bytes or message, so the error paths and
// what compiles after a damage follow the stock front end too.
TEST(Identity, DamagedCorpusGivesStockOutcome) {
  // A few damage points per file, placed differently in each file.
  const int kPoints = 4, kShifts = 7;
  std::vector<std::string> chunks;
  std::vector<std::string> files = CorpusFiles();
  for (size_t i = 0; i < files.size(); i++) {
    std::string src = ReadFile(files[i]);
    for (int k = 1; k < kPoints; k++) {
      size_t at = src.size() * (k * kShifts + i % kShifts) / (kPoints * kShifts);
      chunks.push_back(src.substr(0, at));
      chunks.push_back(src.substr(0, at) + src.substr(at + 1));
      size_t line = src.rfind('\n', at);
      size_t next = src.find('\n', at);
      if (line != std::string::npos && next != std::string::npos)
        chunks.push_back(src.substr(0, line) + src.substr(next));
    }
  }
  // Damage can turn text in strings or comments into code: leave out the
  // chunks where that could expose the word this language reserves.
  chunks.erase(
      std::remove_if(chunks.begin(), chunks.end(),
                     [](const std::string& c) { return c.find("continue") != std::string::npos; }),
      chunks.end());
  std::vector<Compiled> stock = StockCompileChunks(chunks);
  ASSERT_EQ(stock.size(), chunks.size());
  int failed = 0, compiled = 0;
  for (size_t i = 0; i < chunks.size(); i++) {
    Compiled ours = CompileBuffer(chunks[i], "=chunk");
    compiled += ours.status == 0;
    if (ours.status != stock[i].status || ours.text != stock[i].text) {
      if (++failed <= 5)
        ADD_FAILURE() << "chunk " << i << ": " << (ours.status ? ours.text : "compiled") << " / "
                      << (stock[i].status ? stock[i].text : "compiled");
    }
  }
  EXPECT_EQ(failed, 0);
  EXPECT_GT(compiled, 100);
  EXPECT_GT(chunks.size() - compiled, 200u);
}
