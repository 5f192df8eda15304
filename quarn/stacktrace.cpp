// Stack traces: the platform's unwinder collects the return addresses, which never
// faults on a damaged frame chain the way a walk of saved frame pointers can.
#include "stacktrace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "Kest/Base.h"
#include "args.h"
#include "log_history.h"
#include "os.h"
#include "util.h"

extern char** environ;

namespace {

bool addr2line = false;
int addr2line_set_by = 0;
FlagDeclaration addr2line_flag("addr2line", &addr2line, &addr2line_set_by, false,
                               "Call addr2line for stack traces");

constexpr int kMaxFrames = 20;

// Into addresses (kMaxFrames of them at most): their count. No heap once prepared.
__attribute__((noinline)) int collectReturnAddresses(void** addresses) {
  void* frames[kMaxFrames + 2];
  int count = backtrace(frames, kMaxFrames + 2);
  // Frame 0 is this function, frame 1 printStackTrace: the trace starts at its caller.
  for (int i = 2; i < count; i++) addresses[i - 2] = frames[i];
  return count > 2 ? count - 2 : 0;
}

constexpr const char* kBareAddress = "  %016zx";

std::string bareAddress(void* address) { return strPrintf(kBareAddress, size_t(address)); }

// The executable's load address; addresses elsewhere lie in shared libraries, JIT code
// or nowhere, and the executable's symbols would name them wrongly.
uintptr_t executableBase() {
  Dl_info self;
  return dladdr(reinterpret_cast<void*>(&printStackTrace), &self) ? uintptr_t(self.dli_fbase) : 0;
}

bool isInExecutable(void* address, uintptr_t base) {
  Dl_info info;
  return base != 0 && dladdr(address, &info) && uintptr_t(info.dli_fbase) == base;
}

// addr2line wants addresses relative to the executable's load address (it is PIE),
// and one byte back from the return address, inside the call.
std::string addressInExecutable(void* address, uintptr_t base) {
  return strPrintf("%08zx", size_t(uintptr_t(address) - 1 - base));
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct NamedFrame {
  std::string location, name;
};

// The executable's frames (offsets from its load address) as addr2line and c++filt name
// them. False when a tool failed: the trace then ends without its closing line.
bool nameFrames(const std::vector<std::string>& offsets, std::vector<NamedFrame>* frames) {
  std::vector<std::string> command = {"addr2line", "-f", "-e", exeName()};
  command.insert(command.end(), offsets.begin(), offsets.end());
  std::string output;
  if (!runAndCapture(command, &output)) {
    LOG("Couldn't call addr2line\n");
    return false;
  }
  std::vector<std::string> lines = splitLines(output);
  std::vector<std::string> demangle = {"c++filt", "-n", "-s", "gnu-v3"};
  for (size_t i = 0; i < lines.size(); i += 2) {
    frames->push_back({i + 1 < lines.size() ? lines[i + 1] : "", ""});
    demangle.push_back(lines[i]);
  }
  if (!runAndCapture(demangle, &output)) {
    LOG("Couldn't call c++filt\n");
    return false;
  }
  std::vector<std::string> names = splitLines(output);
  frames->resize(std::min(frames->size(), names.size()));
  for (size_t i = 0; i < frames->size(); i++) {
    std::string& name = (*frames)[i].name = names[i];
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
  }
  return true;
}

// The executable's frames named, the others as bare addresses, innermost first.
bool printNamedTrace(const std::vector<void*>& addresses) {
  uintptr_t base = executableBase();
  std::vector<std::string> offsets;
  for (void* address : addresses)
    if (isInExecutable(address, base)) offsets.push_back(addressInExecutable(address, base));
  // Both tools read standard input when they are given nothing to name.
  std::vector<NamedFrame> frames;
  if (!offsets.empty() && !nameFrames(offsets, &frames)) return false;
  size_t next = 0;
  for (void* address : addresses) {
    if (!isInExecutable(address, base)) {
      LOG("%s", bareAddress(address).c_str());
    } else if (next < frames.size()) {
      LOG("  %s - %s", frames[next].location.c_str(), frames[next].name.c_str());
      next++;
    }
  }
  return true;
}

}  // namespace

bool runAndCapture(const std::vector<std::string>& argv, std::string* output) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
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

// Without the flag addr2line it takes no heap. The tools need the heap and a process
// of their own; a crash by a signal has no trace at all.
__attribute__((noinline)) void printStackTrace() {
  CRASH_LOG("Stacktracing\n");
  void* addresses[kMaxFrames];
  int count = collectReturnAddresses(addresses);
  if (addr2line) {
    if (!printNamedTrace(std::vector<void*>(addresses, addresses + count))) return;
  } else {
    for (int i = 0; i < count; i++) CRASH_LOG(kBareAddress, size_t(addresses[i]));
  }
  CRASH_LOG("\n");
}

void prepareStackTrace() {
  void* frame;
  backtrace(&frame, 1);
}
