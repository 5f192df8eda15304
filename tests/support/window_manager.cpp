#include "support/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "support/x_input.h"

namespace {

// The window a property of type WINDOW names on the window; 0 when it has none.
Window WindowProperty(Display* d, Window window, const char* name) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    found = Window(reinterpret_cast<unsigned long*>(data)[0]);
  if (data) XFree(data);
  return found;
}

bool HasProperty(Display* d, Window window, const char* name) {
  int count = 0;
  Atom wanted = XInternAtom(d, name, False);
  Atom* atoms = XListProperties(d, window, &count);
  bool found = false;
  for (int i = 0; i < count; i++) found = found || atoms[i] == wanted;
  if (atoms) XFree(atoms);
  return found;
}

bool Exists(Display* d, Window window) {
  bool exists = false;
  XWindowAttributes attributes;
  IgnoringXErrors([&] { exists = XGetWindowAttributes(d, window, &attributes) != 0; }, d);
  return exists;
}

// The check window the manager names on the root once it manages the screen: it names
// itself there too, which a stale property of a manager that died does not.
Window ManagerCheckWindow(Display* d) {
  Window root = DefaultRootWindow(d);
  Window check = WindowProperty(d, root, "_NET_SUPPORTING_WM_CHECK");
  if (!check || !Exists(d, check)) return 0;
  return WindowProperty(d, check, "_NET_SUPPORTING_WM_CHECK") == check ? check : 0;
}

// Whether the manager answers a request: it is asked for the frame of a window of ours
// that is never mapped, and answers by naming the frame's extents on it.
bool AnswersFrameRequest(Display* d, int timeout_ms) {
  Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = probe;
  event.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  event.xclient.format = 32;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureNotifyMask | SubstructureRedirectMask,
             &event);
  XSync(d, False);
  bool answered = false;
  for (int waited = 0; !answered && waited < timeout_ms; waited += 10) {
    answered = HasProperty(d, probe, "_NET_FRAME_EXTENTS");
    if (!answered) usleep(10000);
  }
  XDestroyWindow(d, probe);
  XSync(d, False);
  return answered;
}

// A manager names itself on the root before its start is over, and may then drop the
// requests that came meanwhile (openbox does: a window mapped then is never managed).
// It is ready once it answers; a request it dropped is asked again.
bool AwaitsRequests(Display* d, int timeout_ms) {
  const int kAskAgainMs = 250;
  for (int waited = 0; waited < timeout_ms; waited += kAskAgainMs)
    if (AnswersFrameRequest(d, kAskAgainMs)) return true;
  return false;
}

}  // namespace

const char* NameOf(WindowManagerKind kind) {
  return kind == WindowManagerKind::kOpenbox ? "openbox" : "icewm";
}

bool WindowManager::Start(int timeout_ms) {
  Display* d = TestDisplay();
  if (!d) {
    fprintf(stderr, "no window manager: no X server on DISPLAY\n");
    return false;
  }
  ProcessOptions options;
  // Each reads its configuration under HOME (and XDG_CONFIG_HOME): an empty one gives
  // the package's defaults, whatever the machine's user has.
  options.environment = {"HOME=" + home_.Path(), "XDG_CONFIG_HOME=" + home_.Path("config"),
                         "ICEWM_PRIVCFG=" + home_.Path("icewm")};
  options.output = home_.Path("log");
  options.errors = home_.Path("log");
  if (!process_.Start({NameOf(kind_)}, options)) {
    fprintf(stderr, "no window manager: %s cannot be started\n", NameOf(kind_));
    return false;
  }
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if ((check_window_ = ManagerCheckWindow(d)) != 0 && AwaitsRequests(d, timeout_ms)) return true;
    if (process_.HasEnded()) break;
    usleep(10000);
  }
  fprintf(stderr, "no window manager: %s did not take the screen within %d ms:\n%s\n",
          NameOf(kind_), timeout_ms, ReadFile(home_.Path("log")).c_str());
  return false;
}

bool WindowManager::RoundTrip(int timeout_ms) {
  if (process_.GetPid() <= 0 || process_.HasEnded()) return true;  // none holds anything
  Display* d = TestDisplay();
  return d && AnswersFrameRequest(d, timeout_ms);
}

void WindowManager::Kill() {
  if (process_.GetPid() <= 0 || process_.HasEnded()) return;
  kill(process_.GetPid(), SIGKILL);
  process_.Wait();
  // The server lets a client go after its connection closes: its windows go with it.
  Display* d = TestDisplay();
  for (int waited = 0; d && check_window_ && waited < kPatienceMs; waited += 10) {
    if (!Exists(d, check_window_)) break;
    usleep(10000);
  }
  check_window_ = 0;
}

unsigned long FrameOf(unsigned long window) {
  Display* d = TestDisplay();
  Window current = window;
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, current, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

bool WaitForManaged(unsigned long window, int timeout_ms) {
  Display* d = TestDisplay();
  for (int waited = 0;; waited += 10) {
    if (HasProperty(d, window, "WM_STATE") && FrameOf(window) != window) return true;
    if (waited >= timeout_ms) return false;
    usleep(10000);
  }
}
