// The input object: the state of every key of a window (keyboard, mouse, joysticks,
// any-joystick and derived keys), the mouse, the lock keys, the cursor's visibility,
// and the key events with their listeners.
#ifndef KEST_INPUT_H
#define KEST_INPUT_H

#include <memory>
#include <string>
#include <vector>

#include "Kest/Containers.h"
#include "Kest/KeyId.h"

class Input;
class KestWindow;
struct OsKeyEvent;  // OsInput.h

// One key event: the changed key and the derived keys its press triggered, every key
// that went up, or (with no keys) a tick of dt simulated milliseconds.
class KeyEvent {
 public:
  enum { Nothing = 0, Release = 1, Press = 2, RepeatPress = 3, DoublePress = 4 };

  KeyEvent(const std::vector<KeyId>& keys, int type) : keys_(keys), type_(type), dt_(0) {}
  explicit KeyEvent(int dt) : type_(Nothing), dt_(dt) {}

  const std::vector<KeyId>& GetKeys() const { return keys_; }
  int GetType() const { return type_; }
  int GetDt() const { return dt_; }
  KeyId GetMainKey() const { return keys_.empty() ? kNoKey : keys_[0]; }
  bool HasKey(const KeyId& key) const;

  bool IsNothing() const { return type_ == Nothing; }
  bool IsRelease() const { return type_ == Release; }
  bool IsPress() const { return type_ == Press || type_ == DoublePress; }
  bool IsRepeatPress() const { return type_ == RepeatPress; }
  bool IsDoublePress() const { return type_ == DoublePress; }
  bool IsPressOrRepeat() const { return type_ != Nothing && type_ != Release; }

 private:
  std::vector<KeyId> keys_;
  int type_;
  int dt_;
};

// Receives every event that input() dispatches while it listens, after the window's
// focus frames.
class KeyListener {
 public:
  explicit KeyListener(bool start_listening);
  virtual ~KeyListener();
  KeyListener(const KeyListener&) = delete;
  KeyListener& operator=(const KeyListener&) = delete;

  void StartListening();
  void StopListening();
  bool IsListening() const { return listener_id_ != ListId(0); }
  virtual void OnKeyEvent(const KeyEvent& event) = 0;

 private:
  ListId listener_id_;
};

// The logical state of one key within the current frame.
class KeyState {
 public:
  KeyState() {}

  int SetIsDown(bool is_down, bool records_press);  // returns the event kind
  void RecordPress(int kind);
  void Think(int dt);
  void StartFrame();

  void SetPressAmount(float amount) { press_amount_now_ = amount; }
  float GetPressAmountNow() const { return press_amount_now_; }
  float GetFramePressAmount() const { return frame_press_amount_; }
  bool IsDownNow() const { return is_down_now_; }
  bool IsDownFrame() const { return is_down_frame_; }
  bool WasPressed(bool count_repeats) const {
    return count_repeats ? was_pressed_or_repeated_ : was_pressed_;
  }
  bool WasReleased() const { return was_released_; }

 private:
  float press_amount_now_ = 0;
  float frame_press_amount_ = 0;
  bool is_down_now_ = false;
  bool is_down_frame_ = false;
  int frame_time_ = 0;
  int double_press_countdown_ = 0;
  bool was_pressed_or_repeated_ = false;
  bool was_pressed_ = false;
  bool was_released_ = false;
};

// A key that the OS reports: its logical state plus release delay and auto-repeat.
class PhysicalKeyState {
 public:
  void SetReleaseDelay(int release_delay_ms, bool repeats_on_event) {
    release_delay_ = release_delay_ms;
    repeats_on_event_ = repeats_on_event;
  }
  KeyState* GetState() { return &state_; }
  const KeyState* GetState() const { return &state_; }
  float GetPressAmount() const { return state_.GetPressAmountNow(); }
  void StartFrame() { state_.StartFrame(); }

  int SetOsPressAmount(float amount);
  int OnRelease();
  int Think(int dt);

 private:
  KeyState state_;
  float last_os_amount_ = 0;
  int release_countdown_ = 0;
  int release_delay_ = 0;
  bool repeats_on_event_ = false;
  int auto_repeat_countdown_ = 0;
};

// What an Input needs of its window and the OS: the window's polling thread and
// focus frames in the program, a scripted stand-in in tests.
class InputHost {
 public:
  virtual ~InputHost() {}
  virtual std::vector<OsKeyEvent> TakeEvents() = 0;  // never empty: ends in a timing event
  virtual void RefreshJoysticks() = 0;
  virtual int GetNumJoysticks() = 0;
  virtual void GetWindowPosition(int* x, int* y) = 0;
  virtual void GetWindowSize(int* width, int* height) = 0;
  virtual bool IsWindowInFocus() = 0;
  virtual void ShowMouseCursor(bool is_shown) = 0;
  virtual void SetMousePosition(int x, int y) = 0;     // screen coordinates
  virtual void OnKeyEvent(const KeyEvent& event) = 0;  // the window's focus frames
  virtual bool RunFrame() = 0;  // one frame of the program; false once the window is gone
};

struct DerivedKeyBinding {
  KeyId key;
  std::vector<KeyId> modifiers;
  std::vector<bool> down;  // whether each modifier must be down or up
};

