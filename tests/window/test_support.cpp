/*
 * Gives window tests a display, a started System and ways to drive and inspect windows.
 * OpenFreshWindow leads through StartTestSystem, which launches Xvfb only when DISPLAY is unset,
 * then rebuilds the shared window. A test wanting its own server must start it before anything
 * connects, because later connections read DISPLAY. ThinkFrames advances the System, while the
 * frames record sizes and pixels for checking.
 */
#include "test_support.h"
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"

namespace {

pid_t gServerPid = 0;

void StopPrivateXServer() {
  if (gServerPid <= 0) return;
  kill(gServerPid, SIGTERM);
  waitpid(gServerPid, nullptr, 0);
  gServerPid = 0;
}

bool LaunchXvfbOn(int number) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
           "1280x1024x24", "-nolisten", "tcp", static_cast<char *>(nullptr));
    // _exit skips the atexit handlers and stdio buffers inherited from the test process.
    _exit(127);
  }
  // With the parent's copy of the write end closed, a server that dies without answering ends the
  // read at once instead of after the ten-second poll.
  close(fds[1]);
  std::string answer;
  pollfd wait = {fds[0], POLLIN, 0};
  char c;
  while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') answer += c;
  close(fds[0]);
  if (answer.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  gServerPid = pid;
  setenv("DISPLAY", (":" + answer).c_str(), 1);
  atexit(StopPrivateXServer);
  return true;
}

// Display numbers drawn at random far above the usual ones; a taken one makes Xvfb
// exit at once, and the next is tried.
bool LaunchXvfb() {
  // Mixing in the pid gives processes started in the same second different number sequences.
  std::srand(unsigned(getpid()) * 2654435761u ^ unsigned(time(nullptr)));
  for (int attempt = 0; attempt < 30; attempt++)
    if (LaunchXvfbOn(1000 + std::rand() % 30000)) return true;
  return false;
}

}  // namespace

bool StartPrivateXServer() {
  // The static keeps a failure too, so later calls don't retry.
  static bool is_running = LaunchXvfb();
  return is_running;
}

void StartTestSystem() {
  static bool is_started = false;
  if (is_started) return;
  is_started = true;
  if (!getenv("DISPLAY")) StartPrivateXServer();
  System::Init();
}

Display *TestDisplay() {
  static Display *display = XOpenDisplay(nullptr);
  return display;
}

Window XWindowOf(KestWindow *window) {
  return window->GetOsData() ? window->GetOsData()->window : 0;
}

void ThinkFrames(int count) {
  for (int i = 0; i < count; i++) system()->Think();
}

// ASSERT_TRUE leaves only this function; the calling test runs on unless it checks for a fatal
// failure.
void OpenFreshWindow(int width, int height, const KestWindowSettings &settings) {
  StartTestSystem();
  window()->ClearFrames();
  window()->Destroy();
  ASSERT_TRUE(window()->Create(width, height, false, settings));
}

void SendCloseRequest(Window window) {
  Display *d = TestDisplay();
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // An empty event mask delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &event);
  XSync(d, False);
}

void ColorFrame::Render() {
  renders_++;
  glColor4f(color_.r, color_.g, color_.b, color_.a);
  glBegin(GL_QUADS);
  glVertex2i(GetX(), GetY());
  glVertex2i(GetX() + GetWidth(), GetY());
  glVertex2i(GetX() + GetWidth(), GetY() + GetHeight());
  glVertex2i(GetX(), GetY() + GetHeight());
  glEnd();
}

void ColorFrame::OnWindowResize(int width, int height) {
  KestFrame::OnWindowResize(width, height);
  last_resize_width_ = width;
  last_resize_height_ = height;
}

void ProbeFrame::Render() {
  width_ = GetWindow()->GetWidth();
  height_ = GetWindow()->GetHeight();
  rgba_.assign(size_t(width_) * height_ * 4, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
}

unsigned ProbeFrame::Pixel(int x, int y) const {
  // Real colours fit in 24 bits, so this value can't be mistaken for one; before the first Render
  // every position gets it.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  // OpenGL stores the bottom row first, so y is flipped: in a 200x100 picture, (3, 0) reads row
  // 99, at byte (99 * 200 + 3) * 4 = 79212.
  const unsigned char *p = &rgba_[(size_t(height_ - 1 - y) * width_ + x) * 4];
  return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
}
