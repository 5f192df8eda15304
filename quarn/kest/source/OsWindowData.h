// The per-window record of the Os layer: private to the Os*.cpp files, which are the
// only ones that may see X11 and GLX.
#ifndef KEST_OS_WINDOW_DATA_H
#define KEST_OS_WINDOW_DATA_H

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "Kest/Thread.h"

class InputPollingThread;  // OsInput.cpp
struct OsJoystick;         // OsInput.cpp: one evdev joystick device

struct OsWindowData {
  // In OsInput.cpp, where the input half's types are whole.
  OsWindowData();
  ~OsWindowData();
  OsWindowData(const OsWindowData&) = delete;
  OsWindowData& operator=(const OsWindowData&) = delete;
  // The window: the main thread's X connection is process-wide (OsWindow.cpp). The
  // top-level window is the one a window manager manages; the canvas, its child, is the
  // client area, which the GL context draws in: of the picture's size, centred in the
  // window, which shows black around it.
  Window window = 0;
  Window canvas = 0;
  Colormap colormap = 0;
  GLXContext gl_context = nullptr;
  std::vector<unsigned long> icon;  // the _NET_WM_ICON property as set, empty for none

  // Input: owned and filled by the input half of the layer.
  std::vector<std::unique_ptr<OsJoystick>> joysticks;
  std::unique_ptr<InputPollingThread> polling_thread;
  Mutex mutex;  // guards the polling thread's event list and the joystick list

  // Full screen: the XRandR size index and rotation to go back to.
  bool is_full_screen = false;
  int saved_size_index = -1;
  unsigned short saved_rotation = 0;

  // What the window object reads. The client area is the canvas, in screen coordinates;
  // it is written under the mutex, for the polling thread.
  int client_x = 0, client_y = 0;
  int width = 0, height = 0;
  bool is_resizable = false;
  // The window holds the keyboard: the keys come to it. Written under the mutex, as
  // the polling thread passes input on only while it holds.
  bool is_in_focus = false;
  bool focus_changed = false;  // set on focus changes; cleared when read
  // What is_in_focus follows (OsFocus.cpp): where the input focus is, whether the
  // pointer is inside the window, and whether another client holds the keyboard.
  enum class Focus { kElsewhere, kHere, kFollowsPointer } focus = Focus::kElsewhere;
  bool is_pointer_inside = false;
  bool is_keyboard_grabbed = false;
  bool is_minimized = false;
  bool is_close_requested = false;  // a close request for a window the window object doesn't own

  // The top-level window's size as the server last reported it, and the size it was
  // opened at, which the size hints keep while it is not resizable.
  int window_width = 0, window_height = 0;
  int own_width = 0, own_height = 0;
  // A size is asked of the window once for each size the server reports: the window's
  // size it was last asked at (-1 after the size changed) and whether the answer is still
  // to come, with the serial of the request (an event made before it answers nothing).
  int asked_at_width = -1, asked_at_height = -1;
  bool is_size_asked = false;
  unsigned long asked_serial = 0;
  bool has_full_screen_state = false;  // _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN
};

// The window's focus and crossing events (OsFocus.cpp): they keep is_in_focus.
void OsOnFocusEvent(OsWindowData* data, const XFocusChangeEvent& event);
void OsOnCrossingEvent(OsWindowData* data, const XCrossingEvent& event);

// The polling thread's place in opening and closing a window (OsInput.cpp). Start runs
// once the window and its GL context exist; Stop stops and joins the thread and
// releases the joysticks, before anything else of the window goes; a thread waiting
// inside the loss of the display stays.
void StartInputPolling(OsWindowData* data);
void StopInputPolling(OsWindowData* data);

#endif  // KEST_OS_WINDOW_DATA_H
