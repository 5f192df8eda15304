#include "support/window.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"

namespace {

// Two of the polling thread's 10 ms polls, and a margin.
const int kInputWaitMs = 30;

KeySym KeySymOf(char c) {
  if (c == '\n') return XK_Return;
  if (c == '\t') return XK_Tab;
  if (c < ' ' || c > '~') throw std::invalid_argument("TypeText types printable ASCII only");
  return KeySym(c);  // the keysyms of printable ASCII are its codes
}

// The key that types the keysym on the main keyboard, and whether with Shift: the
// lowest keycode that has it on its first two levels (XKeysymToKeycode would take a
// keypad key for '(').
KeyCode MainKeyFor(Display *d, KeySym key, bool *is_shifted) {
  int min_code, max_code;
  XDisplayKeycodes(d, &min_code, &max_code);
  for (int code = min_code; code <= max_code; code++)
    for (int level = 0; level < 2; level++)
      if (XkbKeycodeToKeysym(d, KeyCode(code), 0, level) == key) {
        *is_shifted = level == 1;
        return KeyCode(code);
      }
  throw std::invalid_argument("no key types " + std::string(XKeysymToString(key)));
}

void TapCode(Display *d, KeyCode code) {
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
}

}  // namespace

void StartTestSystem() {
  static bool is_started = false;
  if (is_started) return;
  is_started = true;
  if (!getenv("DISPLAY")) StartPrivateXServer();
  System::Init();
}

void OpenFreshWindow(int width, int height, const KestWindowSettings &settings) {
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

Window XWindowOf(KestWindow *window) {
  return window->GetOsData() ? window->GetOsData()->window : 0;
}

ProbeFrame *AddProbeFrame() {
  auto *probe = new ProbeFrame;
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

void TypeText(const std::string &text) {
  for (char c : text) {
    SendText(std::string(1, c));
    ThinkAfterInput();
  }
}

void SendText(const std::string &text) {
  Display *d = TestDisplay();
  for (char c : text) {
    bool is_shifted = false;
    KeyCode code = MainKeyFor(d, KeySymOf(c), &is_shifted);
    if (is_shifted) PressKey(XK_Shift_L);
    TapCode(d, code);
    if (is_shifted) ReleaseKey(XK_Shift_L);
  }
  XFlush(d);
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
