// The system object: start-up order, frame pacing, the frame-rate estimate, and the
// forwards of the OS layer.
#include "Kest/System.h"

#include <cstdlib>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "Kest/Sound.h"
#include "Os.h"

namespace {

System* gSystem = nullptr;

const int kRefreshReadPeriod = 1000;  // ms between readings of the refresh rate
const int kFpsSamplePeriod = 50;      // ms at least between frame-rate samples

class OsClock : public SystemClock {
 public:
  int GetTime() override { return Os::GetTime(); }
  int64_t GetTimeMicro() override { return Os::GetTimeMicro(); }
  void Sleep(int ms) override { Os::Sleep(ms); }
  int GetRefreshRate() override { return Os::GetRefreshRate(); }
};

OsClock gOsClock;

bool HasExtension(const std::string& name, const std::string& extension) {
  size_t length = extension.size();
  return length < name.size() && name[name.size() - length - 1] == '.' &&
         name.compare(name.size() - length, length, extension) == 0;
}

#ifdef __GLIBC__

// Each frame the GL driver builds a scene of several megabytes and frees it again. By
// default the C library hands that memory back to the system after every frame, and
// the next frame takes it back one page fault at a time: a thousand or more a frame.
// The smallest limits that keep the frame benchmarks' steady frames free of faults:
// blocks under 1 MB come from the heap (the engine takes one of 0.5-1 MB a frame), and
// up to 32 MB freed at its top stays there (the widget gallery frees 28-32 MB a frame).
// Larger blocks, and more memory freed at once, go back to the system as before.
const int kHeapMmapThreshold = 1 << 20;
const int kHeapTrimThreshold = 32 << 20;

// Whether the user set the C library's parameter: by its variable (MALLOC_TRIM_THRESHOLD_)
// or as a tunable in GLIBC_TUNABLES (glibc.malloc.trim_threshold=...:...).
bool IsHeapParameterSet(const char* variable, const char* tunable) {
  if (getenv(variable)) return true;
  const char* tunables = getenv("GLIBC_TUNABLES");
  if (!tunables) return false;
  size_t length = strlen(tunable);
  for (const char* entry = tunables; entry; entry = strchr(entry, ':')) {
    if (*entry == ':') entry++;
    if (strncmp(entry, tunable, length) == 0 && entry[length] == '=') return true;
  }
  return false;
}

void SetHeapParameter(int parameter, int value, const char* variable, const char* tunable) {
  if (!IsHeapParameterSet(variable, tunable)) mallopt(parameter, value);
}

#endif

void KeepHeapBetweenFrames() {
#ifdef __GLIBC__
  SetHeapParameter(M_MMAP_THRESHOLD, kHeapMmapThreshold, "MALLOC_MMAP_THRESHOLD_",
                   "glibc.malloc.mmap_threshold");
  SetHeapParameter(M_TRIM_THRESHOLD, kHeapTrimThreshold, "MALLOC_TRIM_THRESHOLD_",
                   "glibc.malloc.trim_threshold");
#endif
}

}  // namespace

System* system() { return gSystem; }

// Without the heap, so that the fatal paths' lines have this layout too.
static size_t TimedLogLine(char* out, size_t size, const char* file, int line,
                           const char* message) {
  int frame = gSystem ? gSystem->GetFrameCount() : 0;
  double seconds = gSystem ? gSystem->GetTime() / 1000.0 : 0.0;
  return FormatTo(out, size, "[%3df %7.3fs %10s:%4d] %s\n", frame, seconds, file, line, message);
}

std::string TimedLogFormatter(const char* file, int line, const std::string& message) {
  return LogLineText(TimedLogLine, file, line, message);
}

// The exit that follows runs the GL driver's exit handlers before System::ShutDown,
// which was registered before the driver was loaded: the window closes here, while the
// driver is still whole.
void FatalErrorMessageBox(const std::string& message) {
  if (!gSystem) {
    Os::DisplayMessage("Fatal Error", message);
    return;
  }
  gSystem->ShowMessageBox("Fatal Error", message);
  if (KestWindow* window = gSystem->GetWindow()) window->Destroy();
}

void SetDisplayLostHandler(DisplayLostHandler handler) { Os::SetDisplayLostHandler(handler); }

const char* LostDisplayName() { return Os::LostDisplayName(); }

// The timed lines come first: the parts made with the system log what they found (the
// sound manager, a missing sound device), at frame 0 and 0 seconds.
void System::Init() {
  if (gSystem) return;
  SetLogLineFormatter(TimedLogLine);
  KeepHeapBetweenFrames();
  Os::Init();
  gSystem = new System;
  atexit(System::ShutDown);
  Input::InitDerivedKeys();
  InitDefaultFrameStyle(nullptr);
  SetFatalErrorHandler(FatalErrorMessageBox);
}

