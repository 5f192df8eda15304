// Operating-system services (see os.h), over POSIX and Linux's /proc.
#include "os.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Kest/Base.h"
#include "debug.h"
#include "init.h"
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

std::string tempDir() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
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
    LOG("Couldn't stat file %s", loc_exename.c_str());
    ENGINE_ASSERT(0);
  }
  return int(std::min<off_t>(status.st_size, INT_MAX));
}

void debugOutput(const std::string& line) { fputs(line.c_str(), stderr); }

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

// mkstemp makes the file itself, readable by this user alone: no one can slip one in
// under the name between choosing and opening it.
std::string tempFileName() {
  std::string pattern = tempDir() + "/vmkXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) return "";
  close(fd);
  return name.data();
}

void spawnProcess(const std::string& exe, const std::vector<std::string>& params) {
  LOG("%s", exe.c_str());
  for (size_t i = 0; i < params.size(); i++)
    ENGINE_ASSERT(std::count(params[i].begin(), params[i].end(), '"') == 0);
  // An argument vector: no text in a parameter can change what runs.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& param : params) argv.push_back(const_cast<char*>(param.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ);
  ENGINE_ASSERT(spawned == 0);
}
