/*
 * Runs the game binary as a child process in a directory of its own and drives it from outside
 * through X. The constructor writes the game's files there, Start launches the binary with its
 * errors going to log.txt, and the waiting calls then poll that process, its log and its files.
 * Keys, close requests and screen captures go through the test's X display. The free functions
 * build small images in memory, restore environment variables, and prepare and read back what a
 * failing game leaves behind.
 */
#include "game_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/x_input.h"
#include "support/x_server.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

const char* kWrap = R"(function generic_wrap(f, ...) return f(...) end
)";
const char* kUtil = "util = {}\n";
const char* kUi = R"(function UI_Key(name, char, kind) end
function gcstep() end
function fuckshit() return nil end
function de_fuckshit(s) end
function render(id) end
)";

}  // namespace

std::string GameRun::BuiltinScript(const std::string& name) {
  if (name == "wrap.lua") return kWrap;
  if (name == "util.lua") return kUtil;
  // Any name but the two above gets the UI script; an unknown name is not reported.
  return kUi;
}

GameRun::GameRun(std::map<std::string, std::string> files, bool add_defaults) : dir_("quarn-game") {
  if (getenv("QUARN_KEEP_GAMES") != nullptr) dir_.Keep();
  if (add_defaults) {
    for (const char* name : {"wrap.lua", "util.lua", "ui.lua"}) {
      std::string path = std::string("data/") + name;
      // A file the caller supplied wins, so a default fills a gap and does not overwrite.
      if (!files.count(path)) files[path] = BuiltinScript(name);
    }
    if (!files.count("Vizez.ede")) files["Vizez.ede"] = ReadFile(DEJAVU_SANS);
  }
  for (auto& file : files) WriteFile(dir_.Path(file.first), file.second);
}

void GameRun::Start(const std::vector<std::string>& args) {
  ProcessOptions options;
  // A display_ already set goes to the child as DISPLAY; otherwise a private server has to come up
  // before the launch.
  if (!display_.empty())
    options.environment.push_back("DISPLAY=" + display_);
  else if (!StartPrivateXServer())
    throw std::runtime_error("no X server for the game");
  std::vector<std::string> argv = {std::string(QUARN_BINARY_DIR) + "/bin/quarn"};
  argv.insert(argv.end(), args.begin(), args.end());
  options.directory = dir_.Path();
  options.output = "/dev/null";
  options.errors = dir_.Path("log.txt");
  options.closed = closed_;
  if (!process_.Start(argv, options)) throw std::runtime_error("cannot start " + argv[0]);
}

int GameRun::Wait(int timeout_ms) { return process_.Wait(timeout_ms); }

std::string GameRun::Log() const { return ReadFile(dir_.Path("log.txt")); }

bool GameRun::WaitForLog(const std::string& text, int timeout_ms) {
  // The whole log is read again at each check, so text written before this call counts too.
  return AwaitWhileRunning(
      process_, [&] { return Log().find(text) != std::string::npos; }, timeout_ms);
}

bool GameRun::WaitForFile(const std::string& name, int timeout_ms) {
  // Existence alone is tested: the file may still be empty or half written when this returns true.
  return AwaitWhileRunning(
      process_, [&] { return access(dir_.Path(name).c_str(), F_OK) == 0; }, timeout_ms);
}

bool GameRun::WaitForStop(int timeout_ms) {
  return AwaitWhileRunning(
      process_, [&] { return IsStopped(Pid()); }, timeout_ms);
}

// The game's window, by the engine's title: under a window manager it is inside the
// manager's frame, which FindTopLevelWindow looks into.
unsigned long GameRun::FindWindow() {
  if (TestDisplay() == nullptr) throw std::runtime_error("no X display");
  return WaitForViewableWindow("Plimsade");
}

void GameRun::PressKey(const char* keysym_name) { ::PressKey(KeySymNamed(keysym_name)); }

void GameRun::ReleaseKey(const char* keysym_name) { ::ReleaseKey(KeySymNamed(keysym_name)); }

// The server takes the press (a round trip) before the release is sent: the game's
// polling thread has both, in order, however loaded the machine.
void GameRun::TapKey(const char* keysym_name) {
  PressKey(keysym_name);
  XSync(TestDisplay(), False);
  ReleaseKey(keysym_name);
  XSync(TestDisplay(), False);
}

void GameRun::CloseWindowAsWindowManager() {
  Window window = FindWindow();
  if (window == 0) throw std::runtime_error("the game's window did not appear");
  SendCloseRequest(window);
}

// On false the three outputs are left as they were. On success pixels holds the rows from the top
// down, width values to a row, with anything above the low 24 bits masked off.
bool GameRun::Capture(std::vector<uint32_t>* pixels, int* width, int* height) {
  Window window = FindWindow();
  if (window == 0) return false;
  Display* d = TestDisplay();
  XWindowAttributes attributes;
  XGetWindowAttributes(d, window, &attributes);
  XImage* image =
      XGetImage(d, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  *width = attributes.width;
  *height = attributes.height;
  pixels->resize(size_t(*width) * *height);
  for (int y = 0; y < *height; y++)
    for (int x = 0; x < *width; x++)
      (*pixels)[size_t(y) * *width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
  XDestroyImage(image);
  return true;
}

std::string bmp24(int width, int height, const std::vector<uint32_t>& pixels) {
  // Rows are padded to a multiple of 4 bytes: a width of 3 takes 9 bytes and becomes 12, while 32
  // takes 96 and needs no padding.
  int row_bytes = (width * 3 + 3) & ~3;
  std::string file = "BM";
  // Writes the low bytes of v, least significant first, so a pixel 0xRRGGBB comes out as blue,
  // green, red.
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) file += char((v >> (8 * i)) & 0xFF);
  };
  // The pixel data starts at 54, after a 14-byte file header and a 40-byte info header; a 32 by 32
  // image makes a file of 54 + 96 * 32 = 3126 bytes.
  put(54 + row_bytes * height, 4), put(0, 4), put(54, 4);
  put(40, 4), put(width, 4), put(height, 4), put(1, 2), put(24, 2);  // one plane, 24 bits
  for (int i = 0; i < 6; i++) put(0, 4);   // uncompressed, sizes and colours
  for (int y = height - 1; y >= 0; y--) {  // bottom-up
    for (int x = 0; x < width; x++) put(pixels[size_t(y) * width + x], 3);
    file.append(row_bytes - width * 3, '\0');
  }
  return file;
}