class Input {
 public:
  explicit Input(KestWindow* window);
  explicit Input(std::unique_ptr<InputHost> host);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Once per frame: replays the polled events in 10 ms steps and dispatches key events.
  void Think(bool lost_focus, int dt);
  void ApplyPressAmount(const KeyId& key, float amount);

  KeyState* GetKeyState(const KeyId& key);
  const KeyState* GetKeyState(const KeyId& key) const;
  PhysicalKeyState* GetPhysicalKeyState(const KeyId& key);

  bool IsKeyDownNow(const KeyId& key) const;
  bool IsKeyDownFrame(const KeyId& key) const;
  bool WasKeyPressed(const KeyId& key, bool count_repeats) const;
  float GetKeyPressAmountNow(const KeyId& key) const;
  char GetAsciiValue(const KeyId& key) const;

  bool IsNumLockSet() const { return is_num_lock_set_; }
  bool IsCapsLockSet() const { return is_caps_lock_set_; }
  int GetMouseX() const { return mouse_x_; }
  int GetMouseY() const { return mouse_y_; }
  int GetNumJoysticks() const { return joystick_count_; }
  int GetLastDevice() const { return joystick_count_ - 1; }

  void ShowMouseCursor(bool is_shown);
  void UpdateCursorVisibility();
  void SetMousePosition(int x, int y);

  KeyId GetKeyPress(bool allow_mouse_buttons, bool allow_modifiers, bool allow_motion) const;
  // Runs frames until a key is pressed; kNoKey if the window goes away first.
  KeyId WaitForKeyPress(bool allow_mouse_buttons, bool allow_modifiers, bool allow_motion);

  // Key events and listeners.
  void HandleKeyEvent(const KeyId& key, int kind);
  void DispatchKeyEvent(const KeyEvent& event);
  ListId AddKeyListener(KeyListener* listener);
  void RemoveKeyListener(ListId id);
  const std::vector<KeyId>& GetKeysPressedThisFrame() const { return keys_pressed_this_frame_; }
  const std::vector<KeyId>& GetKeysDownThisFrame() const { return keys_down_this_frame_; }

  // Derived keys: one process-wide table; each input object keeps its own states.
  static KeyId AllocateDerivedKey(const std::string& name);
  static int GetNumDerivedKeys();
  static std::string GetDerivedKeyName(const KeyId& derived_key);
  static void UnbindDerivedKey(const KeyId& derived_key);
  static void BindDerivedKey(const KeyId& derived_key, const KeyId& key,
                             const std::vector<KeyId>& modifiers, const std::vector<bool>& down);
  static void BindDerivedKey(const KeyId& derived_key, const KeyId& key);
  static void BindDerivedKey(const KeyId& derived_key, const KeyId& key, const KeyId& modifier,
                             bool down);
  static void BindDerivedKey(const KeyId& derived_key, const KeyId& key, const KeyId& modifier1,
                             const KeyId& modifier2, bool down1, bool down2);
  static void ClearExtraDerivedKeys();
  static void InitDerivedKeys();
  static void ConfigureGuiKeys(bool keyboard, bool mouse, bool joystick);

  void RecomputeDerivedKey(const KeyId& key, std::vector<KeyId>* released);
  bool IsDerivedKeyTriggeredBy(const KeyId& derived, const KeyId& key) const;

  // The longest stretch of time one frame replays; older time is skipped (a stalled or
  // suspended program must not spend minutes replaying the gap).
  static constexpr int kMaxCatchUpMs = 1000;

 private:
  void Init();
  bool ThinkJoysticks(int dt);
  void ReleaseAllKeys();
  void StartFrame();
  void ReplayEvents(const std::vector<OsKeyEvent>& os_events);
  void RunStep();
  void FollowEvent(const OsKeyEvent& event);
  bool BindingMatches(const DerivedKeyBinding& binding) const;
  template <class F>
  void ForEachKey(F f);  // every key of every device, -3 to the last joystick

  std::unique_ptr<InputHost> host_;
  int last_event_time_ = 0;
  bool has_last_event_time_ = false;
  int window_x_ = -1, window_y_ = -1;
  bool is_num_lock_set_ = false, is_caps_lock_set_ = false;
  float mouse_sensitivity_ = 1.0f;
  int mouse_x_ = 0, mouse_y_ = 0;
  int mouse_dx_ = 0, mouse_dy_ = 0;
  bool is_cursor_wanted_ = true;
  bool is_cursor_shown_ = true;
  int joystick_count_ = 0;
  int joystick_refresh_clock_ = 250;
  bool is_joystick_refresh_requested_ = true;
  List<KeyListener*> key_listeners_;
  int dispatch_depth_ = 0;  // listeners removed meanwhile are erased afterwards
  std::vector<ListId> removed_listeners_;
  std::vector<KeyId> keys_down_this_frame_;
  std::vector<KeyId> keys_pressed_this_frame_;
  PhysicalKeyState keyboard_states_[kNumKeyboardKeys];
  std::vector<std::vector<PhysicalKeyState>> joystick_states_;
  KeyState any_joystick_states_[kNumJoystickKeys];
  mutable std::vector<KeyState> derived_key_states_;
};

// The input object of the library's window.
Input* input();
// Makes input() answer with another input object (null restores the window's).
void SetCurrentInput(Input* in);

#endif  // KEST_INPUT_H
