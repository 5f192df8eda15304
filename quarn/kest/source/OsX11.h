// What the Os*.cpp files share about the X server: the main thread's connection and a
// way to catch protocol errors instead of dying on them.
#ifndef KEST_OS_X11_H
#define KEST_OS_X11_H

#include <X11/Xlib.h>

#include <atomic>

// XInitThreads, once, before the process's first X connection.
void OsInitXThreads();

// The main thread's X connection, opened (after XInitThreads) on first use; null when
// no X server can be reached.
Display* OsGetDisplay();

// Installs the process-wide X error handlers: protocol errors are recorded instead of
// ending the process, and a broken connection is the loss of the display (below).
// Every connection of the process shares them.
void OsInstallXErrorHandler();

// The loss of the display (OsDisplayLost.cpp): Xlib's handler of a broken connection,
// which never returns. The first thread to call it hands the loss to the program's
// handler (System.h), any other waits for ever.
[[noreturn]] int OsOnXIOError(Display* display);
// Whether a connection of the process broke: from then on nothing is sent to the server.
bool OsIsDisplayLost();
// The polling thread's: with no program handler it leaves the loss to the program's
// own thread, where the library's fatal path may run the exit handlers. The flag is
// raised once the thread waits inside the loss.
void OsLeaveDisplayLossToTheProgram(std::atomic<bool>* is_waiting);
// The program's thread, once a frame: takes a loss that another thread found.
void OsTakeDisplayLoss(Display* display);
// The connection that Os::LostDisplayName looks at; null before that one closes.
void OsWatchForLoss(Display* display);

// Errors between the two calls are caught: EndXErrorTrap syncs and says whether the
// requests in between all succeeded.
void OsBeginXErrorTrap(Display* display);
bool OsEndXErrorTrap(Display* display);

// Sanitizer builds: keeps the loaded DRI driver from being unloaded when the X
// connection closes (OsGlDriver.cpp). Does nothing in other builds.
void OsKeepGlDriverLoaded();

#endif  // KEST_OS_X11_H
