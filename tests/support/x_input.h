// The X server driven from outside, as a user and a window manager would: keys, the
// pointer and buttons through XTEST, the input focus, the close request, top-level
// windows by title. Everything is flushed at once. Tests that send input want an X
// server of their own (support/x_server.h).
//
// This header includes no X11, whose Font and Window would clash with the library's:
// keys are keysyms (the XK_ macros of <X11/keysym.h>), windows are X ids. A test that
// speaks X itself includes <X11/Xlib.h> last, and TestDisplay() is its Display*.
#ifndef TESTS_SUPPORT_X_INPUT_H
#define TESTS_SUPPORT_X_INPUT_H

#include <functional>
#include <string>

#include "support/patience.h"

struct _XDisplay;

// The test process's own connection to the X server of DISPLAY, opened on first use;
// null when there is no server.
_XDisplay* TestDisplay();

// Input goes over the connection given, TestDisplay() unless said otherwise: another
// client (support/second_client.h) passes its own.
//
// Keys by keysym, on the first keycode that has it (XKeysymToKeycode).
// The keysym of an X key name ("a", "F12", "BackSpace"); std::invalid_argument for a
// name X does not know.
unsigned long KeySymNamed(const std::string& name);
void PressKey(unsigned long keysym, _XDisplay* d = TestDisplay());
void ReleaseKey(unsigned long keysym, _XDisplay* d = TestDisplay());
void TapKey(unsigned long keysym, _XDisplay* d = TestDisplay());  // a press and a release
// The keys that type printable ASCII ('\n' as Enter, '\t' as Tab) on the main keyboard,
// shifted where the character needs it.
void SendText(const std::string& text, _XDisplay* d = TestDisplay());
void PressButton(int button, _XDisplay* d = TestDisplay());
void ReleaseButton(int button, _XDisplay* d = TestDisplay());
// Warps the pointer to screen coordinates: no device moves, so no mouse-motion keys.
void MovePointer(int x, int y, _XDisplay* d = TestDisplay());
// Moves the pointer as the device would: the mouse-motion keys go down.
void MovePointerBy(int dx, int dy, _XDisplay* d = TestDisplay());

// Runs the requests with X's errors ignored, on the connection given: a window that another
// client destroys meanwhile answers with an error, which must not end the test.
void IgnoringXErrors(const std::function<void()>& requests, _XDisplay* d = TestDisplay());

// Gives the input focus to the window, as a window manager would; 0 takes it from
// every window.
void SetInputFocus(unsigned long window);
// Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
void SendCloseRequest(unsigned long window, _XDisplay* d = TestDisplay());

// A top-level window of that title, mapped or not; 0 when there is none.
unsigned long FindTopLevelWindow(const std::string& title);
// Waits up to timeout_ms for a viewable top-level window of that title; 0 when none came.
unsigned long WaitForViewableWindow(const std::string& title, int timeout_ms = kPatienceMs);

#endif  // TESTS_SUPPORT_X_INPUT_H
