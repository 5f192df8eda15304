// The gl table: OpenGL 1.1 for the scripts.
#ifndef QUARN_GLBINDING_H
#define QUARN_GLBINDING_H

#include <string>

#include "lua.h"

// Creates (or reuses) the global table `gl` and stores its 138 functions in it. Leaves the
// stack as it was; returns 0.
int registerGlTable(lua_State* L);

// Ends the Begin and the display list that the scripts left open, as gl.End and gl.EndList
// would. Call when a call into the scripts returns, and once Lua has closed (a finaliser that
// ran there may have left either): the engine's own drawing and uploads must not land in them.
void endScriptGlCalls();

// True when the scripts have a Begin or a display list open, with the calls that opened it,
// as "gl.NewList(7)", "gl.Begin('QUADS')" or both joined by " and ", and those that end it,
// as "gl.EndList", "gl.End" or "gl.End and gl.EndList" (either may be null).
bool openScriptGlCalls(std::string* opened, std::string* ending);

// changed(true) when the scripts open a Begin or a display list while neither is open,
// changed(false) when they have ended the last of them (null: no one is told). While either is
// open, OpenGL objects the engine makes would land in the list or be refused in the Begin.
void watchScriptGlCalls(void (*changed)(bool is_open));

// OpenGL's error flags and the binding's own, cleared: new scripts start without the errors of
// those before them.
void clearGlErrors();

#endif
