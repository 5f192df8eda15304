// Failed checks, the debug-context stack and crash handling.
#include "debug.h"

#include <algorithm>
#include <exception>
#include <new>
#include <vector>

#include "os.h"
#include "stacktrace.h"

namespace {

std::vector<StackPrinter*> dbgstack;
std::vector<void (*)()> cfc;
bool stack_trace_allowed = true;
bool in_crash = false;

void logFailure(const char* file, int line, const char* text) {
  LogLocation(file, line).Printf("Error at %s:%d - %s\n", file, line, text);
}

}  // namespace

void engineAssertionFailed(const char* file, int line, const char* text) {
  releaseCrashMemory();
  logFailure(file, line, text);
  LogLocation(file, line).OnError();
  handleCrash(file, line);
}

void engineFailed(const char* file, int line, const char* text, const char* fmt, ...) {
  releaseCrashMemory();
  logFailure(file, line, text);
  va_list args;
  va_start(args, fmt);
  std::string detail = FormatV(fmt, args);
  va_end(args);
  LogLocation(file, line).Printf("%s", detail.c_str());
  handleCrash(file, line);
}

void handleCrash(const char* file, int line) {
  releaseCrashMemory();
  if (in_crash) {
    LOG("Error in crash handling somewhere, terminating extremely abruptly");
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
    LOG("Stack entry:\n");
    (*it)->Print();
  }
  LOG("End of stack\n");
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

void StackString::Print() { LOG("  %s", text_.c_str()); }

void addCrashCallback(void (*fct)()) { cfc.push_back(fct); }

void removeCrashCallback(void (*fct)()) {
  ENGINE_ASSERT(cfc.size());
  ENGINE_ASSERT(count(cfc.begin(), cfc.end(), fct) >= 1);
  cfc.erase(std::find(cfc.begin(), cfc.end(), fct));
}

void runCrashCallbacks() {
  for (auto it = cfc.rbegin(); it != cfc.rend(); ++it) (*it)();
}
