// The Os layer's windows over X11 and GLX: the one X connection of the main thread, a
// double-buffered GLX window per OsWindowData, the event pump, full-screen modes and
// the refresh rate through XRandR, vertical sync, and the cursor.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Kest/Image.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"
#include "OsX11.h"

namespace {

Display* gDisplay = nullptr;
std::map<Window, OsWindowData*> gWindowDataMap;
std::atomic<int> gLastXError{0};

Atom gWmProtocols, gWmDeleteWindow, gNetWmName, gNetWmIcon, gNetWmPid, gNetWmState,
    gNetWmStateFullscreen, gUtf8String;

Cursor gInvisibleCursor = 0;
bool gIsCursorShown = true;
int gLastScreenSaverReset = -1000000;

const int kScreenSaverResetPeriod = 10000;  // ms; well below any screen saver timeout
const int kMapWaitLimit = 2000;             // ms to wait for a window manager to map us

int OnXError(Display*, XErrorEvent* event) {
  gLastXError = event->error_code;
  return 0;
}

void InternAtoms(Display* d) {
  gWmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
  gWmDeleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  gNetWmName = XInternAtom(d, "_NET_WM_NAME", False);
  gNetWmIcon = XInternAtom(d, "_NET_WM_ICON", False);
  gNetWmPid = XInternAtom(d, "_NET_WM_PID", False);
  gNetWmState = XInternAtom(d, "_NET_WM_STATE", False);
  gNetWmStateFullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  gUtf8String = XInternAtom(d, "UTF8_STRING", False);
}

OsWindowData* FindWindowData(Window window) {
  auto it = gWindowDataMap.find(window);
  return it == gWindowDataMap.end() ? nullptr : it->second;
}

bool HasRandr(Display* d) {
  int event_base, error_base;
  return XRRQueryExtension(d, &event_base, &error_base) != 0;
}

// ---- Full-screen modes ---------------------------------------------------------

// Switches the screen to the XRandR size width x height, remembering the size to go
// back to. Fails, changing nothing, when the server offers no such size.
bool EnterDisplayMode(OsWindowData* data, int width, int height) {
  Display* d = gDisplay;
  if (!HasRandr(d)) return false;
  Window root = DefaultRootWindow(d);
  XRRScreenConfiguration* config = XRRGetScreenInfo(d, root);
  if (!config) return false;
  int num_sizes = 0;
  XRRScreenSize* sizes = XRRConfigSizes(config, &num_sizes);
  int wanted = -1;
  for (int i = 0; i < num_sizes; i++)
    if (sizes[i].width == width && sizes[i].height == height) wanted = i;
  Rotation rotation;
  int current = XRRConfigCurrentConfiguration(config, &rotation);
  bool ok = wanted >= 0;
  if (ok && wanted != current) {
    OsBeginXErrorTrap(d);
    Status status = XRRSetScreenConfig(d, config, root, wanted, rotation, CurrentTime);
    ok = OsEndXErrorTrap(d) && status == Success;
  }
  XRRFreeScreenConfigInfo(config);
  if (ok && data->saved_size_index < 0) {
    data->saved_size_index = current;
    data->saved_rotation = rotation;
  }
  return ok;
}

void LeaveDisplayMode(OsWindowData* data) {
  Display* d = gDisplay;
  if (data->saved_size_index < 0 || !HasRandr(d)) return;
  Window root = DefaultRootWindow(d);
  XRRScreenConfiguration* config = XRRGetScreenInfo(d, root);
  if (!config) return;
  Rotation rotation;
  int current = XRRConfigCurrentConfiguration(config, &rotation);
  if (current != data->saved_size_index || rotation != data->saved_rotation) {
    OsBeginXErrorTrap(d);
    XRRSetScreenConfig(d, config, root, data->saved_size_index, data->saved_rotation, CurrentTime);
    OsEndXErrorTrap(d);
  }
  XRRFreeScreenConfigInfo(config);
  data->saved_size_index = -1;
}

// ---- Window properties ---------------------------------------------------------

std::string Latin1ToUtf8(const std::string& text) {
  std::string result;
  for (unsigned char c : text) {
    if (c < 0x80) {
      result += char(c);
    } else {
      result += char(0xC0 | (c >> 6));
      result += char(0x80 | (c & 0x3F));
    }
  }
  return result;
}

void SetSizeHints(OsWindowData* data, int x, int y, bool has_position) {
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PWinGravity;
  hints->win_gravity = StaticGravity;  // the position is the client area's, as asked
  if (has_position) {
    hints->flags |= USPosition | PPosition;
    hints->x = x;
    hints->y = y;
  }
  // A window held to its own size: a manager's full screen fills the screen only where
  // the hints allow it, so they hold nothing while the manager holds it full screen.
  bool is_fixed = !data->is_resizable || data->is_full_screen;
  if (is_fixed && !data->has_full_screen_state) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = data->own_width;
    hints->min_height = hints->max_height = data->own_height;
  }
  XSetWMNormalHints(gDisplay, data->window, hints);
  XFree(hints);
}

