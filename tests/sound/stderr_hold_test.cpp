// Standard error held while the sound device is probed: the libraries' noise waits in a
// scratch file, but a sanitizer's report always reaches the real standard error, also
// when the process ends on it (as ThreadSanitizer's halt_on_error does mid-probe).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "SoundStderrHold.h"

extern "C" void __sanitizer_report_error_summary(const char* summary) __attribute__((weak));

namespace {

TEST(StderrHold, SanitizerReportsAreNeverHeld) {
  if (__sanitizer_report_error_summary == nullptr) GTEST_SKIP() << "no sanitizer runtime";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  unsetenv("ALSOFT_LOGLEVEL");
  // The process ends while the hold lives: the scratch file goes with it.
  EXPECT_EXIT(
      {
        StderrHold hold;
        fputs("held noise\n", stderr);
        __sanitizer_report_error_summary("SUMMARY: report during the probe");
        _exit(66);
      },
      testing::ExitedWithCode(66), "SUMMARY: report during the probe");
  // After the hold the reports go to standard error as before.
  EXPECT_EXIT(
      {
        {
          StderrHold hold;
          hold.Release(false);
        }
        __sanitizer_report_error_summary("SUMMARY: report after the probe");
        _exit(66);
      },
      testing::ExitedWithCode(66), "SUMMARY: report after the probe");
}

}  // namespace
