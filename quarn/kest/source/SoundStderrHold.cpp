#include "SoundStderrHold.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

// The sanitizer runtimes, in the builds that link one, write their reports to standard
// error by default. A process that halts on its first report (TSan's halt_on_error) may
// end while standard error is held, and the report would go with the scratch file.
extern "C" {
void __sanitizer_set_report_fd(void* fd) __attribute__((weak));
const char* __sanitizer_get_report_path() __attribute__((weak));
}

namespace {

void SetReportFd(int fd) {
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
}

// A runtime told to log to files (log_path) names one; then nothing needs moving.
bool DoesSanitizerReportToStderr() {
  if (__sanitizer_set_report_fd == nullptr || __sanitizer_get_report_path == nullptr) return false;
  const char* path = __sanitizer_get_report_path();
  return path == nullptr || *path == '\0';
}

}  // namespace

StderrHold::StderrHold() {
  if (getenv("ALSOFT_LOGLEVEL") != nullptr) return;
  fflush(stderr);
  held_ = tmpfile();
  if (held_ == nullptr) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
    Release(false);
    return;
  }
  if (DoesSanitizerReportToStderr()) {
    SetReportFd(saved_);
    is_report_moved_ = true;
  }
}

void StderrHold::Release(bool show) {
  if (held_ == nullptr) return;
  fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    if (is_report_moved_) SetReportFd(STDERR_FILENO);
    close(saved_);
  }
  if (show) {
    rewind(held_);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, held_)) > 0) fwrite(buffer, 1, n, stderr);
  }
  fclose(held_);
  held_ = nullptr;
  saved_ = -1;
  is_report_moved_ = false;
}
