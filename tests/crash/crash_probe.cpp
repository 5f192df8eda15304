// A small program that fails in the ways the crash tests ask for (CRASH_PROBE names
// the way), with the engine's log sink, flags and crash handling in place.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

REAL_FAULT void divideByZero() {
  volatile int dividend = atoi("7"), zero = atoi("0");
  volatile int quotient = dividend / zero;
  (void)quotient;
}

// A read past the end of a mapped file.
REAL_FAULT void readBeyondMappedFile() {
  const char* dir = getenv("TMPDIR");
  std::string pattern = std::string(dir ? dir : "/tmp") + "/probe-XXXXXX";
  int fd = mkstemp(&pattern[0]);
  unlink(pattern.c_str());
  volatile char* page =
      static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
  if (page != MAP_FAILED) (void)page[0];
}

__attribute__((noinline)) void runOutOfMemory() { throw std::bad_alloc(); }

void destroyOutOfOrder() {
  auto* first = new StackString("the entry destroyed too early");
  StackString second("the entry still in place");
  delete first;
}

}  // namespace

int main(int argc, char** argv) {
  SetLogFunction(debugLogSink, false);
  const char** args = const_cast<const char**>(argv);
  runInitCallbacks(&argc, &args);
  installSegfaultHandler();
  installTerminateHandler();
  for (int i = 0; i < 30; i++) LOG("filler line %d", i);

  const char* way = getenv("CRASH_PROBE");
  std::string what = way ? way : "";
  StackString outer("loading the outer thing");
  StackString inner("loading the inner thing");
  if (what == "assert") failingCheck(1);
  if (what == "segv") writeThroughNull();
  if (what == "divide_by_zero") divideByZero();
  if (what == "illegal_instruction") __builtin_trap();
  if (what == "bus_error") readBeyondMappedFile();
  if (what == "abort") abort();
  if (what == "bad_alloc") runOutOfMemory();
  if (what == "out_of_order") destroyOutOfOrder();
  if (what == "fault_in_crash") {
    FaultingEntry entry;
    failingCheck(1);
  }
  return 0;
}
