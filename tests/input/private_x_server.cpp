/*
 * Forks an Xvfb that picks a free display number itself, reads that number back through a pipe and
 * exports it as DISPLAY.
 */
#include "private_x_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the server goes with the test process
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    const char *argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen",  "0",
                          "640x480x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    execvp("Xvfb", const_cast<char **>(argv));
    _exit(127);
  }
  // With the parent's copy closed, the child side holds the last write end, so a failed exec ends
  // the read below with an empty number instead of blocking it.
  close(fds[1]);
  // The server writes its display number once it accepts connections.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace

bool StartPrivateXServer() {
  static bool is_started = Start();
  return is_started;
}
