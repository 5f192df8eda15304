// The Lua host: start, script loading, calls into the scripts and the hot reload.
#include "lua_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include <boost/random/lagged_fibonacci.hpp>
#include <luabind/luabind.hpp>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "Kest/OpenGl.h"
#include "core.h"
#include "debug.h"
#include "glbinding.h"
#include "lauxlib.h"
#include "lua_interface.h"
#include "lualib.h"
#include "objects.h"
#include "os.h"
#include "script_memory.h"

lua_State* lua_state = nullptr;

namespace {

std::string saved_state;
bool is_closing = false;

// The generator's 32-bit seeding cannot take 0 (its linear congruential step would
// stay at zero): 0 seeds as 1.
boost::lagged_fibonacci9689 seededGenerator(lua_Integer seed) {
  uint32_t value = uint32_t(seed);
  return boost::lagged_fibonacci9689(value == 0 ? 1u : value);
}

boost::lagged_fibonacci9689& randomGenerator() {
  static boost::lagged_fibonacci9689 generator = seededGenerator(lua_Integer(time(nullptr)));
  return generator;
}

int enginePrint(lua_State* L) {
  int n = lua_gettop(L);
  std::string text;
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    const char* s = lua_tostring(L, -1);
    if (s == nullptr) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) text += '\t';
    text.append(s, lua_objlen(L, -1));
    lua_pop(L, 1);
  }
  LOG("%s", text.c_str());
  return 0;
}

int engineRandom(lua_State* L) {
  double r = randomGenerator()();
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      lua_Integer m = luaL_checkinteger(L, 1);
      luaL_argcheck(L, m > 0, 1, "interval is empty");
      lua_pushnumber(L, floor(r * double(m)) + 1);
      break;
    }
    case 2: {
      lua_Integer m = luaL_checkinteger(L, 1);
      lua_Integer n = luaL_checkinteger(L, 2);
      luaL_argcheck(L, m <= n, 2, "interval is empty");
      lua_pushnumber(L, floor(r * double(n - m + 1)) + double(m));
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int engineRandomSeed(lua_State* L) {
  randomGenerator() = seededGenerator(luaL_checkinteger(L, 1));
  return 0;
}

void replaceLibraryFunctions(lua_State* L) {
  lua_register(L, "print", memoryChecked<enginePrint>);
  lua_getglobal(L, "math");
  lua_pushcfunction(L, engineRandom);
  lua_setfield(L, -2, "random");
  lua_pushcfunction(L, engineRandomSeed);
  lua_setfield(L, -2, "randomseed");
  lua_pop(L, 1);
}

// Lua's loader would wait on a FIFO or read a device without end: a name that is
// there but no regular file fails at once. A missing one gets the loader's own message.
bool isLoadable(const std::string& path) {
  if (IsRegularFile(path.c_str()) || access(path.c_str(), F_OK) != 0) return true;
  lua_pushfstring(lua_state, "cannot open %s: not a regular file", path.c_str());
  return false;
}

// A script that returns with a gl list or Begin open fails, once it is ended: the engine's own
// drawing and uploads would go into it. is_done: how the script's call ended; on success its
// results are above the stack height base, and the failure's message replaces them.
bool endWhatItLeftOpen(const std::string& name, bool is_done, int base) {
  std::string opened, ending;
  if (!openScriptGlCalls(&opened, &ending)) return is_done;
  endScriptGlCalls();
  if (!is_done) return false;  // its own error says more
  lua_settop(lua_state, base);
  bool both = opened.find(" and ") != std::string::npos;
  lua_pushfstring(lua_state, "%s returned with %s open: end %s with %s before %s returns",
                  name.c_str(), opened.c_str(), both ? "them" : "it", ending.c_str(), name.c_str());
  return false;
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Loads and runs a file; false with the error on top of the stack when either fails.
bool runFile(const std::string& path) {
  if (!isLoadable(path)) return false;
  int base = lua_gettop(lua_state);
  return luaL_loadfile(lua_state, path.c_str()) == 0 &&
         endWhatItLeftOpen(fileName(path), lua_pcall(lua_state, 0, LUA_MULTRET, 0) == 0, base);
}

bool runChunk(const std::string& chunk) {
  return luaL_loadstring(lua_state, chunk.c_str()) == 0 &&
         lua_pcall(lua_state, 0, LUA_MULTRET, 0) == 0;
}

// error(..., 0): the loader's message stands alone, without this chunk's position.
bool loadWrapped(const std::string& path) {
  return isLoadable(path) && runChunk("file_temp, file_err = loadfile(\"" + path +
                                      "\"); if not file_temp then error(file_err, 0) end");
}

// A name that is there, whatever it is: a FIFO, a device, a link that loops (itself or a
// folder on the way). A link to nothing is missing.
bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 || errno == ELOOP;
}

// Tries the file in each directory in turn until an attempt succeeds. When all fail,
// the error left on the stack is that of the first file that exists (a syntax error, or
// why it cannot be read), not the last directory's "cannot open".
bool attemptInTurn(std::initializer_list<const char*> directories, const std::string& name,
                   bool (*attempt)(const std::string& path)) {
  std::string shown;
  bool is_from_a_file = false;
  for (const char* directory : directories) {
    std::string path = directory + name;
    if (attempt(path)) return true;
    if (!is_from_a_file) {
      shown = scriptError();
      is_from_a_file = fileExists(path);
    }
    lua_pop(lua_state, 1);
  }
  lua_pushstring(lua_state, shown.c_str());
  return false;
}

}  // namespace

