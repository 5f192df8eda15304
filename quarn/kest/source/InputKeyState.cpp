// Key states: presses, releases, double presses, auto-repeat and release delays.
#include "Kest/Base.h"
#include "Kest/Input.h"

namespace {
const int kDoublePressMs = 200;
const int kFirstRepeatMs = 500;
// A held key repeats about 500, 560 and 620 ms after its press.
const int kRepeatMs = 60;
}  // namespace

int KeyState::SetIsDown(bool is_down, bool records_press) {
  if (is_down == is_down_now_) return KeyEvent::Nothing;
  is_down_now_ = is_down;
  // Stays set until StartFrame, so a key tapped within one frame still counts as down in it.
  is_down_frame_ = is_down_frame_ || is_down;
  if (!is_down) {
    was_released_ = true;
    return KeyEvent::Release;
  }
  if (!records_press) return KeyEvent::Nothing;
  was_pressed_or_repeated_ = true;
  if (double_press_countdown_ > 0) {
    // Cleared so that a third quick press starts a new pair instead of being a second double
    // press.
    double_press_countdown_ = 0;
    return KeyEvent::DoublePress;
  }
  double_press_countdown_ = kDoublePressMs;
  return KeyEvent::Press;
}

void KeyState::RecordPress(int kind) {
  if (kind == KeyEvent::Press || kind == KeyEvent::DoublePress) {
    was_pressed_ = true;
    was_pressed_or_repeated_ = true;
  } else if (kind == KeyEvent::RepeatPress) {
    was_pressed_or_repeated_ = true;
  } else {
    ASSERT(false);
  }
}

void KeyState::Think(int dt) {
  // Average weighted by time: 20 ms at 0 and then 10 ms at 0.6 give 0.2. A dt of 0 right after
  // StartFrame would divide by zero.
  frame_press_amount_ =
      (frame_time_ * frame_press_amount_ + dt * press_amount_now_) / float(dt + frame_time_);
  frame_time_ += dt;
  if (double_press_countdown_ > 0) double_press_countdown_ -= dt;
}

void KeyState::StartFrame() {
  frame_press_amount_ = press_amount_now_;
  frame_time_ = 0;
  is_down_frame_ = is_down_now_;
  was_pressed_ = was_pressed_or_repeated_ = was_released_ = false;
}

int PhysicalKeyState::SetOsPressAmount(float amount) {
  last_os_amount_ = amount;
  if (amount > 0) {
    state_.SetPressAmount(amount);
    release_countdown_ = release_delay_;
    // Wheel keys report each further event as a repeat; other keys leave repeats to Think.
    if (state_.IsDownNow()) return repeats_on_event_ ? KeyEvent::RepeatPress : KeyEvent::Nothing;
    auto_repeat_countdown_ = kFirstRepeatMs;
    return state_.SetIsDown(true, true);
  }
  // A release of a key that is up (XTEST tools send modifier releases twice) is nothing.
  if (!state_.IsDownNow()) return KeyEvent::Nothing;
  if (release_delay_ == 0) {
    state_.SetPressAmount(0);
    return state_.SetIsDown(false, true);
  }
  // Motion keys lose their amount at once though they stay down; wheel keys keep theirs until they
  // go up.
  if (!repeats_on_event_) state_.SetPressAmount(0);
  return KeyEvent::Nothing;  // goes up when the release countdown runs out
}

int PhysicalKeyState::OnRelease() {
  state_.SetPressAmount(0);
  return state_.SetIsDown(false, true);
}

int PhysicalKeyState::Think(int dt) {
  if (dt == 0) return KeyEvent::Nothing;
  state_.Think(dt);
  if (!state_.IsDownNow()) return KeyEvent::Nothing;
  // The countdown runs only while the last amount was zero, and a new press refills it.
  if (last_os_amount_ == 0) {
    release_countdown_ -= dt;
    if (release_countdown_ <= 0) {
      state_.SetPressAmount(0);
      return state_.SetIsDown(false, true);
    }
  }
  if (repeats_on_event_) return KeyEvent::Nothing;
  auto_repeat_countdown_ -= dt;
  if (auto_repeat_countdown_ > 0) return KeyEvent::Nothing;
  state_.RecordPress(KeyEvent::RepeatPress);
  // Added rather than set, so a step that overshoots does not delay later repeats.
  auto_repeat_countdown_ += kRepeatMs;
  return KeyEvent::RepeatPress;
}
