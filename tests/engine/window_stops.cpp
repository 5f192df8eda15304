// Preloaded into a game (LD_PRELOAD): stops the whole process (SIGSTOP) at the moment of
// making its window that QUARN_STOP_AT names, once, so that a test can take the X server
// away right there and then let the game go on (SIGCONT). The moments:
//   "driver query": inside glXChooseVisual, a query of an X extension that the GL driver
//                   makes through xcb itself (not libxcb's lookup on its behalf), past
//                   Xlib, and whose reply it reads unchecked;
//   "map":          the window's XMapRaised, an Xlib request.
#include <GL/glx.h>
#include <dlfcn.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

thread_local bool tIsChoosingVisual = false;
bool gHasStopped = false;

void StopAt(const char* moment) {
  const char* wanted = getenv("QUARN_STOP_AT");
  if (gHasStopped || wanted == nullptr || strcmp(wanted, moment) != 0) return;
  gHasStopped = true;
  raise(SIGSTOP);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool AreInOneObject(const void* code, const void* other_code) {
  Dl_info one, other;
  return dladdr(code, &one) != 0 && dladdr(other_code, &other) != 0 &&
         one.dli_fbase == other.dli_fbase;
}

}  // namespace

extern "C" XVisualInfo* glXChooseVisual(Display* display, int screen, int* attributes) {
  static auto next = Next<XVisualInfo* (*)(Display*, int, int*)>("glXChooseVisual");
  tIsChoosingVisual = true;
  XVisualInfo* visual = next(display, screen, attributes);
  tIsChoosingVisual = false;
  return visual;
}

extern "C" xcb_query_extension_reply_t* xcb_query_extension_reply(
    xcb_connection_t* connection, xcb_query_extension_cookie_t cookie,
    xcb_generic_error_t** error) {
  static auto next =
      Next<xcb_query_extension_reply_t* (*)(xcb_connection_t*, xcb_query_extension_cookie_t,
                                            xcb_generic_error_t**)>("xcb_query_extension_reply");
  if (tIsChoosingVisual &&
      !AreInOneObject(__builtin_return_address(0), reinterpret_cast<const void*>(next)))
    StopAt("driver query");
  return next(connection, cookie, error);
}

extern "C" int XMapRaised(Display* display, Window window) {
  static auto next = Next<int (*)(Display*, Window)>("XMapRaised");
  StopAt("map");
  return next(display, window);
}
