// Joysticks over Linux evdev, seen the way DirectInput shows them: six axes in
// -10000..10000, four hats in hundredths of a degree clockwise from up, 32 buttons.
#ifndef KEST_OS_JOYSTICK_H
#define KEST_OS_JOYSTICK_H

#include <linux/input.h>

#include <memory>
#include <string>
#include <vector>

#include "OsInput.h"

inline constexpr unsigned kHatCentered = 0xFFFFFFFFu;

struct JoystickState {
  int x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
  unsigned hats[4] = {kHatCentered, kHatCentered, kHatCentered, kHatCentered};
  unsigned char buttons[32] = {};  // bit 7 set while pressed
};

// The 60 events of one joystick in key order, amounts as value / 10000.
void AppendJoystickEvents(const JoystickState& state, short device, const PollStamp& stamp,
                          std::vector<OsKeyEvent>* events);
// A hat position as up and right amounts in -1..1; both 0 when centred.
void HatAmounts(unsigned pov, float* up, float* right);

// What a device offers: the range of each axis it has and its buttons in order.
struct JoystickLayout {
  struct Axis {
    bool is_present = false;
    int minimum = -32768, maximum = 32767;
  };
  Axis axes[6];              // ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ
  std::vector<int> buttons;  // evdev key codes of buttons 0..31
};

// One evdev joystick. The reading side works on any file descriptor that delivers
// input_event records, so a pipe can stand in for a device.
struct OsJoystick {
  OsJoystick(int fd, const JoystickLayout& layout);
  ~OsJoystick();
  OsJoystick(const OsJoystick&) = delete;
  OsJoystick& operator=(const OsJoystick&) = delete;

  // Opens a device that looks like a joystick (absolute axes and joystick buttons);
  // null for anything else.
  static std::unique_ptr<OsJoystick> Open(const std::string& path);

  // Reads every pending record; false once the device is gone.
  bool Update();
  void Apply(const input_event& event);
  const JoystickState& GetState() const { return state_; }

 private:
  int ScaleAxis(int axis, int value) const;
  void Resync();

  int fd_;
  JoystickLayout layout_;
  JoystickState state_;
  int hat_x_[4] = {}, hat_y_[4] = {};
  bool is_gone_ = false;
  bool is_dropping_ = false;   // after SYN_DROPPED until the next SYN_REPORT
  std::vector<char> partial_;  // a record split across reads
};

// /dev/input/event* in numeric order.
std::vector<std::string> ListInputDevices();

// The list takes the found devices, unless their count equals its own: then the old
// devices stay in use and the found ones are dropped. The caller holds the mutex.
void RefreshJoystickList(std::vector<std::unique_ptr<OsJoystick>>* list,
                         std::vector<std::unique_ptr<OsJoystick>> found);

#endif  // KEST_OS_JOYSTICK_H
