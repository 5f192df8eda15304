// What the Os*.cpp files share about the X server: the main thread's connection and a
// way to catch protocol errors instead of dying on them.
#ifndef KEST_OS_X11_H
#define KEST_OS_X11_H

#include <X11/Xlib.h>

// XInitThreads, once, before the process's first X connection.
void OsInitXThreads();

// The main thread's X connection, opened (after XInitThreads) on first use; null when
// no X server can be reached.
Display* OsGetDisplay();

// Installs the process-wide X error handler, which records the error instead of
// exiting. Every connection of the process shares it.
void OsInstallXErrorHandler();

// Errors between the two calls are caught: EndXErrorTrap syncs and says whether the
// requests in between all succeeded.
void OsBeginXErrorTrap(Display* display);
bool OsEndXErrorTrap(Display* display);

// Sanitizer builds: keeps the loaded DRI driver from being unloaded when the X
// connection closes (OsGlDriver.cpp). Does nothing in other builds.
void OsKeepGlDriverLoaded();

#endif  // KEST_OS_X11_H
