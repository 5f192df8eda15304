// The engine's fatal path: failed checks, the debug-context stack, crash handling,
// the log history and the crash report.
#ifndef QUARN_DEBUG_H
#define QUARN_DEBUG_H

#include <string>

#include "Kest/Base.h"
#include "log_history.h"

// Logs the failed check and ends the process through handleCrash (exit code 1).
#define ENGINE_ASSERT(expression)                                              \
  do {                                                                         \
    if (!(expression)) engineAssertionFailed(__FILE__, __LINE__, #expression); \
  } while (0)

// A failure found by other means: the failure line with text, then what it was about
// (printf-style, logged at the same place), then handleCrash.
#define ENGINE_FAIL(text, ...) engineFailed(__FILE__, __LINE__, text, __VA_ARGS__)

// The X display went away under the game.
#define ENGINE_FAIL_DISPLAY_LOST(display_name) \
  ENGINE_FAIL("display", "lost the X display %s", display_name)

[[noreturn]] void engineAssertionFailed(const char* file, int line, const char* text);
[[noreturn]] void engineFailed(const char* file, int line, const char* text, const char* fmt, ...)
    KEST_PRINTF(4, 5);
[[noreturn]] void handleCrash(const char* file, int line);

// The crash path is one thread's, the first that enters it: another thread that fails
// meanwhile waits here until the process ends. Every entry to the crash path calls it
// first; on the thread that holds the path it returns at once.
void claimCrashPath();

// What the crash path needs, set aside at start-up: it may run on a broken heap or in a
// signal handler, and takes no heap then.
void prepareCrashPath();

// An exception nothing catches (running out of memory in the engine's own code above
// all) becomes crash handling, instead of an abort.
void installTerminateHandler();

void printDebugStack();
void disableStackTrace();

// An entry of the debug-context stack: lives on the call stack and describes what
// the code around it is doing; printed innermost first on a crash.
class StackPrinter {
 public:
  StackPrinter();
  virtual void Print() = 0;
  virtual ~StackPrinter();
  StackPrinter(const StackPrinter&) = delete;
  StackPrinter& operator=(const StackPrinter&) = delete;
};

class StackString : public StackPrinter {
 public:
  explicit StackString(const std::string& text) : text_(text) {}
  void Print() override;

 private:
  std::string text_;
};

void addCrashCallback(void (*fct)());
void removeCrashCallback(void (*fct)());
void runCrashCallbacks();

// The crash report. The dump: the history in a new file "vmk..." of the temporary
// directory; its path, or "" when it could not be written.
const char* writeDebugDump();
void reportCrash(const char* file, int line);
// After a failure inside the crash path: the dump, if it was not attempted yet.
void writeMissingDump();
// The dump's directory, taken from the environment now.
void prepareCrashReport();

#endif  // QUARN_DEBUG_H
