#include "support/window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "Kest/Input.h"
#include "Kest/System.h"
#include "Os.h"
#include "OsInput.h"
#include "OsWindowData.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "OsX11.h"

namespace {

// A loaded machine keeps the polling thread waiting for a while, never for this long.
const int kPollDeadlineMs = 30000;

InputPollingThread* PollingThread() {
  OsWindowData* data = window()->GetOsData();
  return data ? data->polling_thread.get() : nullptr;
}

// Round trips on the test's connection and the library's: the server has taken every
// request sent so far, and the events it made for the window wait in the library's
// queue; the raw events are on the polling thread's connection.
void SyncWithServer() {
  if (TestDisplay()) XSync(TestDisplay(), False);
  if (OsGetDisplay()) XSync(OsGetDisplay(), False);
}

// Waits until the polling thread has completed two polls begun after now: the first
// reads whatever the server sent before, the second starts a poll later, so that the
// frame's time is past every event's by at least one 10 ms step.
void AwaitTwoPolls() {
  InputPollingThread* thread = PollingThread();
  if (!thread) return;
  long target = thread->GetPollCount() + 3;  // the poll under way may have begun before
  for (int waited_ms = 0; thread->GetPollCount() < target; waited_ms++) {
    if (waited_ms >= kPollDeadlineMs) {
      ADD_FAILURE() << "the polling thread did not poll for " << kPollDeadlineMs << " ms";
      return;
    }
    usleep(1000);
  }
}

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

unsigned long XWindowOf(KestWindow* window) {
  return window->GetOsData() ? window->GetOsData()->window : 0;
}

void WindowToScreen(int* x, int* y) {
  int window_x, window_y;
  Os::GetWindowPosition(window()->GetOsData(), &window_x, &window_y);
  *x += window_x;
  *y += window_y;
}

ProbeFrame* AddProbeFrame() {
  auto* probe = new ProbeFrame;
  window()->AddFrame(probe, kProbeDepth);
  return probe;
}

void ThinkFrames(int count) {
  for (int i = 0; i < count; i++) system()->Think();
}

bool ThinkUntil(const std::function<bool()>& predicate) {
  for (int i = 0; i < 200; i++) {
    if (predicate()) return true;
    ThinkAfterInput(1);
  }
  return predicate();
}

// ---- Input that runs frames ----------------------------------------------------------

void ThinkAfterInput(int count) {
  for (int i = 0; i < count; i++) {
    SyncWithServer();
    AwaitTwoPolls();
    system()->Think();
  }
}

void ThinkForInputTime(int ms) {
  struct Ticks : KeyListener {
    int ms = 0;
    Ticks() : KeyListener(true) {}
    void OnKeyEvent(const KeyEvent& event) override { ms += event.GetDt(); }
  } ticks;
  EXPECT_TRUE(ThinkUntil([&] { return ticks.ms >= ms; })) << ms << " ms of input";
}

void TypeKey(unsigned long keysym) {
  TapKey(keysym);
  ThinkAfterInput();
}

void TypeText(const std::string& text) {
  for (char c : text) {
    SendText(std::string(1, c));
    ThinkAfterInput();
  }
}

void MovePointerTo(int x, int y) {
  WindowToScreen(&x, &y);
  MovePointer(x, y);
}

void MovePointerToAndWait(int x, int y) {
  MovePointerTo(x, y);
  EXPECT_TRUE(ThinkUntil([&] { return input()->GetMouseX() == x && input()->GetMouseY() == y; }))
      << "the pointer at " << x << ", " << y;
}

void ClickAt(int x, int y, int button) {
  MovePointerToAndWait(x, y);
  PressButton(button);
  ReleaseButton(button);
  ThinkAfterInput(1);
}

void DoubleClickAt(int x, int y) {
  MovePointerToAndWait(x, y);
  for (int i = 0; i < 2; i++) {
    PressButton(1);
    ReleaseButton(1);
  }
  Settle();
}

const unsigned long kMarkerKeySym = XK_F9;

bool IsMarkerKeyRelease(const KeyEvent& event) { return event.IsRelease() && event.HasKey(kKeyF9); }

void Settle() {
  struct Watch : KeyListener {
    bool is_seen = false;
    Watch() : KeyListener(true) {}
    void OnKeyEvent(const KeyEvent& event) override {
      is_seen = is_seen || IsMarkerKeyRelease(event);
    }
  } watch;
  TapKey(kMarkerKeySym);
  ASSERT_TRUE(ThinkUntil([&] { return watch.is_seen; }));
}

// ---- Key scripts ---------------------------------------------------------------------

namespace {

// The script's words; a quoted text is one word, quotes kept.
std::vector<std::string> Words(const std::string& script) {
  std::vector<std::string> words;
  for (size_t i = 0; i < script.size();) {
    if (script[i] == ' ') {
      i++;
      continue;
    }
    size_t end = script[i] == '\'' ? script.find('\'', i + 1) + 1 : script.find(' ', i);
    if (end == std::string::npos || end == 0) end = script.size();
    words.push_back(script.substr(i, end - i));
    i = end;
  }
  return words;
}

// Sends the word's keys; how many keys it leaves held ('+Name' one, '-Name' minus one).
int SendWord(std::string word) {
  if (word[0] == '\'') {
    SendText(word.substr(1, word.size() - 2));
    return 0;
  }
  if (word[0] == '+' || word[0] == '-') {
    unsigned long key = KeySymNamed(word.substr(1));
    word[0] == '+' ? PressKey(key) : ReleaseKey(key);
    return word[0] == '+' ? 1 : -1;
  }
  std::vector<unsigned long> held;
  while (word.size() > 2 && word[1] == '-') {
    held.push_back(word[0] == 'C' ? XK_Control_L : XK_Shift_L);
    word = word.substr(2);
  }
  for (unsigned long key : held) PressKey(key);
  TapKey(KeySymNamed(word));
  for (unsigned long key : held) ReleaseKey(key);
  return 0;
}

}  // namespace

// A key held over frames would repeat once they last half a second: while one is held,
// the words run no frame.
void PlayKeys(const std::string& script) {
  int held = 0;
  for (const std::string& word : Words(script)) {
    held += SendWord(word);
    if (held == 0) ThinkAfterInput();
  }
  Settle();
}
