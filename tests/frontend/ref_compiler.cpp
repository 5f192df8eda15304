// The stock Lua front end (lua51_ref: stock lexer and parser, vararg `arg'
// compatibility off) behind a command line, for the tests and the benchmark,
// which link our lua51 and so cannot link this one too.
//
//   frontend_ref chunks IN OUT   compile each chunk of IN (records of a 32-bit
//                                length, then that many bytes) under the name
//                                "=chunk"; write to OUT per chunk the status,
//                                the length and the message or the bytecode
//   frontend_ref files OUT FILE...  the same for files loaded as luac loads
//                                them (luaL_loadfile, chunk name "@FILE")
//   frontend_ref time N FILE...  compile the files N times; print the seconds
//   frontend_ref peak FILE       load the file into a fresh state; print the
//                                most bytes the state held at once
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include "counting_alloc.h"
#include "lauxlib.h"
#include "lua.h"

namespace {

bool ReadAll(const char* path, std::string* data) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
  fclose(f);
  return true;
}

int AppendToString(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 0;
}

void PutU32(std::string* out, uint32_t v) {
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Appends the outcome of the load that left status and its result on L.
void PutOutcome(std::string* out, lua_State* L, int status) {
  std::string text;
  if (status == 0)
    lua_dump(L, AppendToString, &text);
  else if (const char* msg = lua_tostring(L, -1))
    text = msg;
  PutU32(out, static_cast<uint32_t>(status));
  PutU32(out, static_cast<uint32_t>(text.size()));
  *out += text;
}

int WriteAll(const char* out_path, const std::string& out) {
  FILE* f = fopen(out_path, "wb");
  if (!f || fwrite(out.data(), 1, out.size(), f) != out.size()) return 2;
  return fclose(f) == 0 ? 0 : 2;
}

int CompileChunks(const char* in_path, const char* out_path) {
  std::string in, out;
  if (!ReadAll(in_path, &in)) return 2;
  size_t pos = 0;
  while (pos + 4 <= in.size()) {
    uint32_t len;
    memcpy(&len, in.data() + pos, 4);
    pos += 4;
    if (len > in.size() - pos) return 2;
    lua_State* L = luaL_newstate();
    PutOutcome(&out, L, luaL_loadbuffer(L, in.data() + pos, len, "=chunk"));
    lua_close(L);
    pos += len;
  }
  return WriteAll(out_path, out);
}

int CompileFiles(const char* out_path, int nfiles, char** paths) {
  std::string out;
  for (int i = 0; i < nfiles; i++) {
    lua_State* L = luaL_newstate();
    PutOutcome(&out, L, luaL_loadfile(L, paths[i]));
    lua_close(L);
  }
  return WriteAll(out_path, out);
}

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int TimeFiles(int repeat, int nfiles, char** paths) {
  std::vector<std::string> sources(nfiles);
  for (int i = 0; i < nfiles; i++)
    if (!ReadAll(paths[i], &sources[i])) return 2;
  lua_State* L = luaL_newstate();
  double start = Now();
  for (int r = 0; r < repeat; r++) {
    for (const std::string& s : sources) {
      luaL_loadbuffer(L, s.data(), s.size(), "=corpus");
      lua_settop(L, 0);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  printf("%.9f\n", Now() - start);
  lua_close(L);
  return 0;
}

int PeakOfLoad(const char* path) {
  Usage usage;
  lua_State* L = lua_newstate(CountingAlloc, &usage);
  if (!L) return 2;
  int status = luaL_loadfile(L, path);
  lua_close(L);
  if (status != 0) return 2;
  printf("%zu\n", usage.peak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], "chunks") == 0) return CompileChunks(argv[2], argv[3]);
  if (argc >= 3 && strcmp(argv[1], "files") == 0) return CompileFiles(argv[2], argc - 3, argv + 3);
  if (argc >= 4 && strcmp(argv[1], "time") == 0)
    return TimeFiles(atoi(argv[2]), argc - 3, argv + 3);
  if (argc == 3 && strcmp(argv[1], "peak") == 0) return PeakOfLoad(argv[2]);
  fprintf(stderr,
          "usage: frontend_ref chunks IN OUT | files OUT FILE... | time N FILE... | peak FILE\n");
  return 2;
}
