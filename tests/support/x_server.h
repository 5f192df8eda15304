// An X server of the test process's own. The input focus, the pointer and XTEST input
// belong to a whole server, so tests that type, click or need the focus must not share
// one with tests running beside them.
#ifndef TESTS_SUPPORT_X_SERVER_H
#define TESTS_SUPPORT_X_SERVER_H

#include <sys/types.h>

#include <string>

// How long Xvfb may take to accept connections before the start counts as failed: on a
// loaded machine it takes well over ten seconds.
constexpr int kXServerStartMs = 60000;

// Starts Xvfb (one 1280 x 1024 x 24 screen, no TCP) once per process and points
// DISPLAY at it; later calls give the first one's answer. The server ends with the
// process, however it ends (start it from the main thread). False, with a line on
// standard error, when no server answered within timeout_ms.
bool StartPrivateXServer(int timeout_ms = kXServerStartMs);

// A further server, for a test that takes one away under its clients: started as the
// private one, on a display of its own, and ended by Kill (at once, as a crash of the
// server would end it) or with the object. Clients are pointed at it by its name.
class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Start(int timeout_ms = kXServerStartMs);      // false, with a line on standard error
  const std::string& Name() const { return name_; }  // ":N"
  void Kill();

 private:
  pid_t pid_ = 0;
  std::string name_;
};

#endif  // TESTS_SUPPORT_X_SERVER_H
