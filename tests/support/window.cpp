#include "support/window.h"

#include <unistd.h>

#include <cstdlib>

#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"

namespace {

// Two of the polling thread's 10 ms polls, and a margin.
const int kInputWaitMs = 30;

}  // namespace

void StartTestSystem() {
  static bool is_started = false;
  if (is_started) return;
  is_started = true;
  if (!getenv("DISPLAY")) StartPrivateXServer();
  System::Init();
}

void OpenFreshWindow(int width, int height, const KestWindowSettings& settings) {
  StartTestSystem();
  window()->ClearFrames();
  window()->Destroy();
  ASSERT_TRUE(window()->Create(width, height, false, settings));
}

void OpenWindowForInput(int width, int height) {
  ASSERT_TRUE(StartPrivateXServer());
  KestWindowSettings settings;
  settings.is_resizable = false;
  OpenFreshWindow(width, height, settings);
}

Window XWindowOf(KestWindow* window) {
  return window->GetOsData() ? window->GetOsData()->window : 0;
}

ProbeFrame* AddProbeFrame() {
  auto* probe = new ProbeFrame;
  window()->AddFrame(probe, kProbeDepth);
  return probe;
}

void ThinkFrames(int count) {
  for (int i = 0; i < count; i++) system()->Think();
}

void ThinkAfterInput(int count) {
  for (int i = 0; i < count; i++) {
    XFlush(TestDisplay());
    usleep(kInputWaitMs * 1000);
    system()->Think();
  }
}

void TypeKey(KeySym key) {
  TapKey(key);
  ThinkAfterInput();
}

void TypeText(const std::string& text) {
  for (char c : text) {
    SendText(std::string(1, c));
    ThinkAfterInput();
  }
}

void MovePointerTo(int x, int y) {
  int window_x, window_y;
  Os::GetWindowPosition(window()->GetOsData(), &window_x, &window_y);
  MovePointer(window_x + x, window_y + y);
}

void ClickAt(int x, int y, int button) {
  MovePointerTo(x, y);
  ThinkAfterInput();
  PressButton(button);
  ReleaseButton(button);
  ThinkAfterInput();
}
