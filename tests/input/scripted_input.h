// An input object over a scripted host: the test says which OS events each frame
// brings and at what time, and sees what reaches the window and the listeners.
#ifndef TESTS_INPUT_SCRIPTED_INPUT_H
#define TESTS_INPUT_SCRIPTED_INPUT_H

#include <memory>
#include <string>
#include <vector>

#include "Kest/Input.h"
#include "OsInput.h"

// "press A", "release Left shift", "repeat Gui confirm", "tick"...
std::string Describe(const KeyEvent& event);

struct ScriptedHost : InputHost {
  std::vector<OsKeyEvent> pending;
  int now = 0;
  int cursor_x = 0, cursor_y = 0;
  bool num_lock = false, caps_lock = false;
  int window_x = 0, window_y = 0, width = 640, height = 480;
  bool in_focus = true;
  int num_joysticks = 0;
  int refreshes = 0;
  bool cursor_shown = true;
  std::vector<std::string>* log = nullptr;  // window and listener deliveries, in order

  std::vector<OsKeyEvent> TakeEvents() override {
    std::vector<OsKeyEvent> events;
    events.swap(pending);
    events.emplace_back(now, cursor_x, cursor_y, num_lock, caps_lock);
    return events;
  }
  void RefreshJoysticks() override { refreshes++; }
  int GetNumJoysticks() override { return num_joysticks; }
  void GetWindowPosition(int* x, int* y) override { *x = window_x, *y = window_y; }
  void GetWindowSize(int* w, int* h) override { *w = width, *h = height; }
  bool IsWindowInFocus() override { return in_focus; }
  void ShowMouseCursor(bool is_shown) override { cursor_shown = is_shown; }
  void SetMousePosition(int x, int y) override { cursor_x = x, cursor_y = y; }
  void OnKeyEvent(const KeyEvent& event) override {
    if (log) log->push_back("window " + Describe(event));
  }
  bool RunFrame() override { return false; }
};

class ScriptedInput {
 public:
  ScriptedInput();
  ~ScriptedInput();

  Input& in() { return *input_; }
  ScriptedHost& host() { return *host_; }

  // Queue OS events stamped with time t.
  void Key(const KeyId& key, float amount, int t);
  void Press(const KeyId& key, int t) { Key(key, 1, t); }
  void Release(const KeyId& key, int t) { Key(key, 0, t); }
  void Motion(int dx, int dy, int t);
  // One frame that ends at time t; returns what the window received, ticks left out.
  std::vector<std::string> Frame(int t, bool lost_focus = false);
  // Every delivery of the last frame, ticks included.
  const std::vector<std::string>& Log() const { return log_; }
  int TicksInLastFrame() const;

 private:
  ScriptedHost* host_;
  std::unique_ptr<Input> input_;
  std::vector<std::string> log_;
  int last_frame_time_ = 0;
};

#endif  // TESTS_INPUT_SCRIPTED_INPUT_H
