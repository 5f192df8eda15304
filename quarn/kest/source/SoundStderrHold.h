// Standard error held in a scratch file while the sound libraries look for a device.
#ifndef KEST_SOUND_STDERR_HOLD_H
#define KEST_SOUND_STDERR_HOLD_H

#include <cstdio>

// The libraries behind OpenAL (ALSA among them) write a score of their own error lines
// to standard error when there is no sound device, where the layer's one notice says
// it all. While a hold lives, standard error goes to a scratch file, shown afterwards
// only when asked (a device did open: then it may matter). A user who sets
// ALSOFT_LOGLEVEL asked for the libraries' messages and sees them as they come. A
// sanitizer's report is never held: it goes to the real standard error at once.
class StderrHold {
 public:
  StderrHold();
  ~StderrHold() { Release(true); }
  StderrHold(const StderrHold&) = delete;
  StderrHold& operator=(const StderrHold&) = delete;

  // Standard error back as it was; what was held is shown or dropped.
  void Release(bool show);

 private:
  FILE* held_ = nullptr;
  int saved_ = -1;
  bool is_report_moved_ = false;
};

#endif  // KEST_SOUND_STDERR_HOLD_H
