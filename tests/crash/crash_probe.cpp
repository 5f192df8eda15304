// A small program that fails in the ways the crash tests ask for (CRASH_PROBE names
// the way), with the engine's log sink, flags and crash handling in place.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "Kest/Base.h"
#include "debug.h"
#include "init.h"
#include "os.h"
#include "support/sanitizers.h"

// The allocator, watched: once the heap is forbidden, any use of it ends the probe with
// exit code 3. A sanitizer brings an allocator of its own, which this cannot replace.
#ifndef QUARN_TEST_SANITIZED
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> heap_forbidden{false};

void useHeap() {
  if (!heap_forbidden) return;
  const char text[] = "the crash path used the heap\n";
  write(STDERR_FILENO, text, sizeof(text) - 1);
  _exit(3);
}

void forbidHeap() { heap_forbidden = true; }

}  // namespace

extern "C" void* malloc(size_t size) noexcept {
  useHeap();
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) noexcept {
  useHeap();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) noexcept {
  useHeap();
  return __libc_realloc(block, size);
}
extern "C" void* memalign(size_t alignment, size_t size) noexcept {
  useHeap();
  return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(size_t alignment, size_t size) noexcept {
  return memalign(alignment, size);
}
extern "C" int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
  *block = memalign(alignment, size);
  return *block != nullptr ? 0 : ENOMEM;
}
extern "C" void free(void* block) noexcept {
  if (block != nullptr) useHeap();
  __libc_free(block);
}
#else
namespace {
void forbidHeap() {}
}  // namespace
#endif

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

// A thread that blocks every signal, as the GL driver's do, fails a check.
void failOnABlockingThread() {
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  std::thread thread([] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    failingCheck(1);
  });
  thread.join();
}

std::atomic<pid_t> second_thread{0};
std::atomic<bool> second_may_fail{false};

// The state letter of a thread of this process, as the kernel shows it.
char threadState(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
}

// Printed by the first thread's crash path: lets the second thread fail, and goes on
// once that one sleeps.
class SecondFailure : public StackPrinter {
 public:
  void Print() override {
    second_may_fail = true;
    while (threadState(second_thread) != 'S') sched_yield();
  }
};

// The main thread fails a check; while its crash path runs, another thread fails too.
void failOnTwoThreads() {
  std::thread([] {
    second_thread = pid_t(gettid());
    while (!second_may_fail) sched_yield();
    ENGINE_FAIL("lost the display", "%s", "on the second thread");
  }).detach();
  while (second_thread == 0) sched_yield();
  SecondFailure entry;
  failingCheck(1);
}

void onExit() {
  const char text[] = "exit handlers ran\n";
  write(STDERR_FILENO, text, sizeof(text) - 1);
}

}  // namespace

int main(int argc, char** argv) {
  SetLogFunction(debugLogSink, false);
  const char** args = const_cast<const char**>(argv);
  runInitCallbacks(&argc, &args);
  installSegfaultHandler();
  installTerminateHandler();
  prepareCrashPath();
  atexit(onExit);
  for (int i = 0; i < 30; i++) LOG("filler line %d", i);

  const char* way = getenv("CRASH_PROBE");
  std::string what = way ? way : "";
  StackString outer("loading the outer thing");
  StackString inner("loading the inner thing");
  if (what.rfind("no_heap_", 0) == 0) {
    what.erase(0, 8);
    forbidHeap();
  }
  if (what == "assert") failingCheck(1);
  if (what == "segv") writeThroughNull();
  if (what == "divide_by_zero") divideByZero();
  if (what == "illegal_instruction") __builtin_trap();
  if (what == "bus_error") readBeyondMappedFile();
  if (what == "abort") abort();
  if (what == "bad_alloc") runOutOfMemory();
  if (what == "length_error") throw std::length_error("the probe's text is too long");
  if (what == "blocking_thread") failOnABlockingThread();
  if (what == "two_threads") failOnTwoThreads();
  if (what == "out_of_order") destroyOutOfOrder();
  if (what == "fault_in_crash") {
    FaultingEntry entry;
    failingCheck(1);
  }
  return 0;
}
