// Compiling the corpus (tests/frontend/corpus.txt) with our front end and
// with the stock one, measured alternately in the same run. The counters
// give both times per pass and their ratio (ours / stock; below 1 is faster).
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "chunk_support.h"
#include "lauxlib.h"
#include "lua.h"

using namespace frontend_test;

namespace {

const int kPassesPerSample = 20;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Files that compile; the same files are handed to the stock compiler.
std::vector<std::string> CompilableCorpus() {
  std::vector<std::string> files;
  for (const std::string& f : CorpusFiles())
    if (CompileFile(f).status == 0) files.push_back(f);
  return files;
}

// Seconds for kPassesPerSample passes, timed the way frontend_ref times them.
double TimeOurs(const std::vector<std::string>& sources) {
  lua_State* L = luaL_newstate();
  double start = Now();
  for (int r = 0; r < kPassesPerSample; r++) {
    for (const std::string& s : sources) {
      luaL_loadbuffer(L, s.data(), s.size(), "=corpus");
      lua_settop(L, 0);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  double t = Now() - start;
  lua_close(L);
  return t;
}

double TimeStock(const std::vector<std::string>& files) {
  std::vector<std::string> argv = {FRONTEND_REF, "time", std::to_string(kPassesPerSample)};
  argv.insert(argv.end(), files.begin(), files.end());
  ProcessOutput r = RunCollectingOutput(argv);
  return r.exit_code == 0 ? std::stod(r.out) : -1;
}

void BM_CompileCorpus(benchmark::State& state) {
  std::vector<std::string> files = CompilableCorpus();
  std::vector<std::string> sources;
  size_t bytes = 0;
  for (const std::string& f : files) {
    sources.push_back(ReadFile(f));
    bytes += sources.back().size();
  }
  double ours = 0, stock = 0;
  for (auto _ : state) {
    double o = TimeOurs(sources);
    double s = TimeStock(files);
    if (s < 0) {
      state.SkipWithError("frontend_ref failed");
      return;
    }
    ours += o;
    stock += s;
    state.SetIterationTime(o / kPassesPerSample);
  }
  double passes = static_cast<double>(state.iterations()) * kPassesPerSample;
  state.counters["files"] = files.size();
  state.counters["ours_ms"] = 1e3 * ours / passes;
  state.counters["stock_ms"] = 1e3 * stock / passes;
  state.counters["ratio"] = ours / stock;
  state.SetBytesProcessed(static_cast<int64_t>(bytes * state.iterations()));
}

}  // namespace

BENCHMARK(BM_CompileCorpus)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
