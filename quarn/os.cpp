// Operating-system services (see os.h), over POSIX and Linux's /proc.
#include "os.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Kest/Base.h"
#include "debug.h"
#include "init.h"
#include "log_history.h"
#include "parse.h"

extern char** environ;

namespace {

std::string loc_exename;
InitCallbackRegistration locate_registration(locateExecutable, -100);

// Enough for the log lines, the scripts' state, the dump and starting the reporter.
constexpr size_t kCrashReserveBytes = size_t(8) << 20;
std::atomic<void*> crash_reserve{nullptr};

bool fileExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// The target of a symbolic link; empty when it is none.
std::string readLink(const std::string& link) {
  std::vector<char> target(PATH_MAX);
  ssize_t length = readlink(link.c_str(), target.data(), target.size());
  return length > 0 && size_t(length) < target.size() ? std::string(target.data(), size_t(length))
                                                      : "";
}

std::string homeDir() {
  const char* home = getenv("HOME");
  if (home != nullptr && *home != 0) return home;
  struct passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

}  // namespace

const std::string directory_delimiter = "/";

void locateExecutable(int* argc, const char*** argv) {
  locateExecutableFrom("/proc/self/exe", argc, argv);
}

void locateExecutableFrom(const std::string& self_link, int* argc, const char*** argv) {
  ENGINE_ASSERT(*argc >= 1);
  loc_exename = readLink(self_link);
  if (loc_exename.empty() || !fileExists(loc_exename)) {
    loc_exename = (*argv)[0];
    if (!fileExists(loc_exename)) loc_exename += ".exe";
  }
  exeFileSize();  // ends the process when it still cannot be found
}

std::string exeName() { return loc_exename; }

int exeFileSize() {
  ENGINE_ASSERT(loc_exename.size());
  struct stat status;
  if (stat(loc_exename.c_str(), &status) != 0) {
    CRASH_LOG("Couldn't stat file %s", loc_exename.c_str());  // the crash path asks too
    ENGINE_ASSERT(0);
  }
  return int(std::min<off_t>(status.st_size, INT_MAX));
}

// A message's own trailing newline and the formatter's end the line once, as in the dump.
void debugOutput(const char* line, size_t length) {
  while (length > 1 && line[length - 1] == '\n' && line[length - 2] == '\n') length--;
  writeAll(STDERR_FILENO, line, length);
}

void debugOutput(const std::string& line) { debugOutput(line.data(), line.size()); }

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= size_t(written);
  }
  return true;
}

// Writable, so that it counts where the system limits commitments as well as where it
// limits address space; never touched, so it takes no memory.
void reserveCrashMemory() {
  void* block =
      mmap(nullptr, kCrashReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block != MAP_FAILED) crash_reserve.store(block);
}

void releaseCrashMemory() {
  if (void* block = crash_reserve.exchange(nullptr)) munmap(block, kCrashReserveBytes);
}

void terminateNow() { _exit(1); }

std::string appDataDir() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
  const char* data_home = getenv("XDG_DATA_HOME");
  std::string dir =
      data_home != nullptr && data_home[0] == '/' ? data_home : homeDir() + "/.local/share";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/Orvanel/";
}

int makeDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : -1; }

// Every directory along the folder, from the root down; existing ones are passed over.
void makeAppDataDirs() {
  ENGINE_ASSERT(directory_delimiter.size() == 1);
  std::string folder = appDataDir();
  std::string path = folder.compare(0, 1, directory_delimiter) == 0 ? directory_delimiter : "";
  for (const std::string& component : tokenize(folder, directory_delimiter)) {
    if (!path.empty() && path != directory_delimiter) path += directory_delimiter;
    path += component;
    makeDir(path);
  }
}

bool tempDirInto(char* out, size_t size) {
  const char* tmp = getenv("TMPDIR");
  size_t length = FormatTo(out, size, "%s", tmp != nullptr && *tmp != 0 ? tmp : "/tmp");
  if (length >= size) return false;
  while (length > 1 && out[length - 1] == '/') out[--length] = 0;
  return true;
}

// mkstemp makes the file itself, readable by this user alone: no one can slip one in
// under the name between choosing and opening it.
int makeTempFile(const char* dir, char* path, size_t size) {
  if (FormatTo(path, size, "%s/vmkXXXXXX", dir) >= size) return -1;
  return mkstemp(path);
}

std::string tempFileName() {
  char dir[PATH_MAX], path[PATH_MAX];
  int fd = tempDirInto(dir, sizeof(dir)) ? makeTempFile(dir, path, sizeof(path)) : -1;
  if (fd < 0) return "";
  close(fd);
  return path;
}

void spawnProcess(const std::string& exe, const std::vector<std::string>& params) {
  std::vector<const char*> argv = {exe.c_str()};
  for (const std::string& param : params) argv.push_back(param.c_str());
  argv.push_back(nullptr);
  spawnDetached(argv.data());
}

// An argument vector: no text in a parameter can change what runs. The mask and the
// dispositions are the starting thread's, which may block most signals (the GL
// driver's threads do) or be a signal handler's: the program gets the defaults, so
// that it can be interrupted and stopped. posix_spawn takes no heap and runs no fork
// handlers.
void spawnDetached(const char* const* argv) {
  CRASH_LOG("%s", argv[0]);
  for (int i = 1; argv[i] != nullptr; i++) ENGINE_ASSERT(strchr(argv[i], '"') == nullptr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int spawned =
      posix_spawnp(&pid, argv[0], nullptr, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attributes);
  ENGINE_ASSERT(spawned == 0);
}
