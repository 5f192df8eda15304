// The X server driven from outside, as a user and a window manager would: keys, the
// pointer and buttons through XTEST, the close request, top-level windows by title.
// Everything is flushed at once. Tests that send input
// want an X server of their own (support/x_server.h).
#ifndef TESTS_SUPPORT_X_INPUT_H
#define TESTS_SUPPORT_X_INPUT_H

#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xlib.h>

#include <string>

// The test process's own connection to the X server of DISPLAY, opened on first use;
// null when there is no server.
Display* TestDisplay();

// Input goes over the connection given, TestDisplay() unless said otherwise: another
// client (support/second_client.h) passes its own.
//
// Keys by keysym, on the first keycode that has it (XKeysymToKeycode).
// The keysym of an X key name ("a", "F12", "BackSpace"); std::invalid_argument for a
// name X does not know.
KeySym KeySymNamed(const std::string& name);
void PressKey(KeySym key, Display* d = TestDisplay());
void ReleaseKey(KeySym key, Display* d = TestDisplay());
void TapKey(KeySym key, Display* d = TestDisplay());  // a press and a release
// The keys that type printable ASCII ('\n' as Enter, '\t' as Tab) on the main keyboard,
// shifted where the character needs it.
void SendText(const std::string& text, Display* d = TestDisplay());
void PressButton(int button, Display* d = TestDisplay());
void ReleaseButton(int button, Display* d = TestDisplay());
// Warps the pointer to screen coordinates: no device moves, so no mouse-motion keys.
void MovePointer(int x, int y, Display* d = TestDisplay());

// Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
void SendCloseRequest(Window window, Display* d = TestDisplay());

// A top-level window of that title, mapped or not; 0 when there is none.
Window FindTopLevelWindow(const std::string& title);
// Waits up to timeout_ms for a viewable top-level window of that title; 0 when none came.
Window WaitForViewableWindow(const std::string& title, int timeout_ms = 5000);

#endif  // TESTS_SUPPORT_X_INPUT_H
