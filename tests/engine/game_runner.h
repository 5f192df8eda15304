// Runs the real engine binary on a small test game in a fresh directory, and drives
// it from outside as a user would: keys through XTEST, the window's pixels read back.
#ifndef QUARN_TESTS_GAME_RUNNER_H
#define QUARN_TESTS_GAME_RUNNER_H

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct _XDisplay;

class GameRun {
 public:
  // files: relative path -> content, e.g. {"data/main.lua", "..."}. wrap.lua, util.lua,
  // ui.lua and the font are added unless the map names them.
  explicit GameRun(std::map<std::string, std::string> files, bool add_defaults = true);
  ~GameRun();

  void Start(const std::vector<std::string> &args = {"--noreport"});
  // Waits for the process to end; returns its exit code (or 128 + signal).
  int Wait(int timeout_ms = 30000);
  bool WaitForLog(const std::string &text, int timeout_ms = 20000);
  std::string Log() const;
  const std::string &Dir() const { return dir_; }
  pid_t Pid() const { return pid_; }

  // Input as a user gives it, once the window is up.
  void PressKey(const char *keysym_name);
  void ReleaseKey(const char *keysym_name);
  void TapKey(const char *keysym_name);
  void CloseWindowAsWindowManager();

  // The window's client area as 0xRRGGBB pixels, read from the X server.
  bool Capture(std::vector<uint32_t> *pixels, int *width, int *height);

  static std::string BuiltinScript(const std::string &name);

 private:
  unsigned long FindWindow();
  void Sync();

  std::string dir_;
  pid_t pid_ = -1;
  int exit_code_ = -1;
  _XDisplay *display_ = nullptr;
};

// Starts an X server of this test process's own and points DISPLAY at it, so that the
// game's window keeps the keyboard focus whatever other tests do; stopped at exit.
bool usePrivateXServer();

// Lines of the log that contain text, in order.
std::vector<std::string> linesWith(const std::string &log, const std::string &text);
// Position of the first line holding text at or after from; npos when there is none.
size_t findLine(const std::string &log, const std::string &text, size_t from = 0);

#endif  // QUARN_TESTS_GAME_RUNNER_H
