// Running out of memory in a call from the scripts reaches them as Lua's own "not
// enough memory", wherever it happened: in Lua, in the binding, or in a constructor or
// function of ours that the binding called. The call's protected caller sees it as it
// sees every script error.
#ifndef QUARN_SCRIPT_MEMORY_H
#define QUARN_SCRIPT_MEMORY_H

#include <new>

#include "lua.h"

// Watches the state's allocations, and has the binding report std::bad_alloc, and
// Lua's own memory error inside a bound function, with Lua's message.
void watchScriptMemory(lua_State* L);

// Raises Lua's memory error; never returns.
int raiseOutOfMemory(lua_State* L);

// A plain C function for Lua whose std::bad_alloc becomes Lua's memory error: escaping
// as a C++ exception, it would leave the protected call a meaningless error value.
template <lua_CFunction function>
int memoryChecked(lua_State* L) {
  try {
    return function(L);
  } catch (const std::bad_alloc&) {
    return raiseOutOfMemory(L);
  }
}

#endif  // QUARN_SCRIPT_MEMORY_H