// The _NET_WM_ICON property of an image: width, height, then ARGB pixels, each in a
// long (format-32 properties are passed as longs, also on 64-bit machines). The icon
// is 32 x 32; a pixel of alpha 0 is transparent, any other is opaque.
std::vector<unsigned long> MakeIconProperty(const Image* icon) {
  std::vector<unsigned long> property;
  if (!icon) return property;
  const int kIconSize = 32;
  Image* converted = nullptr;
  if (icon->GetWidth() != kIconSize || icon->GetHeight() != kIconSize || icon->GetBpp() != 32)
    converted = icon->Convert(kIconSize, kIconSize, 32);
  const Image* image = converted ? converted : icon;
  property.push_back(kIconSize);
  property.push_back(kIconSize);
  for (int y = 0; y < kIconSize; y++) {
    for (int x = 0; x < kIconSize; x++) {
      const unsigned char* p = image->GetPixel(x, y);
      property.push_back(p[3] == 0 ? 0 : 0xFF000000ul | unsigned(p[0]) << 16 | p[1] << 8 | p[2]);
    }
  }
  delete converted;
  return property;
}

void ApplyIcon(OsWindowData* data) {
  if (data->icon.empty()) {
    XDeleteProperty(gDisplay, data->window, gNetWmIcon);
  } else {
    XChangeProperty(gDisplay, data->window, gNetWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data->icon.data()), int(data->icon.size()));
  }
}

// As Xlib programs name themselves: RESOURCE_NAME, else the name the program was
// started by, without its directory.
std::string InstanceName() {
  const char* name = getenv("RESOURCE_NAME");
  if (name && *name) return name;
  if (*program_invocation_short_name) return program_invocation_short_name;
  return "KestWin32";
}

