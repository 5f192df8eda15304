// Runs the real engine binary on a small test game in a fresh directory, and drives
// it from outside as a user would: keys through XTEST, the window's pixels read back.
// Every game runs on the test process's private X server, where the only windows are
// the game's own.
#ifndef QUARN_TESTS_GAME_RUNNER_H
#define QUARN_TESTS_GAME_RUNNER_H

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/process.h"

class GameRun {
 public:
  // files: relative path -> content, e.g. {"data/main.lua", "..."}. wrap.lua, util.lua,
  // ui.lua and the font are added unless the map names them. QUARN_KEEP_GAMES in the
  // environment keeps the directory.
  explicit GameRun(std::map<std::string, std::string> files, bool add_defaults = true);

  // The X server the game runs on (":N"); the test's private one unless named.
  void UseDisplay(const std::string& name) { display_ = name; }
  // Of the game's descriptors 0, 1 and 2, those it starts without (its log goes with 2).
  void CloseStandardFiles(std::vector<int> fds) { closed_ = std::move(fds); }
  // Throws std::runtime_error when the engine or the X server cannot start.
  void Start(const std::vector<std::string>& args = {"--noreport"});
  // Waits for the process to end: its exit code, 128 + signal, or Process::kTimedOut.
  int Wait(int timeout_ms = kPatienceMs);
  bool HasEnded() { return process_.HasEnded(); }
  bool WaitForLog(const std::string& text, int timeout_ms = kPatienceMs);
  // Until the file, relative to the game's directory, exists or the game has ended.
  bool WaitForFile(const std::string& name, int timeout_ms = kPatienceMs);
  // Until the game is stopped by a signal or has ended.
  bool WaitForStop(int timeout_ms = kPatienceMs);
  std::string Log() const;
  const std::string& Dir() const { return dir_.Path(); }
  pid_t Pid() const { return process_.GetPid(); }

  // Input as a user gives it, once the window is up; keys by keysym name ("a", "F12").
  void PressKey(const char* keysym_name);
  void ReleaseKey(const char* keysym_name);
  void TapKey(const char* keysym_name);
  void CloseWindowAsWindowManager();

  // The window's client area as 0xRRGGBB pixels, read from the X server.
  bool Capture(std::vector<uint32_t>* pixels, int* width, int* height);

  static std::string BuiltinScript(const std::string& name);

 private:
  unsigned long FindWindow();

  TempDir dir_;
  std::string display_;
  std::vector<int> closed_;
  Process process_;  // declared after dir_: it ends before the directory goes
};

// Answers the library's "Fatal Error" box of the game as a window manager's close button
// would; false when no box came.
bool DismissFatalErrorBox();

// Pictures for test games, of width x height pixels given as 0xRRGGBB, rows top down,
// or as a colour for each (x, y); the engine reads a picture's format from its content,
// whatever its name. TGAs are 32-bit with opaque alpha, or 24-bit without alpha.
std::string bmp24(int width, int height, const std::vector<uint32_t>& pixels);
std::string tga(int width, int height, const std::vector<uint32_t>& pixels, int bits = 32);
std::string tga(int width, int height, const std::function<uint32_t(int x, int y)>& color);
// A 32x32 BMP in two greys, so that neighbouring texels differ: the benchmarks' sprite.
std::string twoGreyBox();

// Environment variables for the games started while it lives; the old values come back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv();
  void Set(const char* name, const std::string& value);
  void Unset(const char* name);

 private:
  void Save(const char* name);

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// With the report on: a reporter first on the PATH that writes its arguments to
// "reporter-args.txt" in the game's directory, and the dump in a directory of the
// game's own, which is returned.
std::string reportInto(GameRun& run, ScopedEnv* env);
// The crash dumps ("vmk...") in the directory.
std::vector<std::string> dumpsIn(const std::string& dir);
// The reporter's arguments (see reportInto), once it has written them.
std::vector<std::string> reporterArgs(GameRun& run);

// Lines of the log that contain text, in order.
std::vector<std::string> linesWith(const std::string& log, const std::string& text);

// Each text occurs in the log, after the one before it.
void expectInOrder(const std::string& log, const std::vector<const char*>& texts);

// The game's address space may grow by headroom_mb MB from now on; then its script is
// asked to fill it, in the way named (a file of that name appears in its directory).
void exhaustMemoryBy(GameRun& run, const char* way, int headroom_mb = 64);

#endif  // QUARN_TESTS_GAME_RUNNER_H
