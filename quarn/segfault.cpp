// The access-violation handler: a fault becomes the engine's crash handling, without
// a stack trace.
#include <signal.h>

#include "debug.h"
#include "os.h"

namespace {

// Runs on a stack of its own, so a fault from a blown stack is handled too; faults
// inside the crash handling come back here and end in its re-entry rule.
void onSegfault(int) {
  disableStackTrace();
  ENGINE_ASSERT(0);
}

}  // namespace

void installSegfaultHandler() {
  static char alternate_stack[64 * 1024];
  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof(alternate_stack);
  sigaltstack(&stack, nullptr);
  struct sigaction action = {};
  action.sa_handler = onSegfault;
  action.sa_flags = SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
}