// What a desktop reads of the program behind the window: its name and class, and its
// host and process, by which a window manager may offer to end one that hangs. The
// process is named only with its host, as the conventions ask.
void SetIdentity(OsWindowData* data) {
  std::string name = InstanceName();
  XClassHint class_hint = {const_cast<char*>(name.c_str()), const_cast<char*>("KestWin32")};
  XSetClassHint(gDisplay, data->window, &class_hint);
  char host[HOST_NAME_MAX + 1];
  if (gethostname(host, sizeof(host)) != 0) return;
  host[HOST_NAME_MAX] = '\0';
  char* hosts[] = {host};
  XTextProperty text;
  if (!XStringListToTextProperty(hosts, 1, &text)) return;
  XSetWMClientMachine(gDisplay, data->window, &text);
  XFree(text.value);
  unsigned long pid = getpid();  // a format-32 item is passed as a long
  XChangeProperty(gDisplay, data->window, gNetWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
}

Cursor InvisibleCursor() {
  if (!gInvisibleCursor) {
    static char empty_bits[1] = {0};
    Window root = DefaultRootWindow(gDisplay);
    Pixmap pixmap = XCreateBitmapFromData(gDisplay, root, empty_bits, 1, 1);
    XColor black;
    std::memset(&black, 0, sizeof(black));
    gInvisibleCursor = XCreatePixmapCursor(gDisplay, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(gDisplay, pixmap);
  }
  return gInvisibleCursor;
}

void ApplyCursor(OsWindowData* data) {
  if (gIsCursorShown)
    XUndefineCursor(gDisplay, data->window);
  else
    XDefineCursor(gDisplay, data->window, InvisibleCursor());
}

// ---- Sizes ---------------------------------------------------------------------

// The polling thread reads the client area under the lock.
void UpdateClientPosition(OsWindowData* data) {
  Window child;
  int x = 0, y = 0;
  OsBeginXErrorTrap(gDisplay);
  XTranslateCoordinates(gDisplay, data->canvas, DefaultRootWindow(gDisplay), 0, 0, &x, &y, &child);
  OsEndXErrorTrap(gDisplay);
  data->mutex.Acquire();
  data->client_x = x;
  data->client_y = y;
  data->mutex.Release();
}

// The client area, of its own size, centred in the window.
void PlaceCanvas(OsWindowData* data) {
  int x = (data->window_width - data->width) / 2, y = (data->window_height - data->height) / 2;
  XMoveResizeWindow(gDisplay, data->canvas, x, y, data->width, data->height);
  UpdateClientPosition(data);
}

void SetClientSize(OsWindowData* data, int width, int height) {
  data->mutex.Acquire();
  data->width = width;
  data->height = height;
  data->mutex.Release();
}

// The window cannot take another size now: its manager holds it full screen, or gave
// another answer to the size asked at this size.
bool IsSizeHeld(const OsWindowData* data) {
  bool is_refused = !data->is_size_asked && data->asked_at_width == data->window_width &&
                    data->asked_at_height == data->window_height;
  return data->has_full_screen_state || is_refused;
}

// Once for each size the server reports: a window manager that keeps the window at its
// size answers every request with that size, and asking again each time it answers is a
// stream of requests and answers.
void AskWindowSize(OsWindowData* data, int width, int height) {
  if (IsSizeHeld(data)) return;
  if (width == data->window_width && height == data->window_height) return;
  if (data->asked_at_width == data->window_width && data->asked_at_height == data->window_height)
    return;
  data->asked_at_width = data->window_width;
  data->asked_at_height = data->window_height;
  data->is_size_asked = true;
  data->asked_serial = NextRequest(gDisplay);
  XResizeWindow(gDisplay, data->window, width, height);
}

// A report made after the request answers it; a new size may be asked for once more.
void OnConfigure(OsWindowData* data, const XConfigureEvent& event) {
  if (!data->is_minimized) {
    if (data->is_size_asked && event.serial >= data->asked_serial) data->is_size_asked = false;
    if (event.width != data->window_width || event.height != data->window_height) {
      data->window_width = event.width;
      data->window_height = event.height;
      data->asked_at_width = data->asked_at_height = -1;
    }
  }
  PlaceCanvas(data);
}

bool HasFullScreenState(OsWindowData* data) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* value = nullptr;
  bool has_it = false;
  OsBeginXErrorTrap(gDisplay);
  int status = XGetWindowProperty(gDisplay, data->window, gNetWmState, 0, 64, False, XA_ATOM, &type,
                                  &format, &count, &after, &value);
  OsEndXErrorTrap(gDisplay);
  if (status == Success && value && format == 32) {
    const unsigned long* atoms = reinterpret_cast<const unsigned long*>(value);
    for (unsigned long i = 0; i < count; i++) has_it = has_it || atoms[i] == gNetWmStateFullscreen;
  }
  if (value) XFree(value);
  return has_it;
}

void OnStateChange(OsWindowData* data) {
  bool has_it = HasFullScreenState(data);
  if (has_it == data->has_full_screen_state) return;
  data->has_full_screen_state = has_it;
  SetSizeHints(data, 0, 0, false);
}

// Waits until the window is mapped, so that it can take the focus and be drawn.
void WaitForMap(OsWindowData* data) {
  XEvent event;
  int start = Os::GetTime();
  while (Os::GetTime() - start < kMapWaitLimit) {
    if (XCheckTypedWindowEvent(gDisplay, data->window, MapNotify, &event)) return;
    Os::Sleep(1);
  }
}

// With the server gone nothing of the window can be given back, and its polling thread
// may be waiting inside the loss for the process to end: the window stays whole, and
// reachable, to the end.
void KeepLostWindow(OsWindowData* data) {
  static auto* kept = new std::vector<OsWindowData*>;
  kept->push_back(data);
}

// Every failure comes after glXChooseVisual, which may have loaded the GL driver: the
// sanitizer builds keep it loaded, as after a context is made.
OsWindowData* FailOpen(OsWindowData* data) {
  OsKeepGlDriverLoaded();
  Os::CloseWindow(data);
  return nullptr;
}

// No X server, the commonest slip over ssh or in a container: the caller's failure
// says only that no window came, so the display is named here.
OsWindowData* FailWithoutDisplay() {
  const char* name = getenv("DISPLAY");
  if (!name || !*name)
    LOG("Cannot open the X display: DISPLAY is not set");
  else
    LOG("Cannot open the X display %s", name);
  return nullptr;
}

// ---- Events --------------------------------------------------------------------

// The window manager's close button, or the X window destroyed from outside: the
// window object lets its window go, as when a user closes a window anywhere else.
void OnCloseRequest(OsWindowData* data) {
  if (window() && window()->GetOsData() == data)
    window()->Destroy();
  else
    data->is_close_requested = true;
}

void OnMinimize(OsWindowData* data, bool is_minimized) {
  if (is_minimized == data->is_minimized) return;
  if (data->is_full_screen) {
    if (is_minimized)
      LeaveDisplayMode(data);
    else
      EnterDisplayMode(data, data->width, data->height);
  }
  data->is_minimized = is_minimized;
}

void HandleEvent(const XEvent& event) {
  OsWindowData* data = FindWindowData(event.xany.window);
  if (!data) return;
  switch (event.type) {
    case FocusIn:
    case FocusOut:
      OsOnFocusEvent(data, event.xfocus);
      break;
    case EnterNotify:
    case LeaveNotify:
      OsOnCrossingEvent(data, event.xcrossing);
      break;
    case ConfigureNotify:
      OnConfigure(data, event.xconfigure);
      break;
    case MapNotify:
      OnMinimize(data, false);
      UpdateClientPosition(data);
      break;
    case UnmapNotify:
      OnMinimize(data, true);
      break;
    case PropertyNotify:
      if (event.xproperty.atom == gNetWmState) OnStateChange(data);
      break;
    case ClientMessage:
      if (event.xclient.message_type == gWmProtocols &&
          Atom(event.xclient.data.l[0]) == gWmDeleteWindow)
        OnCloseRequest(data);
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == data->window) {
        gWindowDataMap.erase(data->window);
        // Already gone: CloseWindow must not destroy it again. The polling thread reads
        // the window under the lock to test the focus.
        data->mutex.Acquire();
        data->window = data->canvas = 0;  // the canvas went with it
        data->mutex.Release();
        OnCloseRequest(data);
      }
      break;
  }
}

