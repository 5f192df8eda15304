/*
 * Runs child processes for tests and collects how they ended. Start() spawns the child, and
 * HasEnded() or Wait() reaps it and stores its exit code; is_running_ is true exactly while a
 * child is still to be reaped, so no pid is waited for twice. RunProcess and RunCollectingOutput
 * wrap that sequence, while the functions at the end watch a process from outside through /proc.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/files.h"

extern char** environ;

namespace {

// The inherited environment with the given entries put over it, or those alone.
std::vector<std::string> EnvironmentFor(const ProcessOptions& options) {
  std::vector<std::string> result;
  if (options.inherit_environment)
    for (char** entry = environ; *entry; entry++) result.push_back(*entry);
  for (const std::string& entry : options.environment) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("not NAME=value: " + entry);
    // The length takes in the equals sign, so an entry for PATH= replaces PATH=/bin but leaves
    // PATHS=x alone.
    size_t name_length = equals + 1;
    auto same_name = [&](const std::string& e) {
      return e.compare(0, name_length, entry, 0, name_length) == 0;
    };
    bool replaced = false;
    for (std::string& e : result)
      if (same_name(e)) e = entry, replaced = true;
    if (!replaced) result.push_back(entry);
  }
  return result;
}

// The pointers lead into the given strings, which must stay alive and unchanged while they are
// used. The closing null is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(&s[0]);
  pointers.push_back(nullptr);
  return pointers;
}

// A death by signal is reported as a shell does it: SIGKILL, signal 9, gives 137.
int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Process::~Process() {
  if (!is_running_) return;
  kill(pid_, SIGKILL);
  // The killed child is reaped too, so it does not stay behind as a zombie.
  waitpid(pid_, nullptr, 0);
}

bool Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options) {
  std::vector<std::string> args = argv, env = EnvironmentFor(options);
  std::vector<char*> arg_pointers = Pointers(args), env_pointers = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  int flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (!options.output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), flags, 0644);
  if (!options.errors.empty())
    posix_spawn_file_actions_addopen(&actions, 2, options.errors.c_str(), flags, 0644);
  // File actions run in the order they were added. Closing after the opens lets a test take away
  // even a redirected descriptor, and changing directory last means relative output paths start
  // from the parent's directory.
  for (int fd : options.closed) posix_spawn_file_actions_addclose(&actions, fd);
  if (!options.directory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  // A name without a slash is looked up in PATH; one with a slash is used as a path.
  auto spawn = strchr(args[0].c_str(), '/') ? posix_spawn : posix_spawnp;
  int rc =
      spawn(&pid_, args[0].c_str(), &actions, nullptr, arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  is_running_ = rc == 0;
  exit_code_ = kNotStarted;
  return is_running_;
}

bool Process::HasEnded() {
  if (!is_running_) return true;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child is still running.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  is_running_ = false;
  exit_code_ = ExitCodeOf(status);
  return true;
}

int Process::Wait(int timeout_ms) {
  // A negative timeout waits without limit; the loop below then ends at once, because HasEnded()
  // is already true.
  if (is_running_ && timeout_ms < 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    is_running_ = false;
    exit_code_ = ExitCodeOf(status);
  }
  for (int waited = 0; !HasEnded(); waited += 5) {
    // The end is checked before the limit, so a timeout of 0 still gives the code of a child that
    // has already ended.
    if (waited >= timeout_ms) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      is_running_ = false;
      exit_code_ = kTimedOut;
      break;
    }
    usleep(5000);
  }
  return exit_code_;
}

int RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options,
               int timeout_ms) {
  Process process;
  if (!process.Start(argv, options)) return Process::kNotStarted;
  return process.Wait(timeout_ms);
}

// The options are a copy, so setting the two paths does not touch the caller's. Both files are
// read before dir goes out of scope and removes them.
ProcessOutput RunCollectingOutput(const std::vector<std::string>& argv, ProcessOptions options) {
  TempDir dir("quarn-output");
  options.output = dir.Path("out");
  options.errors = dir.Path("err");
  ProcessOutput result;
  result.exit_code = RunProcess(argv, options);
  result.out = ReadFile(options.output);
  result.err = ReadFile(options.errors);
  return result;
}

// The state is the field after the command's name, which is in parentheses and may hold
// any character.
bool IsStopped(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t name_end = stat.rfind(')');
  // Searching from the right copes with a name such as "a) b". A process that is gone gives an
  // empty text and so false.
  return name_end != std::string::npos && stat.compare(name_end, 3, ") T") == 0;
}

size_t AddressSpaceInUse(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // The kernel gives VmSize in kB, so 2048 becomes 2097152 bytes; without such a line the answer
  // is 0.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return size_t(std::stoll(line.substr(7))) * 1024;
  return 0;
}

bool AwaitWhileRunning(Process& process, const std::function<bool()>& is_done, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    // The end is noted before is_done() is asked. In the other order, a process that finished its
    // work and exited between the two checks would be taken for a failure.
    bool has_ended = process.HasEnded();
    if (is_done()) return true;
    if (has_ended) return false;
    usleep(10000);
  }
  return false;
}
