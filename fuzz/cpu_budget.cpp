// Every fuzz input runs under a budget of processor time: one that spends more than
// kBudgetSeconds of it, all the process's threads together, aborts, and libFuzzer keeps
// it as a crash. libFuzzer's own -timeout goes by the wall clock, which a busy machine
// stretches without the input doing any more; it stays as the bound for an input that
// blocks. quarn_fuzz links this file and routes libFuzzer's calls of
// LLVMFuzzerTestOneInput through it (the linker's --wrap).
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const int kBudgetSeconds = 10;

void onBudgetSpent(int) {
  static const char kMessage[] = "fuzz input: more than 10 s of processor time\n";
  ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  abort();
}

timer_t budgetTimer() {
  static timer_t timer = [] {
    struct sigaction action = {};
    action.sa_handler = onBudgetSpent;
    sigaction(SIGXCPU, &action, nullptr);
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t made;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &made) != 0) abort();
    return made;
  }();
  return timer;
}

// From now on, in the process's processor time; zero disarms.
void arm(time_t seconds) {
  itimerspec spec = {};
  spec.it_value.tv_sec = seconds;
  timer_settime(budgetTimer(), 0, &spec, nullptr);
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  arm(kBudgetSeconds);
  int result = __real_LLVMFuzzerTestOneInput(data, size);
  arm(0);
  return result;
}
