// Evdev joysticks: device detection, record parsing and the DirectInput-style events.
#include "OsJoystick.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The position in this table is the axis number throughout: layout_.axes, ScaleAxis and the
// pointer list in Apply all follow the same order, so a change here must be made there too.
const int kAxisCodes[6] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ};

// The kernel's bit maps are arrays of unsigned long. With 64-bit longs, bit 288 is bit 32 of word
// 4.
bool TestBit(const unsigned long* bits, int bit) {
  const int n = 8 * sizeof(unsigned long);
  return (bits[bit / n] >> (bit % n)) & 1;
}

// The hat position of the two hat axes, like a DirectInput point-of-view value.
unsigned PovFromHat(int x, int y) {
  if (x == 0 && y == 0) return kHatCentered;
  static const unsigned kPov[3][3] = {// [y + 1][x + 1]
                                      {31500, 0, 4500},
                                      {27000, 0, 9000},
                                      {22500, 18000, 13500}};
  // Only the signs of the axes count, and negative y is up: x = 1, y = -1 picks row 0, column 2,
  // which is 4500.
  return kPov[(y > 0) - (y < 0) + 1][(x > 0) - (x < 0) + 1];
}

void Append(std::vector<OsKeyEvent>* events, const KeyId& key, float amount, const PollStamp& s) {
  events->emplace_back(key, amount, s.time, s.cursor_x, s.cursor_y, s.is_num_lock_set,
                       s.is_caps_lock_set);
}

}  // namespace

// Turns an angle in hundredths of a degree into two amounts from -1 to 1. Both are full on a
// diagonal and change linearly between: 4500 gives up 1 and right 1, 9000 gives up 0 and right 1,
// 13500 gives up -1 and right 1.
void HatAmounts(unsigned p, float* up, float* right) {
  // Only the low word is tested, so 0xFFFF and 0xFFFFFFFF both count as centred.
  if ((p & 0xFFFF) == 0xFFFF) {
    *up = *right = 0;
    return;
  }
  float f = float(p);
  if (p <= 4499)
    *up = 1;
  else if (p <= 13500)
    *up = 1 - (f - 4500) / 4500;
  else if (p <= 22499)
    *up = -1;
  else if (p <= 31500)
    *up = (f - 22500) / 4500 - 1;
  else
    *up = 1;
  // The same curve as for up, a quarter turn later; past 31500 it climbs back from -1, so 33750
  // gives -0.5.
  if (p <= 4499)
    *right = f / 4500;
  else if (p <= 13500)
    *right = 1;
  else if (p <= 22499)
    *right = 1 - (f - 13500) / 4500;
  else if (p <= 31500)
    *right = -1;
  else
    *right = (f - 31500) / 4500 - 1;
}

// Sends the whole state, not the changes: 60 events a call, with each axis as two events of
// opposite sign.
void AppendJoystickEvents(const JoystickState& s, short j, const PollStamp& stamp,
                          std::vector<OsKeyEvent>* events) {
  // ScaleAxis yields -10000 to 10000, which this brings to -1 to 1.
  const float k = 1 / 10000.0f;
  Append(events, JoystickRight(j), s.x * k, stamp);
  Append(events, JoystickLeft(j), -s.x * k, stamp);
  Append(events, JoystickUp(j), -s.y * k, stamp);
  Append(events, JoystickDown(j), s.y * k, stamp);
  // Not the order of kAxisCodes: rz comes second here, as axis 3.
  const int other_axes[4] = {s.z, s.rz, s.rx, s.ry};  // axes 2 to 5
  for (int a = 0; a < 4; a++) {
    Append(events, JoystickAxisPos(a + 2, j), other_axes[a] * k, stamp);
    Append(events, JoystickAxisNeg(a + 2, j), -other_axes[a] * k, stamp);
  }
  for (int h = 0; h < 4; h++) {
    float up, right;
    HatAmounts(s.hats[h], &up, &right);
    Append(events, JoystickHatUp(h, j), up, stamp);
    Append(events, JoystickHatRight(h, j), right, stamp);
    Append(events, JoystickHatDown(h, j), -up, stamp);
    Append(events, JoystickHatLeft(h, j), -right, stamp);
  }
  for (int b = 0; b < 32; b++)
    Append(events, JoystickButton(b, j), (s.buttons[b] & 0x80) ? 1.0f : 0.0f, stamp);
}