const char* scriptError() {
  const char* text = lua_tostring(lua_state, -1);
  return text ? text : "(error object is not a string)";
}

namespace {

// The calls into the scripts that run now, the innermost last. One made inside another (the
// state saver on the way to a failure) leaves what the other opened to it.
struct ScriptCall {
  const char* function;
  bool found_open;  // the scripts had a gl list or Begin open when it began
};
std::vector<ScriptCall> script_calls;

}  // namespace

void beginScriptCall(const char* function) {
  script_calls.push_back({function, openScriptGlCalls(nullptr, nullptr)});
  lua_getglobal(lua_state, "generic_wrap");
  lua_getglobal(lua_state, function);
}

bool finishScriptCall(int num_args, int num_results) {
  ScriptCall call = script_calls.back();
  script_calls.pop_back();
  bool is_done = lua_pcall(lua_state, 1 + num_args, num_results, 0) == 0;
  if (call.found_open) return is_done;
  return endWhatItLeftOpen(call.function, is_done, lua_gettop(lua_state) - num_results);
}

void finishScriptCallOrCrash(const char* file, int line, int num_args, const char* first_line) {
  if (finishScriptCall(num_args, 0)) return;
  releaseCrashMemory();  // the error may be that memory ran out
  LogLocation log(file, line);
  if (first_line) log.Printf("%s", first_line);
  log.Printf("%s", scriptError());
  saveScriptStateBeforeFailure();
  engineAssertionFailed(file, line, "0");
}

void runScriptRaw(const std::string& name) {
  if (!attemptInTurn({"data/", "quarn/"}, name, runFile)) ENGINE_FAIL("0", "%s", scriptError());
}

// data/, then quarn/, then the working directory.
void runScriptWrapped(const std::string& name) {
  if (!attemptInTurn({"data/", "quarn/", ""}, name, loadWrapped))
    ENGINE_FAIL("0", "%s", scriptError());
  int base = lua_gettop(lua_state);
  bool is_done = runChunk("generic_wrap(file_temp); file_temp, file_err = nil, nil");
  if (!endWhatItLeftOpen(name, is_done, base)) ENGINE_FAIL("0", "%s", scriptError());
}

