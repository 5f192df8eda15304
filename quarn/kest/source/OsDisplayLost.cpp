// A lost X server. Xlib calls the I/O error handler on whichever thread finds its
// connection broken, and exits the process itself should the handler return. The
// window's connection and the polling thread's break together, so the loss is taken
// once: the first thread hands it to the program's handler, and any other waits for
// ever while the process ends under it. Two threads never run the exit handlers side
// by side, and nothing asks the server for anything once it is gone. A fault that comes
// before Xlib finds out may still ask whether the server has hung up.
#include <poll.h>
#include <unistd.h>

#include <atomic>

#include "Kest/Base.h"
#include "Kest/System.h"
#include "Os.h"
#include "OsX11.h"

namespace {

std::atomic<DisplayLostHandler> gHandler{nullptr};
std::atomic<bool> gIsLost{false};
std::atomic<const char*> gLostName{nullptr};  // of the connection that Xlib found broken
std::atomic<Display*> gWatched{nullptr};      // the program's thread's connection
std::atomic<bool> gIsTaken{false};
thread_local bool tHasTaken = false;
thread_local std::atomic<bool>* tIsWaiting = nullptr;  // set: the polling thread

// Says so first, to a thread that may be waiting for this one to end.
[[noreturn]] void WaitForEver() {
  if (tIsWaiting) tIsWaiting->store(true, std::memory_order_release);
  for (;;) pause();
}

// The library's fatal path; its handler shows no box now that there is no server.
[[noreturn]] void EndWithFatalError(const char* display_name) {
  FatalErrorf("Lost the X display %s", display_name);
}

// The server has hung up on the connection, which Xlib may not have read from since.
bool HasHungUp(Display* display) {
  pollfd socket = {ConnectionNumber(display), POLLRDHUP, 0};
  return poll(&socket, 1, 0) == 1 && (socket.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

}  // namespace

void Os::SetDisplayLostHandler(DisplayLostHandler handler) { gHandler = handler; }

bool OsIsDisplayLost() { return gIsLost; }

void OsWatchForLoss(Display* display) { gWatched = display; }

const char* Os::LostDisplayName() {
  if (const char* name = gLostName) return name;
  Display* display = gWatched;
  return display && HasHungUp(display) ? DisplayString(display) : nullptr;
}

void OsLeaveDisplayLossToTheProgram(std::atomic<bool>* is_waiting) { tIsWaiting = is_waiting; }

// A second call on the thread that took the loss comes from its own way out: the fatal
// paths' rules for a failure inside them end the process then.
int OsOnXIOError(Display* display) {
  gLostName = DisplayString(display);
  gIsLost = true;
  DisplayLostHandler handler = gHandler;
  // The library's fatal path runs the exit handlers, which tear down what the program's
  // thread is using: a helper thread leaves it to that thread's next Os::Think.
  if (!handler && tIsWaiting) WaitForEver();
  if (!tHasTaken && gIsTaken.exchange(true)) WaitForEver();
  tHasTaken = true;
  const char* name = DisplayString(display);
  if (handler) handler(name);
  EndWithFatalError(name);  // a handler that returned
}

void OsTakeDisplayLoss(Display* display) {
  if (gIsLost) OsOnXIOError(display);
}
