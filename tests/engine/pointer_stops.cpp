// Preloaded into a game (LD_PRELOAD): stops the whole process (SIGSTOP) right after its
// input polling thread has read the pointer, each time the file that QUARN_POINTER_STOP
// names exists (it goes as the game stops). A test gives input right there, between the
// poll's read of the pointer and whatever the poll does next, then lets the game go on
// (SIGCONT).
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The polling thread is the one that asks; the first thread is the window's.
bool IsPollingThread() { return gettid() != getpid(); }

void StopIfAsked() {
  const char* file = getenv("QUARN_POINTER_STOP");
  if (file != nullptr && IsPollingThread() && unlink(file) == 0) raise(SIGSTOP);
}

}  // namespace

extern "C" Bool XQueryPointer(Display* display, Window window, Window* root, Window* child,
                              int* root_x, int* root_y, int* x, int* y, unsigned* mask) {
  using Function = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned*);
  static auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "XQueryPointer"));
  Bool result = next(display, window, root, child, root_x, root_y, x, y, mask);
  StopIfAsked();
  return result;
}
