/*
 * Compiles Lua chunks with the linked Lua library and with the reference program FRONTEND_REF, and
 * brings both outcomes into the same Compiled form for comparison. Each in-process helper opens a
 * Lua state of its own and closes it before returning. The reference runs as a subprocess that
 * writes its outcomes to a file in a temporary directory, which ParseOutcomes decodes. DumpWalker
 * finds where functions end inside a combined dump, and SplitCombinedDump uses it to rebuild the
 * single dumps.
 */
#include "chunk_support.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

// Internal headers: to look at the prototypes of a loaded chunk.
#include "lobject.h"
#include "lstate.h"

namespace frontend_test {
namespace {

// Returning 0 tells lua_dump to go on; the size is needed because bytecode contains zero bytes.
int AppendToString(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 0;
}

// Takes over L and closes it. The error message belongs to the state, so it is copied into the
// result first.
Compiled Finish(lua_State* L, int status) {
  Compiled c;
  c.status = status;
  if (status == 0)
    lua_dump(L, AppendToString, &c.text);
  else if (const char* msg = lua_tostring(L, -1))
    c.text = msg;
  lua_close(L);
  return c;
}

// Looks only below p, at any depth: a main chunk is itself vararg in Lua 5.1 and would make the
// answer true for each file.
bool AnyVararg(const Proto* p) {
  for (int i = 0; i < p->sizep; i++)
    if (p->p[i]->is_vararg || AnyVararg(p->p[i])) return true;
  return false;
}

}  // namespace

Compiled CompileFile(const std::string& path) {
  lua_State* L = luaL_newstate();
  return Finish(L, luaL_loadfile(L, path.c_str()));
}

Compiled CompileBuffer(const std::string& source, const std::string& chunkname) {
  lua_State* L = luaL_newstate();
  return Finish(L, luaL_loadbuffer(L, source.data(), source.size(), chunkname.c_str()));
}

bool HasVarargFunction(const std::string& path) {
  lua_State* L = luaL_newstate();
  bool result = false;
  // The loaded function is on top of the stack, and its prototype lives only as long as L.
  if (luaL_loadfile(L, path.c_str()) == 0) result = AnyVararg(clvalue(L->top - 1)->l.p);
  lua_close(L);
  return result;
}

// Each record is a 32-bit status, a 32-bit length and the text: status 0 with "abc" takes 4 + 4 +
// 3 = 11 bytes. Fewer than 8 bytes at the end are ignored.
std::vector<Compiled> ParseOutcomes(const std::string& out) {
  std::vector<Compiled> results;
  size_t pos = 0;
  while (pos + 8 <= out.size()) {
    uint32_t status, len;
    memcpy(&status, out.data() + pos, 4);
    memcpy(&len, out.data() + pos + 4, 4);
    pos += 8;
    Compiled c;
    c.status = static_cast<int>(status);
    c.text = out.substr(pos, len);
    results.push_back(c);
    pos += len;
  }
  return results;
}

std::vector<Compiled> StockCompileChunks(const std::vector<std::string>& chunks) {
  TempDir dir;
  std::string in;
  for (const std::string& c : chunks) {
    // The length in front lets a chunk contain any byte, zeros and newlines included.
    uint32_t len = static_cast<uint32_t>(c.size());
    in.append(reinterpret_cast<const char*>(&len), 4);
    in += c;
  }
  WriteFile(dir.Path("in"), in);
  ProcessOutput r = RunCollectingOutput({FRONTEND_REF, "chunks", dir.Path("in"), dir.Path("out")});
  // An empty result for a non-empty list therefore means that the subprocess failed.
  if (r.exit_code != 0) return {};
  return ParseOutcomes(ReadFile(dir.Path("out")));
}

std::vector<Compiled> StockCompileFiles(const std::vector<std::string>& files) {
  TempDir dir;
  std::vector<std::string> argv = {FRONTEND_REF, "files", dir.Path("out")};
  argv.insert(argv.end(), files.begin(), files.end());
  ProcessOutput r = RunCollectingOutput(argv);
  if (r.exit_code != 0) return {};
  return ParseOutcomes(ReadFile(dir.Path("out")));
}

namespace {

// Walks a function of a dump (the layout of ldump.c) to find where it ends.
class DumpWalker {
 public:
  // Keeps a reference, so the dump must outlive the walker. Bytes 7 to 10 of the 12-byte header
  // give the sizes of int, size_t, an instruction and a number.
  explicit DumpWalker(const std::string& d) : d_(d) {
    if (d.size() >= 12) {
      int_size_ = d[7];
      size_t_size_ = d[8];
      instruction_size_ = d[9];
      number_size_ = d[10];
    }
  }
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }

  // A function: its head, its sub-functions, its debug information.
  void Function() {
    // The sub-functions lie between the constants and the debug information, hence the recursion
    // in the middle.
    for (uint64_t n = Head(); n > 0 && ok_; n--) Function();
    Debug();
  }

  // Source, line range, sizes, code and constants; returns the count of
  // sub-functions, which follow.
  uint64_t Head() {
    String();
    // Two line numbers, then four single bytes: upvalues, parameters, vararg flag and stack size.
    Skip(2 * int_size_ + 4);
    Skip(Count() * instruction_size_);
    for (uint64_t n = Count(); n > 0 && ok_; n--) {
      char type = Byte();
      if (type == LUA_TBOOLEAN)
        Skip(1);
      else if (type == LUA_TNUMBER)
        Skip(number_size_);
      else if (type == LUA_TSTRING)
        String();
      else if (type != LUA_TNIL)
        ok_ = false;
    }
    return Count();
  }

  void Debug() {
    // Line numbers, then locals with their start and end, then upvalue names.
    Skip(Count() * int_size_);
    for (uint64_t n = Count(); n > 0 && ok_; n--) {
      String();
      Skip(2 * int_size_);
    }
    for (uint64_t n = Count(); n > 0 && ok_; n--) String();
  }

 private:
  uint64_t Unsigned(int size) {
    // Starts at zero so that a value narrower than eight bytes leaves the high bytes clear.
    uint64_t v = 0;
    if (pos_ + size > d_.size() || size > 8) {
      ok_ = false;
      return 0;
    }
    memcpy(&v, d_.data() + pos_, size);  // little-endian host, as the dump
    pos_ += size;
    return v;
  }
  uint64_t Count() { return Unsigned(int_size_); }
  char Byte() { return static_cast<char>(Unsigned(1)); }
  // The stored size counts the terminating zero and is 0 for an absent string, so nothing more has
  // to be skipped.
  void String() { Skip(Unsigned(size_t_size_)); }
  void Skip(uint64_t n) {
    // Compares with what is left; pos_ + n could wrap around for a huge n.
    if (n > d_.size() - pos_)
      ok_ = false;
    else
      pos_ += n;
  }

  const std::string& d_;
  size_t pos_ = 12;
  int int_size_ = 4, size_t_size_ = 8, instruction_size_ = 4, number_size_ = 8;
  bool ok_ = true;
};

}  // namespace

std::vector<std::string> SplitCombinedDump(const std::string& dump) {
  DumpWalker w(dump);
  // Steps over the head of the enclosing main function, to where the first file's function begins.
  uint64_t count = w.Head();
  std::vector<std::string> parts;
  for (uint64_t i = 0; i < count && w.ok(); i++) {
    size_t start = w.pos();
    w.Function();
    if (w.ok()) parts.push_back(dump.substr(0, 12) + dump.substr(start, w.pos() - start));
  }
  return parts;
}

std::vector<std::string> CorpusFiles(std::vector<std::string>* missing) {
  namespace fs = std::filesystem;
  // The set sorts the paths, and canonical names make a file reached by two entries or a link
  // count once.
  std::set<std::string> files;
  std::ifstream list(QUARN_SOURCE_DIR "/tests/frontend/corpus.txt");
  std::string line;
  auto add = [&](const fs::path& p) {
    if (p.extension() == ".lua" && fs::is_regular_file(p)) files.insert(fs::canonical(p).string());
  };
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "$LUA_TEST")
      line = LUA_TEST_DIR;
    else if (line == "$OWN")
      line = QUARN_SOURCE_DIR "/tests/frontend/lua";
    fs::path p(line);
    if (!fs::exists(p)) {
      if (missing) missing->push_back(line);
    } else if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p)) add(e.path());
    } else {
      add(p);
    }
  }
  return std::vector<std::string>(files.begin(), files.end());
}

std::string RunChunk(const std::string& source) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string result;
  if (luaL_loadbuffer(L, source.data(), source.size(), "=chunk") != 0 ||
      lua_pcall(L, 0, 1, 0) != 0) {
    result = std::string("error: ") + lua_tostring(L, -1);
  } else {
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    // Numbers are converted to text as well; the length keeps zero bytes inside a string.
    result = s ? std::string(s, len) : std::string("(not a string)");
  }
  lua_close(L);
  return result;
}

}  // namespace frontend_test
