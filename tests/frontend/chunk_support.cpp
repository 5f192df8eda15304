#include "chunk_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

// Internal headers: to look at the prototypes of a loaded chunk.
#include "lobject.h"
#include "lstate.h"

extern char** environ;

namespace frontend_test {
namespace {

int AppendToString(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 0;
}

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

bool AnyVararg(const Proto* p) {
  for (int i = 0; i < p->sizep; i++)
    if (p->p[i]->is_vararg || AnyVararg(p->p[i]))
      return true;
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
  if (luaL_loadfile(L, path.c_str()) == 0)
    result = AnyVararg(clvalue(L->top - 1)->l.p);
  lua_close(L);
  return result;
}

ProcessResult Run(const std::vector<std::string>& argv) {
  TempDir dir;
  std::string out = dir.File("out"), err = dir.File("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ProcessResult r;
  pid_t pid;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
  }
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

TempDir::TempDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/frontend-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()))
    path_ = buf.data();
}

TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::vector<std::string> CorpusFiles(std::vector<std::string>* missing) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  std::ifstream list(QUARN_SOURCE_DIR "/tests/frontend/corpus.txt");
  std::string line;
  auto add = [&](const fs::path& p) {
    if (p.extension() == ".lua" && fs::is_regular_file(p))
      files.insert(fs::canonical(p).string());
  };
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    if (line == "$LUA_TEST")
      line = LUA_TEST_DIR;
    else if (line == "$OWN")
      line = QUARN_SOURCE_DIR "/tests/frontend/lua";
    fs::path p(line);
    if (!fs::exists(p)) {
      if (missing)
        missing->push_back(line);
    } else if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p))
        add(e.path());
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
    result = s ? std::string(s, len) : std::string("(not a string)");
  }
  lua_close(L);
  return result;
}

}  // namespace frontend_test