OsJoystick::OsJoystick(int fd, const JoystickLayout& layout) : fd_(fd), layout_(layout) {}

OsJoystick::~OsJoystick() {
  if (fd_ >= 0) close(fd_);
}

// Maps the device's range onto -10000 to 10000, rounding to the nearest step. With a range of 0 to
// 255, 0 gives -10000, 128 gives 39 and 255 gives 10000.
int OsJoystick::ScaleAxis(int axis, int value) const {
  const JoystickLayout::Axis& a = layout_.axes[axis];
  // An empty or reversed range would divide by zero or break clamp's precondition.
  if (a.maximum <= a.minimum) return 0;
  long long v = std::clamp(value, a.minimum, a.maximum);
  // A range of the full int width, and its product with 20000, would overflow an int.
  long long range = (long long)a.maximum - a.minimum;
  return int(((v - a.minimum) * 20000 + range / 2) / range - 10000);
}

void OsJoystick::Apply(const input_event& e) {
  if (e.type == EV_SYN) {
    // The kernel's queue overflowed. What follows up to the next report is incomplete, so it is
    // skipped and the state read afresh.
    if (e.code == SYN_DROPPED) {
      is_dropping_ = true;
    } else if (e.code == SYN_REPORT && is_dropping_) {
      // Cleared first, because Resync feeds its records through Apply, which would otherwise
      // discard them.
      is_dropping_ = false;
      Resync();
    }
    return;
  }
  if (is_dropping_) return;
  if (e.type == EV_ABS) {
    int* axes[6] = {&state_.x, &state_.y, &state_.z, &state_.rx, &state_.ry, &state_.rz};
    for (int a = 0; a < 6; a++)
      if (e.code == kAxisCodes[a] && layout_.axes[a].is_present) *axes[a] = ScaleAxis(a, e.value);
    if (e.code >= ABS_HAT0X && e.code <= ABS_HAT3Y) {
      // The codes alternate x and y: an offset of 3 is the y axis of hat 1.
      int h = (e.code - ABS_HAT0X) / 2;
      ((e.code - ABS_HAT0X) % 2 == 0 ? hat_x_ : hat_y_)[h] = e.value;
      // Each record carries one hat axis, so the other's last value is kept to work out the
      // direction.
      state_.hats[h] = PovFromHat(hat_x_[h], hat_y_[h]);
    }
  } else if (e.type == EV_KEY) {
    auto it = std::find(layout_.buttons.begin(), layout_.buttons.end(), int(e.code));
    size_t b = it - layout_.buttons.begin();
    if (b < 32) state_.buttons[b] = e.value ? 0x80 : 0;
  }
}

// Reads until nothing is waiting. True means the device is still there, even if nothing changed;
// after a read error it stays false for good. The descriptor must be non-blocking, or the loop
// would hold up its caller.
bool OsJoystick::Update() {
  if (is_gone_) return false;
  char buffer[64 * sizeof(input_event)];
  for (;;) {
    size_t have = partial_.size();
    // A record cut short by the last read goes in front of the new bytes. It is always smaller
    // than one record, so there is room to read.
    if (have) std::memcpy(buffer, partial_.data(), have);
    ssize_t n = read(fd_, buffer + have, sizeof(buffer) - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) is_gone_ = true;  // ENODEV: unplugged
    if (n <= 0) return !is_gone_;
    size_t total = have + size_t(n), used = 0;
    for (; used + sizeof(input_event) <= total; used += sizeof(input_event)) {
      input_event e;
      // Copied out because the byte buffer need not be aligned for the struct.
      std::memcpy(&e, buffer + used, sizeof e);
      Apply(e);
    }
    partial_.assign(buffer + used, buffer + total);
  }
}

