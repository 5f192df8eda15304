// The per-frame input update: the polled OS events replayed in 10 ms steps into key
// states, and the queries about keys, the mouse and the cursor.
#include "Kest/Input.h"

#include <algorithm>

#include "Kest/Base.h"
#include "OsInput.h"

namespace {
// The rounding in ReplayEvents spells this 10 out as a plain number, so the two have to change
// together.
const int kStepMs = 10;
const int kJoystickRefreshMs = 250;
const float kJoystickDeadZone = 0.2f;
}  // namespace

Input::Input(std::unique_ptr<InputHost> host) : host_(std::move(host)) { Init(); }

Input::~Input() {}

void Input::Init() {
  // RunStep sets the motion keys every 10 ms, to zero when the mouse rests; the delay keeps a key
  // down across short gaps in the motion.
  for (KeyId key : {kMouseUp, kMouseRight, kMouseDown, kMouseLeft})
    keyboard_states_[key.index].SetReleaseDelay(100, false);
  for (KeyId key : {kMouseWheelUp, kMouseWheelDown})
    keyboard_states_[key.index].SetReleaseDelay(150, true);
}

template <class F>
void Input::ForEachKey(F f) {
  // Derived keys come first, so in RunStep their averages still take in the amounts from before
  // that step's physical changes.
  for (int device = kDeviceDerived; device <= GetLastDevice(); device++) {
    int n = GetNumKeys(short(device));
    for (int i = 0; i < n; i++) f(KeyId(short(i), short(device)));
  }
}

// --- The frame ---

void Input::Think(bool lost_focus, int dt) {
  // Derived keys are allocated and dropped process-wide, so this object's states are fitted to the
  // current list before they are used.
  derived_key_states_.resize(GetNumDerivedKeys());
  for (int i = 0; i < GetNumDerivedKeys(); i++) {
    std::vector<KeyId> released;
    // Catches what no key event reports: a derived key held through a binding that has since been
    // removed goes up here.
    RecomputeDerivedKey(KeyId(short(i), kDeviceDerived), &released);
    if (!released.empty()) DispatchKeyEvent(KeyEvent(released, KeyEvent::Release));
  }
  UpdateCursorVisibility();
  // A new joystick count is handled like lost focus: this frame's events are not replayed and keys
  // still held are released.
  if (ThinkJoysticks(dt)) lost_focus = true;

  std::vector<OsKeyEvent> os_events = host_->TakeEvents();
  // Read before any event is followed, because FollowEvent subtracts the window's corner from the
  // cursor position.
  host_->GetWindowPosition(&window_x_, &window_y_);
  int n = int(os_events.size());
  ASSERT(n > 0);
  if (lost_focus) {
    FollowEvent(os_events[n - 1]);
    ReleaseAllKeys();
    // The time base follows the clock while the events are ignored, so the frame after
    // the focus comes back does not replay the whole time away.
    if (!has_last_event_time_ || os_events[n - 1].time > last_event_time_) {
      last_event_time_ = os_events[n - 1].time;
      has_last_event_time_ = true;
    }
  }
  // Clears the per-frame records, so it has to come before the replay that fills them and after
  // ReleaseAllKeys, whose released keys then do not count as down this frame.
  StartFrame();
  if (!lost_focus) ReplayEvents(os_events);

  keys_down_this_frame_.clear();
  ForEachKey([this](const KeyId& key) {
    if (GetKeyState(key)->IsDownFrame()) keys_down_this_frame_.push_back(key);
  });
}

// Refreshes the joystick list once the clock allows; true when the count changed.
bool Input::ThinkJoysticks(int dt) {
  // The clock stops once it is full and waits for a request. With dt 16 it reaches 256 on the 16th
  // call, so the 17th is the first that can refresh.
  if (joystick_refresh_clock_ < kJoystickRefreshMs) {
    joystick_refresh_clock_ += dt;
    return false;
  }
  if (!is_joystick_refresh_requested_) return false;
  bool changed = false;
  host_->RefreshJoysticks();
  int n = host_->GetNumJoysticks();
  if (n != joystick_count_) {
    changed = true;
    joystick_count_ = n;
    // Joysticks that stayed get blank states too, since an index may now stand for another device.
    joystick_states_.assign(n, std::vector<PhysicalKeyState>(kNumJoystickKeys));
  }
  joystick_refresh_clock_ = 0;
  is_joystick_refresh_requested_ = false;
  return changed;
}

void Input::ReleaseAllKeys() {
  // Derived keys are skipped because HandleKeyEvent recomputes them from the keys that go up.
  // OnRelease ignores any release delay and reports only keys that were down.
  ForEachKey([this](const KeyId& key) {
    if (key.IsDerivedKey()) return;
    if (GetPhysicalKeyState(key)->OnRelease() == KeyEvent::Release)
      HandleKeyEvent(key, KeyEvent::Release);
  });
}

