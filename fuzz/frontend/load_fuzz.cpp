// Any bytes given to the loader as source either compile or fail with a
// syntax error (or run out of memory); nothing crashes. What compiles is
// dumped and loaded back, which runs the bytecode verifier over our code.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "lauxlib.h"
#include "lua.h"

namespace {

// An allocator with a budget, so a hungry chunk fails as LUA_ERRMEM.
struct Budget {
  size_t used = 0;
  size_t limit = 64u << 20;
};

void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
  Budget* b = static_cast<Budget*>(ud);
  if (nsize == 0) {
    free(ptr);
    b->used -= osize;
    return nullptr;
  }
  if (nsize > osize && b->used + (nsize - osize) > b->limit) return nullptr;
  void* p = realloc(ptr, nsize);
  if (p) b->used = b->used - osize + nsize;
  return p;
}

int AppendToString(lua_State*, const void* p, size_t size, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 0;
}

// Loads whose tables outgrow their index limits report a run-time error.
bool IsLimitMessage(const char* msg) {
  return msg &&
         (strcmp(msg, "constant table overflow") == 0 ||
          strcmp(msg, "too many local variables") == 0 || strcmp(msg, "code size overflow") == 0);
}

void Fail(const char* what, const char* msg) {
  fprintf(stderr, "%s: %s\n", what, msg ? msg : "(no message)");
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Precompiled chunks do not pass through the lexer and parser.
  if (size > 0 && data[0] == LUA_SIGNATURE[0]) return 0;
  Budget budget;
  lua_State* L = lua_newstate(Allocate, &budget);
  if (!L) return 0;
  int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz");
  const char* msg = status ? lua_tostring(L, -1) : nullptr;
  if (status == LUA_ERRSYNTAX) {
    if (!msg || strncmp(msg, "fuzz:", 5) != 0) Fail("syntax error without position", msg);
  } else if (status == LUA_ERRRUN) {
    if (!IsLimitMessage(msg)) Fail("unexpected run-time error", msg);
  } else if (status != 0 && status != LUA_ERRMEM) {
    Fail("unexpected load status", msg);
  } else if (status == 0) {
    std::string dumped;
    lua_dump(L, AppendToString, &dumped);
    int again = luaL_loadbuffer(L, dumped.data(), dumped.size(), "=fuzz");
    if (again != 0 && again != LUA_ERRMEM)
      Fail("compiled code does not load back", lua_tostring(L, -1));
  }
  lua_close(L);
  return 0;
}
