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
// Like support/x_input.h, this header includes no X11.
#ifndef TESTS_SUPPORT_WINDOW_H
#define TESTS_SUPPORT_WINDOW_H

#include <functional>
#include <string>

#include "Kest/KestWindow.h"
#include "support/frames.h"
#include "support/x_input.h"
#include "support/x_server.h"

class KeyEvent;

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
unsigned long XWindowOf(KestWindow* window);
// Window coordinates of window() to the screen's, for input sent to the screen.
void WindowToScreen(int* x, int* y);
// A ProbeFrame added to the window at kProbeDepth; the window owns it.
ProbeFrame* AddProbeFrame();

// Runs the System's frames: each thinks, lays out, draws and swaps.
void ThinkFrames(int count);
// Runs frames as ThinkAfterInput does until the predicate holds or 200 frames have
// passed; whether it held.
bool ThinkUntil(const std::function<bool()>& predicate);

// Input that runs frames. Each frame waits for its cause, however loaded the machine:
// a round trip, so that the X server has taken every request sent so far, then two
// polls of the polling thread begun after it, so that the raw events are in the
// thread's list and the frame's time is a 10 ms step past them. So the frame sees all
// the input sent before it, and its 10 ms steps come after it. How many steps a frame
// holds is up to the clock: what a test asserts must hold for any number.
// Waits as above and runs a frame; count times.
void ThinkAfterInput(int count = 1);
// Runs frames as ThinkAfterInput does until the input has stepped through ms of its
// simulated time, counted in ticks: for what the input's own timing sets (the
// double-press window, a release delay, repeats).
void ThinkForInputTime(int ms);
// Taps the key, then ThinkAfterInput().
void TypeKey(unsigned long keysym);
// Types printable ASCII ('\n' as Enter, '\t' as Tab), shifted where the character
// needs it; one frame per character.
void TypeText(const std::string& text);
// Warps the pointer to window coordinates and runs no frame: the position travels with
// the next frame's events.
void MovePointerTo(int x, int y);
// Warps the pointer there, then runs frames until the input model has the position
// (none when it has it already); a failed EXPECT when it never comes.
void MovePointerToAndWait(int x, int y);
// MovePointerToAndWait, then presses and releases the button and runs a frame.
void ClickAt(int x, int y, int button = 1);
// MovePointerToAndWait, then two clicks sent at once, a double press; then Settle().
void DoubleClickAt(int x, int y);

// Runs frames until everything sent to the X server so far has reached the window: a
// key that no widget minds goes last, and its release is awaited.
void Settle();
// The key that Settle() sends last, which no widget minds, and whether the event is
// its release.
extern const unsigned long kMarkerKeySym;
bool IsMarkerKeyRelease(const KeyEvent& event);

// Plays a script of keys, words separated by blanks: a key by its X name ("Left",
// "BackSpace", "KP_4"), held with Control or Shift when "C-" or "S-" come first; "+Name"
// presses a key and holds it, "-Name" releases it; 'text' types the text (blanks
// included) at once. A frame runs after each word, but none while a key is held: what
// comes from "+Name" to "-Name" comes in one frame, too short for the key to repeat
// however long frames take. The script ends with Settle().
void PlayKeys(const std::string& script);

#endif  // TESTS_SUPPORT_WINDOW_H