namespace {

bool is_saving = false;
// From the first script file to the end of main.lua or editor.lua: the scripts cannot yet
// be asked for their state, whatever they have defined by then.
bool is_loading = false;

// Calls fuckshit; false with the error on top of the stack when it fails. Every byte of
// the state is kept, zero bytes included.
bool callStateSaver() {
  is_saving = true;
  beginScriptCall("fuckshit");
  bool is_saved = finishScriptCall(0, 1);
  is_saving = false;
  if (!is_saved) return false;
  if (lua_isstring(lua_state, -1)) {
    size_t length = 0;
    const char* text = lua_tolstring(lua_state, -1, &length);
    saved_state.assign(text, length);
  }
  lua_pop(lua_state, 1);
  return true;
}

}  // namespace

void saveScriptState() {
  if (lua_state == nullptr) return;  // a failure outside the scripts' lifetime
  if (!callStateSaver()) ENGINE_FAIL("0", "%s", scriptError());
}

// The scripts may fail while they load (a picture missing at the top of main.lua), before
// they define fuckshit, or inside it: the save is then left out, and said so.
void saveScriptStateBeforeFailure() {
  if (lua_state == nullptr) return;
  if (is_loading) {
    LOG("No game state saved: the scripts had not finished loading");
    return;
  }
  if (is_saving) {
    LOG("No game state saved: the failure came while the state was being saved");
    return;
  }
  lua_getglobal(lua_state, "fuckshit");
  bool is_defined = !lua_isnil(lua_state, -1);
  lua_pop(lua_state, 1);
  if (!is_defined) {
    LOG("No game state saved: fuckshit is not defined");
  } else if (!callStateSaver()) {
    LOG("No game state saved: %s", scriptError());
    lua_pop(lua_state, 1);
  }
}

const std::string& savedState() { return saved_state; }

bool scriptsAreClosing() { return is_closing; }

namespace {

// The library makes no OpenGL objects while the scripts have a list or Begin open.
void holdGlObjectsWhileOpen(bool is_open) {
  if (is_open)
    HoldGlObjects();
  else
    ReleaseGlObjects();
}

}  // namespace

void initLua() {
  lua_state = luaL_newstate();
  luaL_openlibs(lua_state);
  registerGlTable(lua_state);
  watchScriptGlCalls(holdGlObjectsWhileOpen);
  clearGlErrors();  // at a reload, the old scripts' errors are not the new ones'
  replaceLibraryFunctions(lua_state);
  luabind::open(lua_state);
  registerLuaInterface(lua_state);

  is_loading = true;
  runScriptRaw("wrap.lua");
  runScriptWrapped("util.lua");
  runScriptWrapped("ui.lua");
  runScriptWrapped(editor ? "editor.lua" : "main.lua");
  is_loading = false;

  if (!saved_state.empty()) {
    beginScriptCall("de_fuckshit");
    lua_pushlstring(lua_state, saved_state.data(), saved_state.size());
    if (!finishScriptCall(1, 0)) ENGINE_FAIL("0", "%s", scriptError());
  }
}

namespace {

// The rest of the collector's cycle; a whole one when it was at rest.
int finishCollectorCycle(lua_State* L) {
  while (lua_gc(L, LUA_GCSTEP, 0) == 0) {
  }
  return 0;
}

// lua_close moves every userdata with a finaliser from the list of all objects onto a
// circular list of its own. A sweep left half done can point into one of them, and a
// finaliser that then steps the collector (collectgarbage, or memory it takes) sweeps
// round that circle for ever. At a cycle's end no sweep is pending, and every later
// one starts at the list's head. Each error is a finaliser's, which Lua took off its
// list before calling it, so each retry goes further; memory running out ends them.
void bringCollectorToRest(lua_State* L) {
  int status;
  do {
    status = lua_cpcall(L, finishCollectorCycle, nullptr);
    if (status != 0) lua_pop(L, 1);
  } while (status != 0 && status != LUA_ERRMEM);
}

}  // namespace

void closeLua() {
  is_closing = true;
  LOG("lua closing");
  bringCollectorToRest(lua_state);
  lua_close(lua_state);
  endScriptGlCalls();
  LOG("lua closed");
  lua_state = nullptr;
  deleteRenderLayers();
  is_closing = false;
}
