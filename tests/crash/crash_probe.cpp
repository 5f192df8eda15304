// A small program that fails in the ways the crash tests ask for (CRASH_PROBE names
// the way), with the engine's log sink, flags and crash handling in place.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kest/Base.h"
#include "debug.h"
#include "init.h"
#include "os.h"

namespace {

// A null pointer the compiler cannot see through, so the write really faults.
volatile int* nullTarget() { return reinterpret_cast<volatile int*>(uintptr_t(atoi("0"))); }

// The faulting writes are meant: the sanitizers leave them to the fault handler.
#define REAL_FAULT __attribute__((noinline, no_sanitize_undefined, no_sanitize_address))

// Faults inside the crash path itself, while the debug-context stack is printed.
class FaultingEntry : public StackPrinter {
 public:
  REAL_FAULT void Print() override { *nullTarget() = 1; }
};

__attribute__((noinline)) void failingCheck(int value) { ENGINE_ASSERT(value == 2); }

REAL_FAULT void writeThroughNull() { *nullTarget() = 1; }

}  // namespace

int main(int argc, char** argv) {
  SetLogFunction(debugLogSink, false);
  const char** args = const_cast<const char**>(argv);
  runInitCallbacks(&argc, &args);
  installSegfaultHandler();
  for (int i = 0; i < 30; i++) LOG("filler line %d", i);

  const char* way = getenv("CRASH_PROBE");
  std::string what = way ? way : "";
  StackString outer("loading the outer thing");
  StackString inner("loading the inner thing");
  if (what == "assert") failingCheck(1);
  if (what == "segv") writeThroughNull();
  if (what == "fault_in_crash") {
    FaultingEntry entry;
    failingCheck(1);
  }
  return 0;
}
