// The input half of the Os layer: the events of the polling thread, the thread itself,
// and the scan-code table. No X11 here: OsInput.cpp keeps it to itself.
#ifndef KEST_OS_INPUT_H
#define KEST_OS_INPUT_H

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "Kest/KeyId.h"
#include "Kest/Thread.h"

struct OsWindowData;

// One polled event. Every event of a poll carries the poll's time, cursor position
// (screen coordinates) and lock-key states; mouse deltas only the motion event.
struct OsKeyEvent {
  KeyId key = kNoKey;
  float amount = 0;
  int mouse_dx = 0, mouse_dy = 0;
  int time = 0;
  int cursor_x = 0, cursor_y = 0;
  bool is_num_lock_set = false;
  bool is_caps_lock_set = false;

  OsKeyEvent() {}
  OsKeyEvent(const KeyId& key_, bool is_pressed, int time_, int x, int y, bool num, bool caps)
      : OsKeyEvent(key_, is_pressed ? 1.0f : 0.0f, time_, x, y, num, caps) {}
  OsKeyEvent(const KeyId& key_, float amount_, int time_, int x, int y, bool num, bool caps)
      : key(key_),
        amount(amount_),
        time(time_),
        cursor_x(x),
        cursor_y(y),
        is_num_lock_set(num),
        is_caps_lock_set(caps) {}
  // A timing event.
  OsKeyEvent(int time_, int x, int y, bool num, bool caps)
      : time(time_), cursor_x(x), cursor_y(y), is_num_lock_set(num), is_caps_lock_set(caps) {}
  // A mouse-motion event.
  OsKeyEvent(int dx, int dy, int time_, int x, int y, bool num, bool caps)
      : mouse_dx(dx),
        mouse_dy(dy),
        time(time_),
        cursor_x(x),
        cursor_y(y),
        is_num_lock_set(num),
        is_caps_lock_set(caps) {}
};

// DirectInput-style keyboard scan codes to keys; kAnyKey where unmapped.
extern const std::array<KeyId, 256> gDiKeyMap;
// A Linux evdev key code as a DirectInput scan code; 0 for none.
int DiScanCodeFromEvdev(int evdev_code);

// What one poll saw: the time, cursor and lock keys stamped on its events.
struct PollStamp {
  int time = 0;
  int cursor_x = 0, cursor_y = 0;
  bool is_num_lock_set = false, is_caps_lock_set = false;
};

// The mouse of one poll as DirectInput reports it: motion, wheel (positive away from
// the user) and the eight buttons' transitions during the poll, then their state.
struct PolledMouse {
  int dx = 0, dy = 0, wheel = 0;
  std::vector<std::pair<int, bool>> button_changes;  // (button 0-7, pressed), in order
  bool buttons[8] = {};
};
// Appends the mouse's eleven events (more when a button changed more than once).
void AppendMouseEvents(const PolledMouse& mouse, const PollStamp& stamp,
                       std::vector<OsKeyEvent>* events);

// Every open window has one: polls the keyboard, mouse and joysticks every 10 ms
// under the window's mutex while the window holds the keyboard.
class InputPollingThread : public Thread {
 public:
  explicit InputPollingThread(OsWindowData* data);
  ~InputPollingThread() override;

  std::vector<OsKeyEvent> TakeEvents();  // ends in a timing event of the present time
  bool IsConnected() const;              // the thread's own X connection opened
  // It found the display lost and waits inside the loss for the process to end.
  bool IsWaitingInTheLoss() const {
    return is_waiting_in_the_loss_.load(std::memory_order_acquire);
  }
  // Polls completed so far, each counted once its events are in the list: what waits
  // for the thread (tests) wait on.
  long GetPollCount() const { return poll_count_.load(); }

 protected:
  void Run() override;

 private:
  struct XState;
  // Where the game draws, in screen coordinates: a press is the game's only there.
  struct ClientArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(double screen_x, double screen_y) const;
  };
  void Poll();
  PollStamp ReadStamp();
  void ReadClientArea();
  // The keyboard's changes as (key, pressed), in order, and the mouse.
  void DrainXEvents(const ClientArea& area, std::vector<std::pair<KeyId, bool>>* keys,
                    PolledMouse* mouse);

  OsWindowData* data_;
  std::unique_ptr<XState> x_;
  std::vector<OsKeyEvent> events_;  // guarded by the window's mutex
  PollStamp last_stamp_;            // likewise
  ClientArea client_area_;          // likewise
  std::atomic<bool> is_waiting_in_the_loss_{false};
  std::atomic<long> poll_count_{0};
};

#endif  // KEST_OS_INPUT_H
