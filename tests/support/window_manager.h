// A real window manager on the test process's X server (openbox or icewm, as Debian
// has them), for what a desktop does to the game's window: its frame and title bar,
// the focus it gives and takes, its menus and switcher, full screen, and its end.
//
// Under a window manager a client's window is a child of the manager's frame, not of
// the root: FindTopLevelWindow and WaitForViewableWindow (support/x_input.h) find it
// inside the frame too. Like support/x_input.h, this header includes no X11.
#ifndef TESTS_SUPPORT_WINDOW_MANAGER_H
#define TESTS_SUPPORT_WINDOW_MANAGER_H

#include <string>

#include "support/files.h"
#include "support/patience.h"
#include "support/process.h"

enum class WindowManagerKind { kOpenbox, kIcewm };

// "openbox", "icewm": also the program's name.
const char* NameOf(WindowManagerKind kind);

class WindowManager {
 public:
  explicit WindowManager(WindowManagerKind kind) : kind_(kind) {}
  ~WindowManager() { Kill(); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Starts it on the X server of DISPLAY, with a configuration of its own (none of the
  // machine user's), and waits until it manages the screen: it has named itself on the
  // root (_NET_SUPPORTING_WM_CHECK). False, with a line on standard error, when it does
  // not within timeout_ms.
  bool Start(int timeout_ms = kPatienceMs);
  // Waits until it has handled what was sent to the server before: a click it holds back
  // (a click on a window raises it) is let go only when it has. True at once when it is
  // not running; false after timeout_ms.
  bool RoundTrip(int timeout_ms = kPatienceMs);
  // Ends it at once, as a crash would, and waits until the server has let it go: its
  // clients are back on the root, where the focus is X's own.
  void Kill();
  WindowManagerKind Kind() const { return kind_; }

 private:
  WindowManagerKind kind_;
  TempDir home_;
  Process process_;
  unsigned long check_window_ = 0;
};

// The frame the window manager put around the client window: the client's ancestor
// that is a child of the root; the window itself when it is not managed.
unsigned long FrameOf(unsigned long window);
// Waits until a window manager manages the window (it has WM_STATE and is inside a
// frame); false after timeout_ms.
bool WaitForManaged(unsigned long window, int timeout_ms = kPatienceMs);

#endif  // TESTS_SUPPORT_WINDOW_MANAGER_H