// After the kernel dropped events, read the whole state again.
void OsJoystick::Resync() {
  for (int a = 0; a < 6; a++) {
    input_absinfo info;
    // Sent through Apply so that scaling matches live events; an axis that cannot be read keeps
    // its last value.
    if (layout_.axes[a].is_present && ioctl(fd_, EVIOCGABS(kAxisCodes[a]), &info) == 0)
      Apply(input_event{{}, EV_ABS, (unsigned short)kAxisCodes[a], info.value});
  }
  // The layout does not record hats, so all eight codes are tried.
  for (int code = ABS_HAT0X; code <= ABS_HAT3Y; code++) {
    input_absinfo info;
    if (ioctl(fd_, EVIOCGABS(code), &info) == 0)
      Apply(input_event{{}, EV_ABS, (unsigned short)code, info.value});
  }
  unsigned long keys[KEY_CNT / (8 * sizeof(unsigned long)) + 1] = {};
  if (ioctl(fd_, EVIOCGKEY(sizeof keys), keys) >= 0)
    for (int code : layout_.buttons)
      Apply(input_event{{}, EV_KEY, (unsigned short)code, TestBit(keys, code) ? 1 : 0});
}

// Returns null for a device that cannot be opened or does not look like a joystick.
std::unique_ptr<OsJoystick> OsJoystick::Open(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int n = 8 * sizeof(unsigned long);
  unsigned long abs_bits[ABS_CNT / n + 1] = {}, key_bits[KEY_CNT / n + 1] = {};
  // A joystick needs an X axis and no touch contact, which rules out touchpads and touch screens.
  bool ok = ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs_bits), abs_bits) >= 0 &&
            ioctl(fd, EVIOCGBIT(EV_KEY, sizeof key_bits), key_bits) >= 0 &&
            TestBit(abs_bits, ABS_X) && !TestBit(key_bits, BTN_TOUCH);
  JoystickLayout layout;
  // Buttons in the joystick driver's order: joystick and gamepad buttons first.
  for (int code = BTN_JOYSTICK; code < KEY_CNT; code++)
    if (TestBit(key_bits, code)) layout.buttons.push_back(code);
  // Taken before the lower codes are added, or a device with only those, such as mouse buttons,
  // would pass.
  bool has_joystick_buttons = !layout.buttons.empty();
  for (int code = BTN_MISC; code < BTN_JOYSTICK; code++)
    if (TestBit(key_bits, code)) layout.buttons.push_back(code);
  if (!ok || !has_joystick_buttons) {
    // No OsJoystick owns the descriptor yet, so it is closed by hand.
    close(fd);
    return nullptr;
  }
  if (layout.buttons.size() > 32) layout.buttons.resize(32);
  for (int a = 0; a < 6; a++) {
    input_absinfo info;
    if (TestBit(abs_bits, kAxisCodes[a]) && ioctl(fd, EVIOCGABS(kAxisCodes[a]), &info) == 0) {
      layout.axes[a].is_present = true;
      layout.axes[a].minimum = info.minimum;
      layout.axes[a].maximum = info.maximum;
    }
  }
  // From here the object owns the descriptor and closes it when destroyed.
  auto joystick = std::make_unique<OsJoystick>(fd, layout);
  // Evdev reports only changes, so a stick or button already held would otherwise go unnoticed
  // until it moved.
  joystick->Resync();
  return joystick;
}

// Whichever set is not kept is destroyed, which closes its devices.
void RefreshJoystickList(std::vector<std::unique_ptr<OsJoystick>>* list,
                         std::vector<std::unique_ptr<OsJoystick>> found) {
  // With as many devices as before, the old ones stay in use.
  if (found.size() != list->size()) *list = std::move(found);
}

std::vector<std::string> ListInputDevices() {
  std::vector<std::pair<int, std::string>> found;
  if (DIR* dir = opendir("/dev/input")) {
    while (dirent* entry = readdir(dir)) {
      int number;
      char rest;
      // The trailing %c must find nothing: "event3" converts one item and is taken, "event3x"
      // converts two and is not.
      if (sscanf(entry->d_name, "event%d%c", &number, &rest) == 1)
        found.emplace_back(number, std::string("/dev/input/") + entry->d_name);
    }
    closedir(dir);
  }
  // Sorted by number, so event2 comes before event10, which sorting by name would reverse.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(f.second);
  return paths;
}