// The instance stays reachable while it goes: frames on their way out may still ask
// for system(), and find window() and input() null.
void System::ShutDown() {
  if (!gSystem) return;
  delete gSystem;
  gSystem = nullptr;
}

System::System()
    : window_(std::make_unique<KestWindow>()),
      sound_manager_(std::make_unique<SoundManager>()),
      clock_(&gOsClock) {
  ResetTiming();
}

// The sound manager, then the window; window() is null while the window goes.
System::~System() {
  sound_manager_.reset();
  window_.reset();
  CloseFreeTypeLibrary();
  ClearFrameStyle();
  Os::ShutDown();
}

void System::ResetTiming() {
  refresh_countdown_ = refresh_rate_ = swap_time_ = 0;
  start_time_ = last_frame_time_ = clock_->GetTime();
  start_time_micro_ = clock_->GetTimeMicro();
  fps_ = 0;
  is_history_full_ = false;
  history_index_ = 0;
}

void System::SetClock(SystemClock* clock) {
  clock_ = clock ? clock : &gOsClock;
  ResetTiming();
}

int System::GetTime() const { return clock_->GetTime() - start_time_; }

int64_t System::GetTimeMicro() const { return clock_->GetTimeMicro() - start_time_micro_; }

void System::Sleep(int ms) { clock_->Sleep(ms); }

// Waits for the display: the previous frame, plus its buffer swap, plus one refresh
// period; only while vertical sync is asked for.
int System::Think() {
  bool is_vsync = window_->GetVSync();
  if (refresh_countdown_ <= 0 && is_vsync) {
    refresh_rate_ = clock_->GetRefreshRate();
    refresh_countdown_ = kRefreshReadPeriod;
  }
  int now = clock_->GetTime();
  if (is_vsync) {
    int target = last_frame_time_ + swap_time_ + (refresh_rate_ > 0 ? 1000 / refresh_rate_ : 0);
    while (now < target) {
      clock_->Sleep(target - now);
      now = clock_->GetTime();
    }
  }
  int dt = now - last_frame_time_;
  refresh_countdown_ -= dt;
  last_frame_time_ = now;
  SampleFrameRate(now);

  Os::Think();
  sound_manager_->Think();
  swap_time_ = window_->Think(dt);
  frame_count_++;
  return dt;
}

// A ring of 20 samples at least 50 ms apart; the estimate spans from the oldest to the
// newest, so it needs two samples before it says anything.
void System::SampleFrameRate(int now) {
  int previous = (history_index_ + kFpsSamples - 1) % kFpsSamples;
  bool is_first = history_index_ == 0 && !is_history_full_;
  if (!is_first && now < sample_times_[previous] + kFpsSamplePeriod) return;
  sample_frames_[history_index_] = frame_count_;
  sample_times_[history_index_] = now;
  int oldest = is_history_full_ ? (history_index_ + 1) % kFpsSamples : 0;
  if (oldest != history_index_)
    fps_ = float(sample_frames_[history_index_] - sample_frames_[oldest]) * 1000 /
           float(sample_times_[history_index_] - sample_times_[oldest]);
  history_index_ = (history_index_ + 1) % kFpsSamples;
  is_history_full_ = is_history_full_ || history_index_ == 0;
}

void System::ShowMessageBox(const std::string& title, const std::string& message) {
  Os::DisplayMessage(title, message);
}

void System::ShowMessageBoxf(const std::string& title, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string message = FormatV(fmt, args);
  va_end(args);
  ShowMessageBox(title, message);
}

std::vector<std::pair<int, int>> System::GetFullScreenModes(int min_width, int min_height) {
  std::vector<std::pair<int, int>> modes;
  for (const auto& mode : Os::GetFullScreenModes())
    if (mode.first >= min_width && mode.second >= min_height) modes.push_back(mode);
  return modes;
}

std::vector<std::string> System::ListFiles(const std::string& directory,
                                           const std::vector<std::string>& extensions) {
  std::vector<std::string> names;
  for (const std::string& name : Os::ListFiles(directory)) {
    bool passes = extensions.empty();
    for (const std::string& extension : extensions)
      passes = passes || HasExtension(name, extension);
    if (passes) names.push_back(name);
  }
  return names;
}

std::vector<std::string> System::ListSubdirectories(const std::string& directory) {
  return Os::ListSubdirectories(directory);
}
