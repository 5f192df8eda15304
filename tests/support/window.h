// The one System of the test process and its window, stepped frame by frame, with
// input that reaches it the way a user's does: through the X server and the polling
// thread. A GUI test goes like this:
//
//   OpenWindowForInput(640, 480);  // on a private X server: it types and clicks
//   window()->AddFrame(button, 0.5f, 0.5f, 0.5f, 0.5f, 0);
//   ProbeFrame *probe = AddProbeFrame();
//   ThinkAfterInput(3);            // laid out, drawn, and past the first frame
//   ClickAt(button->GetX() + 5, button->GetY() + 5);
//   TypeText("Hello");
//   EXPECT_EQ(probe->Pixel(10, 10), 0xFF0000u);
//
// Window coordinates have their origin at the client area's top-left corner, y down.
#ifndef TESTS_SUPPORT_WINDOW_H
#define TESTS_SUPPORT_WINDOW_H

#include "support/x_input.h"  // first: gtest before X11

#include <string>

#include "Kest/KestWindow.h"
#include "support/frames.h"
#include "support/x_server.h"

// System::Init once per process, on the X server of DISPLAY (a private one when
// DISPLAY is unset).
void StartTestSystem();
// Starts the System if need be and opens its window fresh, with an empty frame tree.
void OpenFreshWindow(int width, int height,
                     const KestWindowSettings& settings = KestWindowSettings());
// For tests that type and click: starts the private X server (a failed ASSERT when it
// cannot), then opens the window fresh on it, of that size and not resizable. The first
// frame after the window opens counts as a loss of focus: run a few before the input.
void OpenWindowForInput(int width, int height);
// The X window behind the window object; 0 when it has none.
Window XWindowOf(KestWindow* window);
// A ProbeFrame added to the window at kProbeDepth; the window owns it.
ProbeFrame* AddProbeFrame();

// Runs the System's frames: each thinks, lays out, draws and swaps.
void ThinkFrames(int count);
// Runs frames until the predicate holds or 200 frames have passed; whether it held.
template <class Predicate>
bool ThinkUntil(Predicate predicate);

// Input: each of these waits until the polling thread has read what was sent.
// Flushes TestDisplay(), waits two polls and runs a frame; count times.
void ThinkAfterInput(int count = 1);
// Taps the key, then ThinkAfterInput().
void TypeKey(KeySym key);
// Types printable ASCII ('\n' as Enter, '\t' as Tab), shifted where the character
// needs it; one frame per character.
void TypeText(const std::string& text);
// Warps the pointer to window coordinates.
void MovePointerTo(int x, int y);
// Moves the pointer there, runs a frame, then presses and releases the button and runs
// another: the cursor position travels with the polled events.
void ClickAt(int x, int y, int button = 1);

template <class Predicate>
bool ThinkUntil(Predicate predicate) {
  for (int i = 0; i < 200; i++) {
    if (predicate()) return true;
    ThinkFrames(1);
    XSync(TestDisplay(), False);
  }
  return predicate();
}

#endif  // TESTS_SUPPORT_WINDOW_H
