// Programs the tests run as child processes: started from an argument vector (never
// through a shell), with the environment, working directory and output files asked for.
#ifndef TESTS_SUPPORT_PROCESS_H
#define TESTS_SUPPORT_PROCESS_H

#include <sys/types.h>

#include <cstddef>

#include <functional>
#include <string>
#include <vector>

#include "support/patience.h"

// How a child starts; its standard input is always /dev/null.
struct ProcessOptions {
  // NAME=value entries over the inherited environment, or, with inherit_environment
  // false, the whole environment.
  std::vector<std::string> environment;
  bool inherit_environment = true;
  std::string directory;    // the working directory; empty keeps the test's
  std::string output;       // the file that takes standard output; empty shares the test's
  std::string errors;       // the same for standard error
  std::vector<int> closed;  // of 0, 1 and 2, those the child starts without
};

class Process {
 public:
  static constexpr int kTimedOut = -1;    // Wait's answer when it had to kill the process
  static constexpr int kNotStarted = -2;  // the program could not be started

  Process() = default;
  ~Process();  // kills and reaps a process still running
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // argv[0] is looked up on PATH unless it holds a '/'. False when it cannot start.
  bool Start(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  // Waits up to timeout_ms (forever when negative) for the end: the exit code, or 128
  // + the signal that ended it; kTimedOut after killing a process that did not end.
  int Wait(int timeout_ms = -1);
  // Whether the process has ended, without waiting for it.
  bool HasEnded();
  pid_t GetPid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int exit_code_ = kNotStarted;
  bool is_running_ = false;
};

// Until is_done() holds, while the process runs: false once it has ended without (a last
// look after the end counts) or after limit_ms.
bool AwaitWhileRunning(Process& process, const std::function<bool()>& is_done,
                       int limit_ms = kPatienceMs);

// Runs the program to its end (see Process::Wait), or gives kNotStarted.
int RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {},
               int timeout_ms = -1);

// Runs the program to its end with its standard output and error collected.
struct ProcessOutput {
  int exit_code = Process::kNotStarted;
  std::string out, err;
};
ProcessOutput RunCollectingOutput(const std::vector<std::string>& argv,
                                  ProcessOptions options = {});

// Whether the process is stopped by a signal (SIGSTOP and the like).
bool IsStopped(pid_t pid);

// The address space a process has in use (its VmSize) in bytes; 0 when unknown. A
// process's own is AddressSpaceInUse(getpid()).
size_t AddressSpaceInUse(pid_t pid);

#endif  // TESTS_SUPPORT_PROCESS_H
