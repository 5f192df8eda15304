// Stack traces: the platform's unwinder collects the return addresses, which never
// faults on a damaged frame chain the way a walk of saved frame pointers can.
#include "stacktrace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>

#include "Kest/Base.h"
#include "args.h"
#include "os.h"
#include "util.h"

extern char **environ;

namespace {

bool addr2line = false;
int addr2line_set_by = 0;
FlagDeclaration addr2line_flag("addr2line", &addr2line, &addr2line_set_by, false,
                               "Call addr2line for stack traces");

constexpr int kMaxFrames = 20;

__attribute__((noinline)) std::vector<void *> collectReturnAddresses() {
  void *frames[kMaxFrames + 2];
  int count = backtrace(frames, kMaxFrames + 2);
  // Frame 0 is this function, frame 1 printStackTrace: the trace starts at its caller.
  std::vector<void *> addresses;
  for (int i = 2; i < count && int(addresses.size()) < kMaxFrames; i++)
    addresses.push_back(frames[i]);
  return addresses;
}

// addr2line wants addresses relative to the executable's load address (it is PIE),
// and one byte back from the return address, inside the call.
std::string addressInExecutable(void *address) {
  Dl_info info;
  uintptr_t value = uintptr_t(address) - 1;
  if (dladdr(address, &info) && info.dli_fbase) value -= uintptr_t(info.dli_fbase);
  return strPrintf("%08zx", size_t(value));
}

std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// False when a tool failed: the trace then ends without its closing line.
bool printNamedTrace(const std::vector<void *> &addresses) {
  std::vector<std::string> command = {"addr2line", "-f", "-e", exeName()};
  for (void *address : addresses) command.push_back(addressInExecutable(address));
  std::string output;
  if (!runAndCapture(command, &output)) {
    LOG("Couldn't call addr2line\n");
    return false;
  }
  std::vector<std::string> lines = splitLines(output);
  std::vector<std::pair<std::string, std::string>> entries;
  for (size_t i = 0; i < lines.size(); i += 2)
    entries.push_back({lines[i], i + 1 < lines.size() ? lines[i + 1] : ""});

  std::vector<std::string> demangle = {"c++filt", "-n", "-s", "gnu-v3"};
  for (auto &entry : entries) demangle.push_back(entry.first);
  if (!runAndCapture(demangle, &output)) {
    LOG("Couldn't call c++filt\n");
    return false;
  }
  std::vector<std::string> names = splitLines(output);
  for (size_t i = 0; i < names.size() && i < entries.size(); i++) {
    std::string name = names[i];
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    LOG("  %s - %s", entries[i].second.c_str(), name.c_str());
  }
  return true;
}

}  // namespace

bool runAndCapture(const std::vector<std::string> &argv, std::string *output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  output->clear();
  if (rc == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof(buffer))) > 0) output->append(buffer, size_t(n));
  }
  close(pipe_fds[0]);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

__attribute__((noinline)) void printStackTrace() {
  LOG("Stacktracing\n");
  std::vector<void *> addresses = collectReturnAddresses();
  if (addr2line) {
    if (!printNamedTrace(addresses)) return;
  } else {
    for (void *address : addresses) LOG("  %016zx", size_t(address));
  }
  LOG("\n");
}
