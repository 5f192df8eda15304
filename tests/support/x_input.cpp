#include "support/x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// The connection given, which input cannot do without.
Display* Connection(Display* d) {
  if (d == nullptr) throw std::runtime_error("no X server on DISPLAY");
  return d;
}

void Key(Display* d, KeySym key, bool is_press) {
  XTestFakeKeyEvent(Connection(d), XKeysymToKeycode(d, key), is_press, CurrentTime);
  XFlush(d);
}

void Button(Display* d, int button, bool is_press) {
  XTestFakeButtonEvent(Connection(d), unsigned(button), is_press, CurrentTime);
  XFlush(d);
}

KeySym KeySymOf(char c) {
  if (c == '\n') return XK_Return;
  if (c == '\t') return XK_Tab;
  if (c < ' ' || c > '~') throw std::invalid_argument("only printable ASCII is typed");
  return KeySym(c);  // the keysyms of printable ASCII are its codes
}

// The key that types the keysym on the main keyboard, and whether with Shift: the
// lowest keycode that has it on its first two levels (XKeysymToKeycode would take a
// keypad key for '(').
KeyCode MainKeyFor(Display* d, KeySym key, bool* is_shifted) {
  int min_code, max_code;
  XDisplayKeycodes(d, &min_code, &max_code);
  for (int code = min_code; code <= max_code; code++)
    for (int level = 0; level < 2; level++)
      if (XkbKeycodeToKeysym(d, KeyCode(code), 0, level) == key) {
        *is_shifted = level == 1;
        return KeyCode(code);
      }
  throw std::invalid_argument("no key types " + std::string(XKeysymToString(key)));
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The root's children first, then theirs, a level at a time, three levels down.
Window FindByTitle(Display* d, const std::string& title, const std::function<bool(Window)>& test) {
  std::vector<Window> level = {DefaultRootWindow(d)};
  for (int depth = 0; depth < 3 && !level.empty(); depth++) {
    std::vector<Window> next;
    for (Window window : level) {
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(d, window, &root, &parent, &children, &count)) continue;
      next.insert(next.end(), children, children + count);
      if (children) XFree(children);
    }
    for (Window window : next) {
      char* name = nullptr;
      bool found = XFetchName(d, window, &name) && name && title == name && test(window);
      if (name) XFree(name);
      if (found) return window;
    }
    level.swap(next);
  }
  return 0;
}

// The first top-level window that has the title and passes the test. Under a window
// manager the client's window is inside the manager's frame, so frames are looked
// into. A window that goes while it is looked at is passed over.
Window FindTopLevel(const std::string& title, const std::function<bool(Window)>& test) {
  Display* d = Connection(TestDisplay());
  Window found = 0;
  IgnoringXErrors([&] { found = FindByTitle(d, title, test); }, d);
  return found;
}

}  // namespace

Display* TestDisplay() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

unsigned long KeySymNamed(const std::string& name) {
  KeySym key = XStringToKeysym(name.c_str());
  if (key == NoSymbol) throw std::invalid_argument("no key named " + name);
  return key;
}

void PressKey(unsigned long key, Display* d) { Key(d, key, true); }
void ReleaseKey(unsigned long key, Display* d) { Key(d, key, false); }

void TapKey(unsigned long key, Display* d) {
  Key(d, key, true);
  Key(d, key, false);
}

void SendText(const std::string& text, Display* d) {
  for (char c : text) {
    bool is_shifted = false;
    KeyCode code = MainKeyFor(Connection(d), KeySymOf(c), &is_shifted);
    if (is_shifted) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (is_shifted) XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), False, CurrentTime);
  }
  XFlush(d);
}

void PressButton(int button, Display* d) { Button(d, button, true); }
void ReleaseButton(int button, Display* d) { Button(d, button, false); }

void MovePointer(int x, int y, Display* d) {
  Connection(d);
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XFlush(d);
}

void MovePointerBy(int dx, int dy, Display* d) {
  XTestFakeRelativeMotionEvent(Connection(d), dx, dy, CurrentTime);
  XFlush(d);
}

void IgnoringXErrors(const std::function<void()>& requests, Display* d) {
  XSync(Connection(d), False);
  auto previous = XSetErrorHandler(IgnoreError);
  requests();
  XSync(d, False);
  XSetErrorHandler(previous);
}

void SetInputFocus(unsigned long window) {
  Display* d = Connection(TestDisplay());
  XSetInputFocus(d, window ? window : None, window ? RevertToParent : RevertToNone, CurrentTime);
  XFlush(d);
}

void SendCloseRequest(unsigned long window, Display* d) {
  Connection(d);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
}

unsigned long FindTopLevelWindow(const std::string& title) {
  return FindTopLevel(title, [](Window) { return true; });
}

unsigned long WaitForViewableWindow(const std::string& title, int timeout_ms) {
  auto is_viewable = [](Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(TestDisplay(), window, &attributes) &&
           attributes.map_state == IsViewable;
  };
  for (int waited = 0;; waited += 10) {
    if (Window window = FindTopLevel(title, is_viewable)) return window;
    if (waited >= timeout_ms) return 0;
    usleep(10000);
  }
}