void Input::StartFrame() {
  keys_pressed_this_frame_.clear();
  ForEachKey([this](const KeyId& key) { GetKeyState(key)->StartFrame(); });
}

void Input::ReplayEvents(const std::vector<OsKeyEvent>& os_events) {
  for (size_t i = 0; i < os_events.size(); i++) {
    int t = os_events[i].time;
    // Steps fall on multiples of 10, and each multiple from the previous event's time up to, but
    // not including, this one's gets a step. From 1003 to 1025 the steps are 1010 and 1020; a next
    // event at 1030 adds none, and one at 1041 then adds 1030 and 1040.
    int prev = i > 0 ? os_events[i - 1].time : last_event_time_;
    if (!has_last_event_time_) {
      prev = last_event_time_ = t;
      has_last_event_time_ = true;
    }
    // After a long gap only the last kMaxCatchUpMs are replayed.
    prev = std::max(prev, t - kMaxCatchUpMs);
    int step = (prev + 9) / 10 * 10;
    if (t >= last_event_time_) last_event_time_ = t;
    for (; step < t; step += kStepMs) RunStep();

    // Applied after the steps, so the countdowns up to this moment run on the old key states.
    FollowEvent(os_events[i]);
    if (os_events[i].key == kNoKey) {
      // Motion only adds up here; the next RunStep turns it into key amounts, which may be in a
      // later frame.
      mouse_dx_ += os_events[i].mouse_dx;
      mouse_dy_ += os_events[i].mouse_dy;
    } else {
      ASSERT(!os_events[i].key.IsDerivedKey());
      ApplyPressAmount(os_events[i].key, os_events[i].amount);
    }
  }
}

// One 10 ms step: countdowns, the mouse motion keys, and a tick event.
void Input::RunStep() {
  ForEachKey([this](const KeyId& key) {
    if (key.IsDerivedKey()) {
      GetKeyState(key)->Think(kStepMs);
      return;
    }
    int kind = GetPhysicalKeyState(key)->Think(kStepMs);
    if (kind != KeyEvent::Nothing) HandleKeyEvent(key, kind);
  });
  // Opposite keys get opposite amounts, and ApplyPressAmount raises the negative one to zero. With
  // a sensitivity of 10, f is 3, so a motion of 4 to the right gives kMouseRight 12 and kMouseLeft
  // 0.
  float f = mouse_sensitivity_ * 3 / 10;
  ApplyPressAmount(kMouseUp, -mouse_dy_ * f);
  ApplyPressAmount(kMouseRight, mouse_dx_ * f);
  ApplyPressAmount(kMouseDown, mouse_dy_ * f);
  ApplyPressAmount(kMouseLeft, -mouse_dx_ * f);
  mouse_dx_ = mouse_dy_ = 0;
  DispatchKeyEvent(KeyEvent(kStepMs));
}

// Lock keys and cursor position travel with every event.
void Input::FollowEvent(const OsKeyEvent& event) {
  is_num_lock_set_ = event.is_num_lock_set;
  is_caps_lock_set_ = event.is_caps_lock_set;
  mouse_x_ = event.cursor_x - window_x_;
  mouse_y_ = event.cursor_y - window_y_;
}

void Input::ApplyPressAmount(const KeyId& key, float amount) {
  // Rescales what lies beyond the dead zone to start from zero: 0.2 gives 0, 0.6 gives 0.5 and 1
  // stays 1. Smaller amounts turn negative and are raised to zero below.
  if (key.IsJoystickAxisKey()) amount = (amount - kJoystickDeadZone) / (1 - kJoystickDeadZone);
  amount = std::max(amount, 0.0f);
  // Events of a joystick that has left the list, or of no key at all, change nothing.
  if (key.device < kDeviceKeyboard || key.device >= joystick_count_ || key.index < 0 ||
      key.index >= GetNumKeys(key.device))
    return;
  PhysicalKeyState* state = GetPhysicalKeyState(key);
  float old = state->GetPressAmount();
  int kind = state->SetOsPressAmount(amount);
  // A changed amount is passed on even without a press or release, so that derived keys take over
  // the new amount.
  if (kind == KeyEvent::Nothing && amount == old) return;
  HandleKeyEvent(key, kind);
}

// --- Key states and queries ---

KeyState* Input::GetKeyState(const KeyId& key) {
  return const_cast<KeyState*>(static_cast<const Input*>(this)->GetKeyState(key));
}

