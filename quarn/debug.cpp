// Failed checks, the debug-context stack and crash handling.
#include "debug.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <vector>

#include "os.h"
#include "stacktrace.h"

namespace {

std::vector<StackPrinter*> dbgstack;
std::vector<void (*)()> cfc;
bool stack_trace_allowed = true;
std::atomic<pid_t> crash_thread{0};  // the one thread on the crash path
bool in_crash = false;               // that thread is in handleCrash

void logFailure(const char* file, int line, const char* text) {
  CRASH_LOG("Error at %s:%d - %s\n", file, line, text);
}

// Signals are no use to a thread that only waits: they go to the others.
[[noreturn]] void waitForTheEnd() {
  dropLogLine();
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, nullptr);
  for (;;) pause();
}

}  // namespace

void claimCrashPath() {
  pid_t self = gettid(), owner = 0;
  if (!crash_thread.compare_exchange_strong(owner, self) && owner != self) waitForTheEnd();
  takeLogHistory();
}

void prepareCrashPath() {
  reserveCrashMemory();
  prepareStackTrace();
  prepareCrashReport();
}

void engineAssertionFailed(const char* file, int line, const char* text) {
  claimCrashPath();
  releaseCrashMemory();
  logFailure(file, line, text);
  LogLocation(file, line).OnError();
  handleCrash(file, line);
}

void engineFailed(const char* file, int line, const char* text, const char* fmt, ...) {
  claimCrashPath();
  releaseCrashMemory();
  logFailure(file, line, text);
  va_list args;
  va_start(args, fmt);
  crashLogV(file, line, fmt, args);
  va_end(args);
  handleCrash(file, line);
}

void handleCrash(const char* file, int line) {
  claimCrashPath();
  releaseCrashMemory();
  if (in_crash) {
    CRASH_LOG("Error in crash handling somewhere, terminating extremely abruptly");
    writeMissingDump();
  } else {
    in_crash = true;
    printDebugStack();
    reportCrash(file, line);
  }
  terminateNow();
}

namespace {

// Runs where the exception was thrown, before any unwinding: the stack trace shows the
// thrower, and the debug-context stack is whole.
[[noreturn]] void onTerminate() {
  claimCrashPath();
  releaseCrashMemory();  // rethrowing below needs a little memory
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc& e) {
      ENGINE_FAIL("out of memory", "%s", e.what());
    } catch (const std::exception& e) {
      ENGINE_FAIL("uncaught exception", "%s", e.what());
    } catch (...) {
      ENGINE_FAIL("uncaught exception", "%s", "not a std::exception");
    }
  }
  ENGINE_FAIL("terminate", "%s", "std::terminate without an exception");
}

}  // namespace

void installTerminateHandler() { std::set_terminate(onTerminate); }

void printDebugStack() {
  for (auto it = dbgstack.rbegin(); it != dbgstack.rend(); ++it) {
    CRASH_LOG("Stack entry:\n");
    (*it)->Print();
  }
  CRASH_LOG("End of stack\n");
  if (stack_trace_allowed) printStackTrace();
}

void disableStackTrace() { stack_trace_allowed = false; }

StackPrinter::StackPrinter() { dbgstack.push_back(this); }

StackPrinter::~StackPrinter() {
  // Destroyed out of order, this entry is half gone and cannot print itself: it leaves
  // the stack before the failure prints it.
  auto self = std::find(dbgstack.begin(), dbgstack.end(), this);
  if (self != dbgstack.end() && self + 1 != dbgstack.end()) dbgstack.erase(self);
  ENGINE_ASSERT(dbgstack.back() == this);
  dbgstack.pop_back();
}

void StackString::Print() { CRASH_LOG("  %s", text_.c_str()); }

void addCrashCallback(void (*fct)()) { cfc.push_back(fct); }

void removeCrashCallback(void (*fct)()) {
  ENGINE_ASSERT(cfc.size());
  ENGINE_ASSERT(count(cfc.begin(), cfc.end(), fct) >= 1);
  cfc.erase(std::find(cfc.begin(), cfc.end(), fct));
}

void runCrashCallbacks() {
  for (auto it = cfc.rbegin(); it != cfc.rend(); ++it) (*it)();
}
