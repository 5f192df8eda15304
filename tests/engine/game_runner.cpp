#include "game_runner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace {

const char *kWrap = R"(function generic_wrap(f, ...) return f(...) end
)";
const char *kUtil = "util = {}\n";
const char *kUi = R"(function UI_Key(name, char, kind) end
function gcstep() end
function fuckshit() return nil end
function de_fuckshit(s) end
function render(id) end
)";

void writeFile(const std::string &path, const std::string &content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

pid_t private_server = -1;

void stopPrivateXServer() {
  if (private_server > 0) {
    kill(private_server, SIGTERM);
    waitpid(private_server, nullptr, 0);
  }
}

}  // namespace

bool usePrivateXServer() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  private_server = fork();
  if (private_server < 0) return false;
  if (private_server == 0) {
    // The server goes with this test process, however it ends, and holds none of
    // its output open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  atexit(stopPrivateXServer);
  return true;
}

std::string GameRun::BuiltinScript(const std::string &name) {
  if (name == "wrap.lua") return kWrap;
  if (name == "util.lua") return kUtil;
  return kUi;
}

GameRun::GameRun(std::map<std::string, std::string> files, bool add_defaults) {
  char templ[] = "/tmp/quarn-game-XXXXXX";
  if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = templ;
  if (add_defaults) {
    for (const char *name : {"wrap.lua", "util.lua", "ui.lua"}) {
      std::string path = std::string("data/") + name;
      if (!files.count(path)) files[path] = BuiltinScript(name);
    }
    if (!files.count("Vizez.ede"))
      files["Vizez.ede"] = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  }
  for (auto &file : files) writeFile(dir_ + "/" + file.first, file.second);
}

GameRun::~GameRun() {
  if (pid_ > 0 && exit_code_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (display_) XCloseDisplay(display_);
  if (!dir_.empty() && getenv("QUARN_KEEP_GAMES") == nullptr) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

void GameRun::Start(const std::vector<std::string> &args) {
  std::string exe = std::string(QUARN_BINARY_DIR) + "/bin/quarn";
  std::vector<std::string> argv_strings = {exe};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (auto &a : argv_strings) argv.push_back(&a[0]);
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string log = dir_ + "/log.txt";
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
  int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + exe);
}

int GameRun::Wait(int timeout_ms) {
  if (exit_code_ >= 0) return exit_code_;
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_code_;
    }
    sleepMs(10);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  exit_code_ = 999;  // hung
  return exit_code_;
}

std::string GameRun::Log() const { return readFile(dir_ + "/log.txt"); }

bool GameRun::WaitForLog(const std::string &text, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (Log().find(text) != std::string::npos) return true;
    int status = 0;
    if (exit_code_ < 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return Log().find(text) != std::string::npos;
    }
    sleepMs(10);
  }
  return false;
}

void GameRun::Sync() {
  if (display_ == nullptr) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("no X display");
  }
}

unsigned long GameRun::FindWindow() {
  Sync();
  for (int tries = 0; tries < 500; tries++) {
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count);
    for (unsigned i = 0; i < count; i++) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, children[i], &attributes) &&
          attributes.map_state == IsViewable && attributes.c_class == InputOutput &&
          attributes.width > 200) {
        Window found = children[i];
        XFree(children);
        return found;
      }
    }
    if (children) XFree(children);
    sleepMs(10);
  }
  return 0;
}

void GameRun::PressKey(const char *keysym_name) {
  Sync();
  KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym_name));
  XTestFakeKeyEvent(display_, code, True, 0);
  XFlush(display_);
}

void GameRun::ReleaseKey(const char *keysym_name) {
  Sync();
  KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym_name));
  XTestFakeKeyEvent(display_, code, False, 0);
  XFlush(display_);
}

void GameRun::TapKey(const char *keysym_name) {
  PressKey(keysym_name);
  sleepMs(60);
  ReleaseKey(keysym_name);
}

void GameRun::CloseWindowAsWindowManager() {
  Window window = FindWindow();
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

bool GameRun::Capture(std::vector<uint32_t> *pixels, int *width, int *height) {
  Window window = FindWindow();
  if (window == 0) return false;
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, window, &attributes);
  XImage *image =
      XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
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

std::vector<std::string> linesWith(const std::string &log, const std::string &text) {
  std::vector<std::string> result;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) result.push_back(line);
  return result;
}

size_t findLine(const std::string &log, const std::string &text, size_t from) {
  return log.find(text, from);
}
