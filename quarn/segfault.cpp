// The fatal-signal handler: a memory fault, a bad instruction or arithmetic operation,
// or an abort becomes the engine's crash handling, without a stack trace. One that
// comes once the X display is known gone is the loss of the display.
#include <signal.h>

#include "Kest/System.h"
#include "debug.h"
#include "os.h"

namespace {

const char* signalName(int signal) {
  switch (signal) {
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
  }
  return "0";
}

// Runs on a stack of its own, so a fault from a blown stack is handled too; faults
// inside the crash handling come back here and end in its re-entry rule. The stack
// the signal came from may be damaged: no trace of it. The signal may have come inside
// the allocator, holding its lock or on a broken heap: the crash path takes no heap.
void onFatalSignal(int signal) {
  claimCrashPath();  // another thread's crash is under way: this one waits for its end
  disableStackTrace();
  // The GL driver talks to the server past Xlib: it faults on the reply that a lost
  // server never sent, before Xlib can find the connection broken.
  if (const char* display = LostDisplayName()) ENGINE_FAIL_DISPLAY_LOST(display);
  if (signal == SIGSEGV) ENGINE_ASSERT(0);
  engineAssertionFailed(__FILE__, __LINE__, signalName(signal));
}

}  // namespace

void installSegfaultHandler() {
  static char alternate_stack[64 * 1024];
  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof(alternate_stack);
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  // SIGTERM, SIGINT and SIGHUP are requests, not failures: they keep their meaning.
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal, &action, nullptr);
}
