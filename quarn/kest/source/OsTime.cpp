// The Os layer's clock and sleep over the monotonic clock.
#include <sched.h>
#include <time.h>

#include <cerrno>

#include "Os.h"

namespace {

int64_t MonotonicMicro() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Times count from the first reading, so that the millisecond clock fits an int for
// weeks of running whatever the machine's uptime.
int64_t ClockOrigin() {
  static const int64_t origin = MonotonicMicro();
  return origin;
}

}  // namespace

int Os::GetTime() { return int(GetTimeMicro() / 1000); }

int64_t Os::GetTimeMicro() {
  int64_t origin = ClockOrigin();
  return MonotonicMicro() - origin;
}

// Sleep(0) only yields the processor, as the polling waits expect.
void Os::Sleep(int ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  timespec left = {ms / 1000, long(ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
