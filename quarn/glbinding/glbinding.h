// The gl table: OpenGL 1.1 for the scripts.
#ifndef QUARN_GLBINDING_H
#define QUARN_GLBINDING_H

#include "lua.h"

// Creates (or reuses) the global table `gl` and stores its 138 functions in it. Leaves the
// stack as it was; returns 0.
int registerGlTable(lua_State* L);

// Ends the Begin and the display list that the scripts left open, as gl.End and gl.EndList
// would. Call once Lua has closed: a finaliser that ran there may have left either, and the
// engine's own drawing and uploads must not land in them.
void endScriptGlCalls();

#endif
