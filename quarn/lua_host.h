// The engine's one Lua state: start, script loading, calls into the scripts, reload.
#ifndef QUARN_LUA_HOST_H
#define QUARN_LUA_HOST_H

#include <string>

// The core is compiled as C++: its headers are included as they are, never as extern "C".
#include "lua.h"

extern lua_State *lua_state;

void initLua();
void closeLua();
void runScriptRaw(const std::string &name);
void runScriptWrapped(const std::string &name);
void saveScriptState();
const std::string &savedState();

// Every call into the scripts goes through their generic_wrap under lua_pcall:
// beginScriptCall pushes the wrapper and the function, the caller pushes the
// arguments, finishScriptCall runs it. On a script error finishScriptCall returns
// false and leaves the error value on top of the stack.
void beginScriptCall(const char *function);
bool finishScriptCall(int num_args, int num_results);

// The text of the error value on top of the stack, never null.
const char *scriptError();

// Logs "Error at file:line - 0" and the Lua error on top of the stack, then crashes.
[[noreturn]] void scriptFatal(const char *file, int line);

#endif  // QUARN_LUA_HOST_H