std::string twoGreyBox() {
  std::vector<uint32_t> pixels;
  // Bit 2 of x ^ y flips every 4 pixels, giving a checkerboard of 4 by 4 squares: (0,0) is grey,
  // (4,0) white, (4,4) grey again.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) pixels.push_back(((x ^ y) & 4) ? 0xFFFFFF : 0xA0A0A0);
  return bmp24(32, 32, pixels);
}

std::string tga(int width, int height, const std::vector<uint32_t>& pixels, int bits) {
  std::string file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // uncompressed true colour
  // Sizes are two bytes, low byte first: 300 is written as 44, 1.
  file += {char(width & 0xFF), char(width >> 8), char(height & 0xFF), char(height >> 8)};
  file += {char(bits), char(bits == 32 ? 0x28 : 0x20)};  // top-left origin, alpha bits
  for (uint32_t p : pixels) {
    file += {char(p & 0xFF), char((p >> 8) & 0xFF), char((p >> 16) & 0xFF)};
    if (bits == 32) file += char(0xFF);
  }
  return file;
}

std::string tga(int width, int height, const std::function<uint32_t(int x, int y)>& color) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) pixels.push_back(color(x, y));
  return tga(width, height, pixels);
}

ScopedEnv::~ScopedEnv() {
  // Newest first, so a variable changed twice ends at its first value: going from a to b to c
  // saves a, then b, and undoing restores b, then a.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
}

void ScopedEnv::Set(const char* name, const std::string& value) {
  Save(name);
  setenv(name, value.c_str(), 1);
}

void ScopedEnv::Unset(const char* name) {
  Save(name);
  unsetenv(name);
}

void ScopedEnv::Save(const char* name) {
  const char* old = getenv(name);
  // The value is copied because a later setenv may invalidate the pointer. An unset variable is
  // kept apart from an empty one, so the destructor can unset it again.
  saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
}

std::string reportInto(GameRun& run, ScopedEnv* env) {
  std::string bin = run.Dir() + "/bin", tmp = run.Dir() + "/tmp";
  std::filesystem::create_directories(tmp);
  // The script writes its arguments one per line under a temporary name, then renames the file, so
  // reporter-args.txt appears only when complete.
  WriteFile(
      bin + "/reporter-release",
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../reporter-args.tmp\"\n"
      "mv \"$(dirname \"$0\")/../reporter-args.tmp\" \"$(dirname \"$0\")/../reporter-args.txt\"\n");
  chmod((bin + "/reporter-release").c_str(), 0755);
  env->Set("PATH", bin + ":" + getenv("PATH"));
  env->Set("TMPDIR", tmp);
  // A sanitizer build leaves the faults to the engine's handler.
  const char* asan = getenv("ASAN_OPTIONS");
  env->Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":handle_segv=0:handle_sigbus=0");
  return tmp;
}

std::vector<std::string> dumpsIn(const std::string& dir) {
  std::vector<std::string> found;
  // rfind from position 0 matches a prefix only. The directory's order is unspecified, so the
  // result is unsorted.
  for (auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().filename().string().rfind("vmk", 0) == 0) found.push_back(entry.path());
  return found;
}

std::vector<std::string> reporterArgs(GameRun& run) {
  std::string path = run.Dir() + "/reporter-args.txt";
  // A fatal ASSERT cannot be used in a function that returns a value, so reading goes on after a
  // failure here.
  EXPECT_TRUE(AwaitFile(path)) << "the reporter did not run";
  std::vector<std::string> args;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) args.push_back(line);
  return args;
}

std::vector<std::string> linesWith(const std::string& log, const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) result.push_back(line);
  return result;
}

void expectInOrder(const std::string& log, const std::vector<const char*>& texts) {
  size_t at = 0;
  for (const char* text : texts) {
    size_t found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << log;
    // The next search starts one past this match's start, so a text listed twice needs two
    // occurrences, though matches may overlap.
    at = found + 1;
  }
}

void exhaustMemoryBy(GameRun& run, const char* way, int headroom_mb) {
  rlim_t size = AddressSpaceInUse(run.Pid());
  ASSERT_GT(size, 0u);
  rlimit limit;
  // The current limits are read first so that the hard limit goes back unchanged and only the soft
  // one moves.
  ASSERT_EQ(prlimit(run.Pid(), RLIMIT_AS, nullptr, &limit), 0);
  limit.rlim_cur = size + (rlim_t(headroom_mb) << 20);
  ASSERT_EQ(prlimit(run.Pid(), RLIMIT_AS, &limit, nullptr), 0);
  // Written last, so whatever watches for this file acts with the lower limit already in force.
  WriteFile(run.Dir() + "/" + way, "now");
}

// Returns whether the box appeared; it does not wait for the box to close.
bool DismissFatalErrorBox() {
  unsigned long box = WaitForViewableWindow("Fatal Error");
  if (box != 0) SendCloseRequest(box);
  return box != 0;
}
