// The game library's root object: start-up and shutdown, the clock, frame pacing to
// the display, the frame rate, and thin forwards of the OS layer's services.
#ifndef KEST_SYSTEM_H
#define KEST_SYSTEM_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kest/Base.h"

class KestWindow;
class SoundManager;

// The time, sleep and refresh rate that the system object paces frames by. The OS's is
// the default; tests put their own in to make pacing exact.
class SystemClock {
 public:
  virtual ~SystemClock() {}
  virtual int GetTime() = 0;  // milliseconds
  virtual int64_t GetTimeMicro() = 0;
  virtual void Sleep(int ms) = 0;
  virtual int GetRefreshRate() = 0;  // Hz, 0 when unknown
};

class System {
 public:
  static const int kFpsSamples = 20;

  // Brings the library up; the instance lives until the process exits. First it tunes
  // the C library's heap for the whole process, so that steady frames reuse the memory
  // the GL driver frees each frame instead of taking it back from the system page by
  // page: blocks under 1 MB come from the heap (M_MMAP_THRESHOLD), and up to 32 MB freed
  // at the heap's top is kept (M_TRIM_THRESHOLD); larger blocks and more freed memory
  // still go back. Either is left as the user set it in the environment:
  // MALLOC_MMAP_THRESHOLD_ or MALLOC_TRIM_THRESHOLD_, or in GLIBC_TUNABLES.
  static void Init();
  static void ShutDown();

  // One frame: pacing, frame rate, OS messages, sound, the window. Returns the
  // milliseconds since the previous call.
  int Think();

  int GetTime() const;  // since the system object was made
  int64_t GetTimeMicro() const;
  float GetFps() const { return fps_; }
  int GetFrameCount() const { return frame_count_.load(std::memory_order_relaxed); }
  KestWindow* GetWindow() { return window_.get(); }
  SoundManager* GetSoundManager() { return sound_manager_.get(); }  // exists even with sound off

  void Sleep(int ms);
  void Sleep() { Sleep(0); }  // only yields the processor

  void ShowMessageBox(const std::string& title, const std::string& message);
  void ShowMessageBoxf(const std::string& title, const char* fmt, ...) KEST_PRINTF(3, 4);

  std::vector<std::pair<int, int>> GetFullScreenModes(int min_width, int min_height);
  // The directory's files whose names end in "." and one of the extensions (any file
  // when there are none).
  std::vector<std::string> ListFiles(const std::string& directory,
                                     const std::vector<std::string>& extensions);
  std::vector<std::string> ListSubdirectories(const std::string& directory);

  // Replaces the clock (null: the OS's again) and starts timing afresh from its present.
  void SetClock(SystemClock* clock);

 private:
  System();
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  void ResetTiming();
  void SampleFrameRate(int now);

  std::unique_ptr<KestWindow> window_;
  std::unique_ptr<SoundManager> sound_manager_;
  std::atomic<int> frame_count_{0};  // the log lines' frame: any thread may log a failure
  int refresh_countdown_ = 0;
  int refresh_rate_ = 0;
  int swap_time_ = 0;
  int start_time_ = 0;
  int last_frame_time_ = 0;
  int64_t start_time_micro_ = 0;
  float fps_ = 0;
  bool is_history_full_ = false;
  int history_index_ = 0;
  int sample_frames_[kFpsSamples] = {};
  int sample_times_[kFpsSamples] = {};
  SystemClock* clock_;
};

// The instance; null before System::Init.
System* system();

// "[frame seconds file:line] message", the log line format after start-up.
std::string TimedLogFormatter(const char* file, int line, const std::string& message);
// Shows a fatal error in a message box titled "Fatal Error".
void FatalErrorMessageBox(const std::string& message);

// Losing the X display ends the program. The handler runs once, on the first thread
// that finds the server gone, and must end the process without asking the server for
// anything; any other thread that finds it waits for ever. Null, the default, is the
// library's fatal path without the box, on the program's own thread. Where it installs
// its X handlers, at its first display connection, the library catches SIGPIPE with a
// handler that does nothing, unless the program has set its own action: a write to a
// server that has gone then comes here rather than ending the process. Programs the
// process starts get SIGPIPE at its default, as exec resets a caught signal.
typedef void (*DisplayLostHandler)(const char* display_name);
void SetDisplayLostHandler(DisplayLostHandler handler);

// The name of the X display once the connection to it is known gone: Xlib found it
// broken, or the server hung up on it. The GL driver talks to the server past Xlib and
// may fault on a reply that never came before Xlib finds out. Null otherwise. Takes no
// lock and no memory: a fatal signal's handler may ask.
const char* LostDisplayName();

#endif  // KEST_SYSTEM_H