// The X counterpart of swallowing the screen-saver and monitor-power commands: while a
// window of ours is active, the server's idle timers are reset now and then.
void KeepScreenSaverOff() {
  bool is_active = false;
  for (auto& entry : gWindowDataMap)
    is_active = is_active || (entry.second->is_in_focus && !entry.second->is_minimized);
  int now = Os::GetTime();
  if (!is_active || now - gLastScreenSaverReset < kScreenSaverResetPeriod) return;
  gLastScreenSaverReset = now;
  XResetScreenSaver(gDisplay);
}

void OnBrokenPipe(int) {}

// A write to a server that has gone raises SIGPIPE, whose default ends the process
// before Xlib sees the broken connection and calls the handler. Caught by a handler
// that does nothing, the write fails with EPIPE as if it were ignored; unlike an
// ignored signal, a caught one is back at its default in the programs the game starts,
// so that a pipeline of theirs ends when its reader does. A program's own action stays.
void CatchBrokenPipes() {
  struct sigaction action;
  if (sigaction(SIGPIPE, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnBrokenPipe;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}

bool HasGlxExtension(const char* extensions, const char* name) {
  size_t length = std::strlen(name);
  for (const char* p = extensions; p && (p = std::strstr(p, name)) != nullptr; p += length) {
    bool starts = p == extensions || p[-1] == ' ';
    bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

// ---- Shared with the other Os files --------------------------------------------

void OsInstallXErrorHandler() {
  static bool is_installed = false;
  if (is_installed) return;
  is_installed = true;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OsOnXIOError);
  CatchBrokenPipes();
}

void OsBeginXErrorTrap(Display* display) {
  XSync(display, False);
  gLastXError = 0;
}

bool OsEndXErrorTrap(Display* display) {
  XSync(display, False);
  return gLastXError == 0;
}

void OsInitXThreads() {
  static bool are_threads_initialised = XInitThreads() != 0;
  (void)are_threads_initialised;
}

Display* OsGetDisplay() {
  OsInitXThreads();
  if (!gDisplay) {
    gDisplay = XOpenDisplay(nullptr);
    if (gDisplay) {
      OsInstallXErrorHandler();
      OsWatchForLoss(gDisplay);
      InternAtoms(gDisplay);
    }
  }
  return gDisplay;
}

// ---- Start-up and messages -----------------------------------------------------

void Os::Init() {
  OpenStandardFiles();  // done at load already, where the library is in the executable
  GetTime();            // starts the clock
  OsGetDisplay();
}

void Os::ShutDown() {
  if (!gDisplay || !gWindowDataMap.empty() || OsIsDisplayLost()) return;
  if (gInvisibleCursor) XFreeCursor(gDisplay, gInvisibleCursor);
  gInvisibleCursor = 0;
  OsWatchForLoss(nullptr);
  XCloseDisplay(gDisplay);
  gDisplay = nullptr;
}

void Os::Think() {
  if (!gDisplay) return;
  OsTakeDisplayLoss(gDisplay);
  while (XPending(gDisplay)) {
    XEvent event;
    XNextEvent(gDisplay, &event);
    HandleEvent(event);
  }
  KeepScreenSaverOff();
}

// From the current mode of the primary (or first active) CRTC, without asking the
// server to probe its outputs, which can stall a frame on real hardware.
int Os::GetRefreshRate() {
  Display* d = OsGetDisplay();
  if (!d || !HasRandr(d)) return 0;
  int major = 0, minor = 0;
  XRRQueryVersion(d, &major, &minor);
  if (major < 1 || (major == 1 && minor < 3)) return 0;
  Window root = DefaultRootWindow(d);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
  if (!resources) return 0;
  RRCrtc crtc = 0;
  RROutput primary = XRRGetOutputPrimary(d, root);
  if (primary) {
    XRROutputInfo* output = XRRGetOutputInfo(d, resources, primary);
    if (output) crtc = output->crtc;
    if (output) XRRFreeOutputInfo(output);
  }
  int rate = 0;
  for (int i = 0; i < resources->ncrtc && rate == 0; i++) {
    if (crtc && resources->crtcs[i] != crtc) continue;
    XRRCrtcInfo* info = XRRGetCrtcInfo(d, resources, resources->crtcs[i]);
    if (!info) continue;
    for (int m = 0; m < resources->nmode; m++) {
      const XRRModeInfo& mode = resources->modes[m];
      if (mode.id == info->mode && mode.hTotal && mode.vTotal)
        rate = int(double(mode.dotClock) / (double(mode.hTotal) * mode.vTotal) + 0.5);
    }
    XRRFreeCrtcInfo(info);
  }
  XRRFreeScreenResources(resources);
  return rate;
}

std::vector<std::pair<int, int>> Os::GetFullScreenModes() {
  std::vector<std::pair<int, int>> modes;
  Display* d = OsGetDisplay();
  if (!d || !HasRandr(d) || DefaultDepth(d, DefaultScreen(d)) < 24) return modes;
  XRRScreenConfiguration* config = XRRGetScreenInfo(d, DefaultRootWindow(d));
  if (!config) return modes;
  int num_sizes = 0;
  XRRScreenSize* sizes = XRRConfigSizes(config, &num_sizes);
  for (int i = 0; i < num_sizes; i++) modes.push_back({sizes[i].width, sizes[i].height});
  XRRFreeScreenConfigInfo(config);
  std::sort(modes.begin(), modes.end());
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  return modes;
}

// ---- Windows -------------------------------------------------------------------

OsWindowData* Os::OpenWindow(const std::string& title, int x, int y, int width, int height,
                             bool is_full_screen, int stencil_bits, const Image* icon,
                             bool is_resizable) {
  Display* d = OsGetDisplay();
  if (!d) return FailWithoutDisplay();
  if (width <= 0 || height <= 0) return nullptr;
  OsWindowData* data = new OsWindowData;
  data->is_resizable = is_resizable;
  data->width = data->window_width = data->own_width = width;
  data->height = data->window_height = data->own_height = height;

  int screen = DefaultScreen(d);
  int attributes[] = {GLX_RGBA,
                      GLX_DOUBLEBUFFER,
                      GLX_RED_SIZE,
                      8,
                      GLX_GREEN_SIZE,
                      8,
                      GLX_BLUE_SIZE,
                      8,
                      GLX_DEPTH_SIZE,
                      16,
                      GLX_STENCIL_SIZE,
                      std::max(stencil_bits, 0),
                      None};
  XVisualInfo* visual = glXChooseVisual(d, screen, attributes);
  if (!visual) return FailOpen(data);

  if (is_full_screen) {
    if (!EnterDisplayMode(data, width, height)) {
      XFree(visual);
      return FailOpen(data);
    }
    data->is_full_screen = true;
    x = y = 0;
  }

  bool has_position = is_full_screen || x != -1 || y != -1;
  Window root = RootWindow(d, screen);
  XSetWindowAttributes attr;
  std::memset(&attr, 0, sizeof(attr));
  data->colormap = attr.colormap = XCreateColormap(d, root, visual->visual, AllocNone);
  attr.background_pixel = 0;  // black in a true-colour visual: around a centred canvas
  attr.event_mask = StructureNotifyMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask |
                    ExposureMask | PropertyChangeMask;
  OsBeginXErrorTrap(d);
  data->window = XCreateWindow(d, root, has_position ? x : 0, has_position ? y : 0, width, height,
                               0, visual->depth, InputOutput, visual->visual,
                               CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attr);
  bool created = OsEndXErrorTrap(d) && data->window;
  if (created) {
    attr.background_pixmap = None;  // the canvas is all drawn every frame
    OsBeginXErrorTrap(d);
    data->canvas =
        XCreateWindow(d, data->window, 0, 0, width, height, 0, visual->depth, InputOutput,
                      visual->visual, CWColormap | CWBorderPixel | CWBackPixmap, &attr);
    XMapWindow(d, data->canvas);
    created = OsEndXErrorTrap(d) && data->canvas;
  }
  if (!created) {
    if (data->window) XDestroyWindow(d, data->window);
    data->window = data->canvas = 0;
    XFree(visual);
    return FailOpen(data);
  }
  gWindowDataMap[data->window] = data;

  SetSizeHints(data, x, y, has_position);
  XSetWMProtocols(d, data->window, &gWmDeleteWindow, 1);
  SetIdentity(data);
  Os::SetTitle(data, title);
  if (is_full_screen)
    XChangeProperty(d, data->window, gNetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&gNetWmStateFullscreen), 1);
  data->icon = MakeIconProperty(icon);
  ApplyIcon(data);
  ApplyCursor(data);

  data->gl_context = glXCreateContext(d, visual, nullptr, True);
  XFree(visual);
  if (!data->gl_context) return FailOpen(data);
  OsKeepGlDriverLoaded();

  XMapRaised(d, data->window);
  WaitForMap(data);
  if (!glXMakeCurrent(d, data->canvas, data->gl_context)) return FailOpen(data);
  OsBeginXErrorTrap(d);
  XSetInputFocus(d, data->window, RevertToParent, CurrentTime);
  OsEndXErrorTrap(d);
  data->focus = OsWindowData::Focus::kHere;
  data->is_in_focus = true;
  UpdateClientPosition(data);

  StartInputPolling(data);
  return data;
}

void Os::CloseWindow(OsWindowData* data) {
  if (!data) return;
  StopInputPolling(data);
  if (OsIsDisplayLost()) return KeepLostWindow(data);
  Display* d = gDisplay;
  if (data->is_full_screen && !data->is_minimized) LeaveDisplayMode(data);
  if (data->gl_context) {
    if (glXGetCurrentContext() == data->gl_context) glXMakeCurrent(d, None, nullptr);
    glXDestroyContext(d, data->gl_context);
  }
  if (data->window) {
    gWindowDataMap.erase(data->window);
    OsBeginXErrorTrap(d);
    XDestroyWindow(d, data->window);
    OsEndXErrorTrap(d);
  }
  if (data->colormap) XFreeColormap(d, data->colormap);
  XSync(d, False);
  delete data;
}

void Os::WindowThink(OsWindowData*) {}

bool Os::IsWindowMinimized(OsWindowData* data) { return data->is_minimized; }

void Os::GetWindowFocusState(OsWindowData* data, bool* is_in_focus, bool* focus_changed) {
  *is_in_focus = data->is_in_focus;
  *focus_changed = data->focus_changed;
  data->focus_changed = false;
}

void Os::GetWindowPosition(OsWindowData* data, int* x, int* y) {
  *x = data->client_x;
  *y = data->client_y;
}

void Os::GetWindowSize(OsWindowData* data, int* width, int* height) {
  *width = data->width;
  *height = data->height;
}

void Os::SetTitle(OsWindowData* data, const std::string& title) {
  if (!data->window) return;
  XStoreName(gDisplay, data->window, title.c_str());
  std::string utf8 = Latin1ToUtf8(title);
  XChangeProperty(gDisplay, data->window, gNetWmName, gUtf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
  XSync(gDisplay, False);  // other clients see the new title as soon as this returns
}

void Os::SetIcon(OsWindowData* data, const Image* icon) {
  data->icon = MakeIconProperty(icon);
  if (!data->window) return;
  ApplyIcon(data);
  XSync(gDisplay, False);  // as the title: other clients see the new icon once this returns
}

void Os::GetWindowArea(OsWindowData* data, int* width, int* height) {
  *width = data->window_width;
  *height = data->window_height;
}

bool Os::IsWindowSizeHeld(OsWindowData* data) { return IsSizeHeld(data); }

// The size hints keep the window's own size: a size asked in answer to one from outside
// is no size of the window's own.
void Os::SetWindowSize(OsWindowData* data, int width, int height) {
  SetClientSize(data, width, height);
  if (!data->window) return;
  PlaceCanvas(data);
  AskWindowSize(data, width, height);
  XFlush(gDisplay);
}

void Os::SwapBuffers(OsWindowData* data) {
  if (data->canvas) glXSwapBuffers(gDisplay, data->canvas);
}

// Only a swap-control extension that the server lists as usable is called: under Xvfb
// there is none, and calling one anyway crashes inside Mesa or raises an X error.
void Os::EnableVSync(bool is_enabled) {
  typedef void (*SwapIntervalExt)(Display*, GLXDrawable, int);
  typedef int (*SwapInterval)(int);
  static bool is_looked_up = false;
  static SwapIntervalExt swap_interval_ext = nullptr;
  static SwapInterval swap_interval_mesa = nullptr, swap_interval_sgi = nullptr;
  Display* d = gDisplay;
  GLXDrawable drawable = glXGetCurrentDrawable();
  if (!d || !drawable) return;
  if (!is_looked_up) {
    is_looked_up = true;
    const char* extensions = glXQueryExtensionsString(d, DefaultScreen(d));
    auto lookup = [](const char* name) {
      return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name));
    };
    if (HasGlxExtension(extensions, "GLX_EXT_swap_control"))
      swap_interval_ext = reinterpret_cast<SwapIntervalExt>(lookup("glXSwapIntervalEXT"));
    else if (HasGlxExtension(extensions, "GLX_MESA_swap_control"))
      swap_interval_mesa = reinterpret_cast<SwapInterval>(lookup("glXSwapIntervalMESA"));
    else if (HasGlxExtension(extensions, "GLX_SGI_swap_control"))
      swap_interval_sgi = reinterpret_cast<SwapInterval>(lookup("glXSwapIntervalSGI"));
  }
  int interval = is_enabled ? 1 : 0;
  if (swap_interval_ext)
    swap_interval_ext(d, drawable, interval);
  else if (swap_interval_mesa)
    swap_interval_mesa(interval);
  else if (swap_interval_sgi && interval > 0)  // the SGI form cannot turn it off
    swap_interval_sgi(interval);
}

// ---- Cursor --------------------------------------------------------------------

void Os::SetMousePosition(int x, int y) {
  Display* d = OsGetDisplay();
  if (!d) return;
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XSync(d, False);  // the pointer is there once this returns, for every client
}

void Os::ShowMouseCursor(bool is_shown) {
  gIsCursorShown = is_shown;
  if (!gDisplay) return;
  for (auto& entry : gWindowDataMap) ApplyCursor(entry.second);
  XSync(gDisplay, False);
}
