#include "poll_stops.h"

#include <signal.h>

#include <cstdlib>

#include "support/x_input.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>

std::string startStoppingAtPointer(GameRun& run, ScopedEnv& env) {
  std::string stop_file = run.Dir() + "/stop-at-pointer";
  env.Set("LD_PRELOAD", QUARN_POINTER_STOPS);
  env.Set("QUARN_POINTER_STOP", stop_file);
  // A sanitizer's runtime would refuse to come after the preloaded library.
  const char* asan = getenv("ASAN_OPTIONS");
  env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
  run.Start();
  return stop_file;
}

bool goOnToTheNextPoll(GameRun& run, const std::string& stop_file) {
  WriteFile(stop_file, "");
  XSync(TestDisplay(), False);
  kill(run.Pid(), SIGCONT);
  return run.WaitForStop();
}
