// The X server driven from outside, as a user and a window manager would: keys, the
// pointer and buttons through XTEST, the close request, top-level windows by title.
// Everything goes through TestDisplay() and is flushed at once. Tests that send input
// want an X server of their own (support/x_server.h).
#ifndef TESTS_SUPPORT_X_INPUT_H
#define TESTS_SUPPORT_X_INPUT_H

#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xlib.h>

#include <string>

// The test process's own connection to the X server of DISPLAY, opened on first use;
// null when there is no server.
Display *TestDisplay();

// Keys by keysym, on the first keycode that has it (XKeysymToKeycode); TypeText in
// support/window.h finds the main keyboard's key for a character.
// The keysym of an X key name ("a", "F12", "BackSpace"); std::invalid_argument for a
// name X does not know.
KeySym KeySymNamed(const std::string &name);
void PressKey(KeySym key);
void ReleaseKey(KeySym key);
void TapKey(KeySym key);  // a press and a release
void PressButton(int button);
void ReleaseButton(int button);
// Warps the pointer to screen coordinates: no device moves, so no mouse-motion keys.
void MovePointer(int x, int y);

// Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
void SendCloseRequest(Window window);

// A top-level window of that title, mapped or not; 0 when there is none.
Window FindTopLevelWindow(const std::string &title);
// Waits up to timeout_ms for a viewable top-level window of that title; 0 when none came.
Window WaitForViewableWindow(const std::string &title, int timeout_ms = 5000);

#endif  // TESTS_SUPPORT_X_INPUT_H