const KeyState* Input::GetKeyState(const KeyId& key) const {
  if (key.device == kDeviceDerived) {
    ASSERT(key.index >= 0 && key.index < GetNumDerivedKeys());
    // A key allocated since the last Think gets its fresh state now.
    if (key.index >= int(derived_key_states_.size())) derived_key_states_.resize(key.index + 1);
    // The pointer holds only until the vector is next resized, which a lookup of a newer derived
    // key can do.
    return &derived_key_states_[key.index];
  }
  if (key.device == kDeviceAnyJoystick) {
    ASSERT(key.index >= 0 && key.index < kNumJoystickKeys);
    return &any_joystick_states_[key.index];
  }
  if (key.device == kDeviceKeyboard) {
    ASSERT(key.index >= 0 && key.index < kNumKeyboardKeys);
    return keyboard_states_[key.index].GetState();
  }
  if (key.device >= 0 && key.index >= 0 && key.index < kNumJoystickKeys) {
    // A joystick that is not in the list is no error: the queries below read null as up, with
    // amount 0.
    if (key.device >= joystick_count_) return nullptr;
    return joystick_states_[key.device][key.index].GetState();
  }
  ASSERT(key.device >= 0 && key.index >= 0 && key.index < kNumJoystickKeys);
  return nullptr;
}

// Checks no range: the key must belong to the keyboard or to a joystick in the list.
PhysicalKeyState* Input::GetPhysicalKeyState(const KeyId& key) {
  if (key.device == kDeviceKeyboard) return &keyboard_states_[key.index];
  return &joystick_states_[key.device][key.index];
}

bool Input::IsKeyDownNow(const KeyId& key) const {
  const KeyState* state = GetKeyState(key);
  return state && state->IsDownNow();
}

bool Input::IsKeyDownFrame(const KeyId& key) const {
  const KeyState* state = GetKeyState(key);
  return state && state->IsDownFrame();
}

bool Input::WasKeyPressed(const KeyId& key, bool count_repeats) const {
  const KeyState* state = GetKeyState(key);
  return state && state->WasPressed(count_repeats);
}

float Input::GetKeyPressAmountNow(const KeyId& key) const {
  const KeyState* state = GetKeyState(key);
  return state ? state->GetPressAmountNow() : 0;
}

char Input::GetAsciiValue(const KeyId& key) const {
  if (!key.IsKeyboardKey() || IsKeyDownNow(kKeyEitherAlt) || IsKeyDownNow(kKeyEitherControl))
    return 0;
  if (kKeyPad0.index <= key.index && key.index <= kKeyPad9.index && IsNumLockSet())
    return char('0' + (key.index - kKeyPad0.index));
  bool shift = IsKeyDownNow(kKeyEitherShift);
  // Caps lock reverses shift for the letters a to z alone, so both together give the unshifted
  // letter.
  if (key.index > 96 && key.index <= 122 && IsCapsLockSet()) shift = !shift;
  return char(shift ? AsciiShifted(key.index) : AsciiUnshifted(key.index));
}

// --- The cursor ---

void Input::ShowMouseCursor(bool is_shown) {
  is_cursor_wanted_ = is_shown;
  UpdateCursorVisibility();
}

void Input::UpdateCursorVisibility() {
  bool show = true;
  if (!is_cursor_wanted_) {
    int width = 0, height = 0;
    host_->GetWindowSize(&width, &height);
    // An unwanted cursor is hidden only over the focused window. In a window 800 wide, x 799 is
    // inside and 800 is outside.
    show = !host_->IsWindowInFocus() || mouse_x_ < 0 || mouse_y_ < 0 || mouse_x_ >= width ||
           mouse_y_ >= height;
  }
  if (show != is_cursor_shown_) {
    host_->ShowMouseCursor(show);
    is_cursor_shown_ = show;
  }
}

void Input::SetMousePosition(int x, int y) {
  host_->SetMousePosition(x + window_x_, y + window_y_);
}

// --- Waiting for keys ---

KeyId Input::GetKeyPress(bool allow_mouse_buttons, bool allow_modifiers, bool allow_motion) const {
  for (const KeyId& key : keys_pressed_this_frame_) {
    // Motion keys pass this test whatever allow_mouse_buttons says, as allow_motion alone decides
    // about them.
    if (key.IsMouseKey() && !key.IsMotionKey() && !allow_mouse_buttons) continue;
    if (key.IsModifierKey() && !allow_modifiers) continue;
    if (key.IsMotionKey() && !allow_motion) continue;
    if (key.IsDerivedKey()) continue;
    return key;
  }
  return kNoKey;
}

KeyId Input::WaitForKeyPress(bool allow_mouse_buttons, bool allow_modifiers, bool allow_motion) {
  // This frame's keys are not looked at, so the press that led to the call cannot answer it. The
  // wait ends with kNoKey as soon as RunFrame returns false.
  if (!host_->RunFrame()) return kNoKey;
  for (;;) {
    if (!host_->RunFrame()) return kNoKey;
    KeyId key = GetKeyPress(allow_mouse_buttons, allow_modifiers, allow_motion);
    if (key != kNoKey) return key;
  }
}
