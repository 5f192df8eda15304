// What the scripts see when memory runs out inside a call they made.
#include "script_memory.h"

#include <luabind/exception_handler.hpp>

namespace {

lua_Alloc lua_allocate = nullptr;    // the state's own allocator
bool has_allocation_failed = false;  // whether the latest allocation of Lua's failed

void* watchedAllocate(void* data, void* block, size_t old_size, size_t new_size) {
  void* result = lua_allocate(data, block, old_size, new_size);
  has_allocation_failed = result == nullptr && new_size > 0;
  return result;
}

// The binding turns what its functions throw into a Lua error with the value that
// these push.
void onBadAlloc(lua_State* L, const std::bad_alloc&) { lua_pushliteral(L, "not enough memory"); }

// Lua's own error, thrown through a bound function: a runtime error has its value on
// the stack already; running out of memory pushes none.
void onLuaError(lua_State* L, void* const&) {
  if (has_allocation_failed) lua_pushliteral(L, "not enough memory");
}

// The binding's handlers are the process's, kept across every state.
void registerBindingHandlers() {
  static bool is_registered = false;
  if (is_registered) return;
  is_registered = true;
  luabind::register_exception_handler<std::bad_alloc>(&onBadAlloc);
  luabind::register_exception_handler<void*>(&onLuaError);
}

}  // namespace

void watchScriptMemory(lua_State* L) {
  registerBindingHandlers();
  void* data = nullptr;
  lua_Alloc allocate = lua_getallocf(L, &data);
  if (allocate == watchedAllocate) return;
  lua_allocate = allocate;
  lua_setallocf(L, watchedAllocate, data);
}

// Lua keeps this text in every state from its start: pushing it needs no memory.
int raiseOutOfMemory(lua_State* L) {
  lua_pushliteral(L, "not enough memory");
  return lua_error(L);
}
