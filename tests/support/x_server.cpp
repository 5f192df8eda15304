#include "support/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {

pid_t gServerPid = 0;
pid_t gStarterPid = 0;  // a child forked by a death test leaves the server alone
int gLaunches = 0;      // each launch draws other display numbers

void Reap(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Asks the server to end, and ends it after two seconds: the test's exit must not wait
// on a server that hangs.
void StopServer() {
  if (gServerPid <= 0 || getpid() != gStarterPid) return;
  kill(gServerPid, SIGTERM);
  for (int i = 0; i < 200; i++) {
    if (waitpid(gServerPid, nullptr, WNOHANG) == gServerPid) return;
    usleep(10000);
  }
  Reap(gServerPid);
}

// Runs Xvfb on the display number; only async-signal-safe calls after the fork, as
// the test may already have threads.
pid_t LaunchXvfb(int number, int answer_fd) {
  std::string display = ":" + std::to_string(number), fd = std::to_string(answer_fd);
  const char* argv[] = {"Xvfb",         display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                        "1280x1024x24", "-nolisten",     "tcp",        "-noreset", nullptr};
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test process
  if (getppid() != parent) _exit(1);
  fcntl(answer_fd, F_SETFD, 0);  // the server writes its answer here
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  execvp("Xvfb", const_cast<char**>(argv));
  _exit(127);
}

// The display number the server writes once it accepts connections; empty when it
// ended first (the number was taken) or gave no answer within timeout_ms.
std::string AwaitAnswer(int fd, int timeout_ms, bool* timed_out) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string answer;
  char c;
  *timed_out = false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait = {fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, int(left.count())) <= 0) {
      *timed_out = true;
      return "";
    }
    if (read(fd, &c, 1) != 1) return "";
    if (c == '\n') return answer;
    answer += c;
  }
}

// Display numbers drawn at random far above those of xvfb-run and desktops; a taken
// one makes Xvfb end at once, and the next is tried. The server's pid, with its display
// (":N"), or 0.
pid_t Launch(int timeout_ms, std::string* display) {
  std::mt19937 numbers(unsigned(getpid()) ^ unsigned(time(nullptr)) ^ unsigned(gLaunches++));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (int attempt = 0; attempt < 30; attempt++) {
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                       deadline - std::chrono::steady_clock::now())
                       .count());
    if (left <= 0) break;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 0;
    pid_t pid = LaunchXvfb(1000 + int(numbers() % 30000), fds[1]);
    close(fds[1]);
    bool timed_out = false;
    std::string answer = pid > 0 ? AwaitAnswer(fds[0], left, &timed_out) : "";
    close(fds[0]);
    if (pid > 0 && !answer.empty()) {
      *display = ":" + answer;
      return pid;
    }
    if (pid > 0) Reap(pid);
    if (timed_out) break;
  }
  fprintf(stderr, "no private X server: Xvfb did not answer within %d ms\n", timeout_ms);
  return 0;
}

bool Start(int timeout_ms) {
  std::string display;
  pid_t pid = Launch(timeout_ms, &display);
  if (pid == 0) return false;
  gServerPid = pid;
  gStarterPid = getpid();
  setenv("DISPLAY", display.c_str(), 1);
  atexit(StopServer);
  return true;
}

}  // namespace

bool StartPrivateXServer(int timeout_ms) {
  static bool is_running = Start(timeout_ms);
  return is_running;
}

XServer::~XServer() { Kill(); }

bool XServer::Start(int timeout_ms) {
  Kill();
  pid_ = Launch(timeout_ms, &name_);
  return pid_ != 0;
}

void XServer::Kill() {
  if (pid_ > 0) Reap(pid_);
  pid_ = 0;
}
