// The engine's one Lua state: start, script loading, calls into the scripts, reload.
#ifndef QUARN_LUA_HOST_H
#define QUARN_LUA_HOST_H

#include <string>

// The core is compiled as C++: its headers are included as they are, never as extern "C".
#include "lua.h"

extern lua_State* lua_state;

void initLua();
void closeLua();
// From "lua closing" to "lua closed": Lua's close runs the finalisers of the scripts'
// objects, and with them script code, which the binding refuses then (lua_interface.h).
bool scriptsAreClosing();
void runScriptRaw(const std::string& name);
void runScriptWrapped(const std::string& name);
void saveScriptState();  // a failure of the scripts' fuckshit is fatal here
// On the way to a failure: the state is saved when the scripts can give it. A save that
// cannot be made is logged, and the failure that asked for it stays the one reported.
void saveScriptStateBeforeFailure();
const std::string& savedState();

// Every call into the scripts goes through their generic_wrap under lua_pcall:
// beginScriptCall pushes the wrapper and the function, the caller pushes the
// arguments, finishScriptCall runs it. On a script error finishScriptCall returns
// false and leaves the error value on top of the stack.
void beginScriptCall(const char* function);
bool finishScriptCall(int num_args, int num_results);

// Runs the call that beginScriptCall began, for no results. A script error is fatal:
// first_line (when given) and the error are logged, the scripts save their state if they
// can, then the check "0" fails at the caller's place.
#define FINISH_SCRIPT_CALL_OR_CRASH(num_args, first_line) \
  finishScriptCallOrCrash(__FILE__, __LINE__, num_args, first_line)
void finishScriptCallOrCrash(const char* file, int line, int num_args, const char* first_line);

// The text of the error value on top of the stack, never null.
const char* scriptError();

#endif  // QUARN_LUA_HOST_H
