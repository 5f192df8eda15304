#include "support/x_input.h"

#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace {

// TestDisplay(), which input cannot do without.
Display *Connection() {
  if (TestDisplay() == nullptr) throw std::runtime_error("no X server on DISPLAY");
  return TestDisplay();
}

void Key(KeySym key, bool is_press) {
  Display *d = Connection();
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), is_press, CurrentTime);
  XFlush(d);
}

void Button(int button, bool is_press) {
  XTestFakeButtonEvent(Connection(), unsigned(button), is_press, CurrentTime);
  XFlush(Connection());
}

// The first top-level window that has the title and passes the test.
Window FindTopLevel(const std::string &title, const std::function<bool(Window)> &test) {
  Display *d = Connection();
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) {
    char *name = nullptr;
    if (XFetchName(d, children[i], &name) && name && title == name && test(children[i]))
      found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

Display *TestDisplay() {
  static Display *display = XOpenDisplay(nullptr);
  return display;
}

KeySym KeySymNamed(const std::string &name) {
  KeySym key = XStringToKeysym(name.c_str());
  if (key == NoSymbol) throw std::invalid_argument("no key named " + name);
  return key;
}

void PressKey(KeySym key) { Key(key, true); }
void ReleaseKey(KeySym key) { Key(key, false); }

void TapKey(KeySym key) {
  Key(key, true);
  Key(key, false);
}

void PressButton(int button) { Button(button, true); }
void ReleaseButton(int button) { Button(button, false); }

void MovePointer(int x, int y) {
  Display *d = Connection();
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XFlush(d);
}

void SendCloseRequest(Window window) {
  Display *d = Connection();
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

Window FindTopLevelWindow(const std::string &title) {
  return FindTopLevel(title, [](Window) { return true; });
}

Window WaitForViewableWindow(const std::string &title, int timeout_ms) {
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
