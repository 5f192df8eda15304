/*
 * Plays scripted OS events into a real Input and turns its deliveries into text. Key and Motion
 * queue events in the host; Frame then sets the clock, runs one Think and picks the window's lines
 * from the log that the host filled meanwhile. The log lasts until the next Frame.
 */
#include "scripted_input.h"

#include <algorithm>

namespace {

void InitDerivedKeysOnce() {
  // A local static is initialised once per process, however many ScriptedInputs the tests make.
  static bool done = (Input::InitDerivedKeys(), true);
  (void)done;
}

}  // namespace

std::string Describe(const KeyEvent& event) {
  static const char* const kKinds[] = {"tick", "release", "press", "repeat", "double"};
  std::string text = kKinds[event.GetType()];
  for (const KeyId& key : event.GetKeys())
    text += (&key == &event.GetKeys()[0] ? " " : ", ") + key.GetName();
  return text;
}

ScriptedInput::ScriptedInput() {
  InitDerivedKeysOnce();
  auto host = std::make_unique<ScriptedHost>();
  // The raw pointer is taken before the move, since Input holds the host afterwards.
  host_ = host.get();
  host_->log = &log_;
  input_ = std::make_unique<Input>(std::move(host));
  SetCurrentInput(input_.get());
}

ScriptedInput::~ScriptedInput() { SetCurrentInput(nullptr); }

void ScriptedInput::Key(const KeyId& key, float amount, int t) {
  host_->pending.emplace_back(key, amount, t, host_->cursor_x, host_->cursor_y, host_->num_lock,
                              host_->caps_lock);
}

void ScriptedInput::Motion(int dx, int dy, int t) {
  host_->pending.emplace_back(dx, dy, t, host_->cursor_x, host_->cursor_y, host_->num_lock,
                              host_->caps_lock);
}

std::vector<std::string> ScriptedInput::Frame(int t, bool lost_focus) {
  log_.clear();
  host_->now = t;
  input_->Think(lost_focus, std::max(t - last_frame_time_, 0));
  last_frame_time_ = t;
  std::vector<std::string> window_events;
  for (const std::string& line : log_)
    if (line.rfind("window ", 0) == 0 && line != "window tick")
      window_events.push_back(line.substr(7));
  return window_events;
}

int ScriptedInput::TicksInLastFrame() const {
  return int(std::count(log_.begin(), log_.end(), "window tick"));
}
