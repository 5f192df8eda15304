// The input polling thread: XInput2 events on a connection of its own for the keyboard
// and the mouse, evdev for joysticks, every 10 ms under the window's mutex. Keys and
// buttons are the window's own device events, which the server sends only where they
// belong: keys to the focus (with the focus following the pointer, to the window under
// it), buttons to the window under the pointer, a release to the window of its press
// wherever it ends, and nothing while another client grabs the device. So a click on
// the window manager's frame or the desktop, or a key typed into its menu or switcher,
// never comes here. Motion is raw: relative, as a mouse device gives it. The thread
// passes input on only while the window holds the keyboard, as a foreground device
// would.
#include "OsInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>

#include "Kest/Base.h"
#include "Kest/System.h"
#include "Os.h"
#include "OsJoystick.h"
#include "OsWindowData.h"
#include "OsX11.h"

namespace {

const int kPollMs = 10;

// X buttons to DirectInput buttons: left, right, middle, then the side buttons.
int DiButtonFromX(int x_button) {
  switch (x_button) {
    case 1:
      return 0;
    case 3:
      return 1;
    case 2:
      return 2;
    default:
      return x_button >= 8 && x_button <= 12 ? x_button - 5 : -1;
  }
}

int FindIndicator(Display* display, const char* name, int fallback) {
  int index = -1;
  Atom atom = XInternAtom(display, name, False);
  if (!XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) || index < 0)
    return fallback;
  return index;
}

// Selects the XInput2 events on the window; false when the server refuses them.
bool SelectEvents(Display* display, Window window, std::initializer_list<int> types) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  for (int type : types) XISetMask(bits, type);
  XIEventMask mask = {XIAllMasterDevices, int(sizeof bits), bits};
  OsBeginXErrorTrap(display);
  XISelectEvents(display, window, &mask, 1);
  return OsEndXErrorTrap(display);
}

}  // namespace

bool InputPollingThread::ClientArea::Contains(double screen_x, double screen_y) const {
  return screen_x >= x && screen_y >= y && screen_x < x + width && screen_y < y + height;
}

struct InputPollingThread::XState {
  Display* display = nullptr;
  int xi_opcode = -1;
  Window root = 0;
  int caps_indicator = 0, num_indicator = 1;
  bool buttons_down[8] = {};        // as passed on: a press the game did not get is not down
  std::map<int, bool> is_absolute;  // per source device: absolute valuators
  std::map<int, std::pair<double, double>> last_position;  // of absolute devices
};

InputPollingThread::InputPollingThread(OsWindowData* data) : data_(data), x_(new XState) {
  XState& x = *x_;
  ReadClientArea();
  // A connection of its own, to the main connection's server.
  OsInitXThreads();
  OsInstallXErrorHandler();
  Display* main_display = OsGetDisplay();
  x.display = XOpenDisplay(main_display ? DisplayString(main_display) : nullptr);
  if (!x.display) {
    LOG("Input: cannot open a display connection for the polling thread");
    return;
  }
  x.root = DefaultRootWindow(x.display);
  int event, error, major = 2, minor = 2;
  if (!XQueryExtension(x.display, "XInputExtension", &x.xi_opcode, &event, &error) ||
      XIQueryVersion(x.display, &major, &minor) != Success) {
    LOG("Input: the X server has no XInput2; keyboard and mouse stay silent");
    x.xi_opcode = -1;
  } else {
    SelectEvents(x.display, x.root, {XI_RawMotion});
    // One client a window may take its button presses. A selection replaces the one
    // before it, so the keys are asked for again alone.
    if (!SelectEvents(x.display, data->window,
                      {XI_KeyPress, XI_KeyRelease, XI_ButtonPress, XI_ButtonRelease})) {
      LOG("Input: another client takes the window's clicks; the mouse buttons stay silent");
      SelectEvents(x.display, data->window, {XI_KeyPress, XI_KeyRelease});
    }
  }
  x.caps_indicator = FindIndicator(x.display, "Caps Lock", 0);
  x.num_indicator = FindIndicator(x.display, "Num Lock", 1);
  XSync(x.display, False);
  last_stamp_ = ReadStamp();
  last_stamp_.time = system()->GetTime();
}

InputPollingThread::~InputPollingThread() {
  if (x_->display) XCloseDisplay(x_->display);
}

bool InputPollingThread::IsConnected() const { return x_->display && x_->xi_opcode >= 0; }

void InputPollingThread::Run() {
  OsLeaveDisplayLossToTheProgram(&is_waiting_in_the_loss_);
  while (!IsExitRequested()) {
    Poll();
    Os::Sleep(kPollMs);
  }
}

// The cursor and the lock keys; the time is the caller's to take.
PollStamp InputPollingThread::ReadStamp() {
  PollStamp s;
  Display* display = x_->display;
  if (!display) return s;
  Window root, child;
  int wx, wy;
  unsigned mask;
  XQueryPointer(display, x_->root, &root, &child, &s.cursor_x, &s.cursor_y, &wx, &wy, &mask);
  unsigned state = 0;
  XkbGetIndicatorState(display, XkbUseCoreKbd, &state);
  s.is_caps_lock_set = (state >> x_->caps_indicator) & 1;
  s.is_num_lock_set = (state >> x_->num_indicator) & 1;
  return s;
}

void InputPollingThread::DrainXEvents(const ClientArea& area,
                                      std::vector<std::pair<KeyId, bool>>* keys,
                                      PolledMouse* mouse) {
  XState& x = *x_;
  while (XPending(x.display)) {
    XEvent event;
    XNextEvent(x.display, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != x.xi_opcode ||
        !XGetEventData(x.display, cookie))
      continue;
    const XIDeviceEvent* device = static_cast<const XIDeviceEvent*>(cookie->data);
    switch (cookie->evtype) {
      case XI_KeyPress:
      case XI_KeyRelease: {
        // The engine makes its own repeats. The server passes on no release of a key
        // that is up, which a client may send twice.
        int keycode = device->detail;
        if ((device->flags & XIKeyRepeat) || keycode < 8 || keycode > 255) break;
        int scan_code = DiScanCodeFromEvdev(keycode - 8);
        if (scan_code != 0 && gDiKeyMap[scan_code] != kAnyKey)
          keys->emplace_back(gDiKeyMap[scan_code], cookie->evtype == XI_KeyPress);
        break;
      }
      case XI_ButtonPress:
      case XI_ButtonRelease: {
        // A press outside the client area, on a border of the window around it, is not
        // the game's, and so neither is its release.
        bool pressed = cookie->evtype == XI_ButtonPress;
        if (pressed && !area.Contains(device->root_x, device->root_y)) break;
        if (device->detail == 4 || device->detail == 5) {
          if (pressed) mouse->wheel += device->detail == 4 ? 1 : -1;
          break;
        }
        int b = DiButtonFromX(device->detail);
        if (b < 0 || x.buttons_down[b] == pressed) break;
        x.buttons_down[b] = pressed;
        mouse->button_changes.emplace_back(b, pressed);
        break;
      }
      case XI_RawMotion: {
        const XIRawEvent* raw = static_cast<const XIRawEvent*>(cookie->data);
        double v[2] = {0, 0};
        bool has[2] = {false, false};
        const double* value = raw->raw_values;
        for (int i = 0; i < raw->valuators.mask_len * 8 && i < 2; i++) {
          if (!XIMaskIsSet(raw->valuators.mask, i)) continue;
          has[i] = true;
          v[i] = *value++;
        }
        // Devices with absolute axes (tablets) report positions: turn them into motion.
        auto known = x.is_absolute.find(raw->sourceid);
        if (known == x.is_absolute.end()) {
          bool absolute = false;
          int n = 0;
          if (XIDeviceInfo* info = XIQueryDevice(x.display, raw->sourceid, &n)) {
            for (int c = 0; c < info->num_classes; c++) {
              auto* vc = reinterpret_cast<XIValuatorClassInfo*>(info->classes[c]);
              if (vc->type == XIValuatorClass && vc->number < 2 && vc->mode == XIModeAbsolute)
                absolute = true;
            }
            XIFreeDeviceInfo(info);
          }
          known = x.is_absolute.emplace(raw->sourceid, absolute).first;
        }
        if (known->second) {
          auto last = x.last_position.find(raw->sourceid);
          std::pair<double, double> now(has[0] ? v[0] : 0, has[1] ? v[1] : 0);
          if (last != x.last_position.end()) {
            if (!has[0]) now.first = last->second.first;
            if (!has[1]) now.second = last->second.second;
            mouse->dx += int(now.first - last->second.first);
            mouse->dy += int(now.second - last->second.second);
          }
          x.last_position[raw->sourceid] = now;
        } else {
          mouse->dx += int(v[0]);
          mouse->dy += int(v[1]);
        }
        break;
      }
    }
    XFreeEventData(x.display, cookie);
  }
  for (int b = 0; b < 8; b++) mouse->buttons[b] = x.buttons_down[b];
}

// The server is asked outside the lock: should the connection break, this thread may
// wait for ever inside the loss of the display, and the main thread must not wait on
// it. The events take their time under the lock, after the last TakeEvents's; nothing
// but the window's record is read before the server is asked, as the program's exit
// may be tearing the rest down by then. The cursor is read after the events are
// drained: a click that follows a move between two polls has the moved-to place, never
// the one before the move.
void InputPollingThread::Poll() {
  data_->mutex.Acquire();
  bool focused = data_->is_in_focus;
  ClientArea area = client_area_;
  data_->mutex.Release();
  std::vector<std::pair<KeyId, bool>> keys;
  PolledMouse mouse;
  if (x_->display && x_->xi_opcode >= 0) {
    DrainXEvents(area, &keys, &mouse);
    if (!focused) std::fill(std::begin(x_->buttons_down), std::end(x_->buttons_down), false);
  }
  PollStamp stamp = ReadStamp();
  data_->mutex.Acquire();
  stamp.time = system()->GetTime();
  if (x_->display) {
    if (focused) {
      for (const auto& key : keys)
        events_.emplace_back(key.first, key.second, stamp.time, stamp.cursor_x, stamp.cursor_y,
                             stamp.is_num_lock_set, stamp.is_caps_lock_set);
      if (x_->xi_opcode >= 0) AppendMouseEvents(mouse, stamp, &events_);
    }
    for (size_t j = 0; j < data_->joysticks.size(); j++) {
      // Always drained, so the state is current when the focus comes back.
      if (data_->joysticks[j]->Update() && focused)
        AppendJoystickEvents(data_->joysticks[j]->GetState(), short(j), stamp, &events_);
    }
  }
  last_stamp_ = stamp;
  data_->mutex.Release();
  poll_count_++;
}

// The main thread's: the client area as it was last told of it.
void InputPollingThread::ReadClientArea() {
  client_area_ = {data_->client_x, data_->client_y, data_->width, data_->height};
}

std::vector<OsKeyEvent> InputPollingThread::TakeEvents() {
  std::vector<OsKeyEvent> events;
  data_->mutex.Acquire();
  ReadClientArea();
  events.swap(events_);
  PollStamp s = last_stamp_;
  data_->mutex.Release();
  events.emplace_back(system()->GetTime(), s.cursor_x, s.cursor_y, s.is_num_lock_set,
                      s.is_caps_lock_set);
  return events;
}

OsWindowData::OsWindowData() = default;
OsWindowData::~OsWindowData() = default;

// --- The Os functions ---

void Os::RefreshJoysticks(OsWindowData* data) {
  std::vector<std::unique_ptr<OsJoystick>> found;
  for (const std::string& path : ListInputDevices())
    if (auto joystick = OsJoystick::Open(path)) found.push_back(std::move(joystick));
  data->mutex.Acquire();
  RefreshJoystickList(&data->joysticks, std::move(found));
  data->mutex.Release();
}

int Os::GetNumJoysticks(OsWindowData* data) { return int(data->joysticks.size()); }

std::vector<OsKeyEvent> Os::GetInputEvents(OsWindowData* data) {
  if (data->polling_thread) return data->polling_thread->TakeEvents();
  return {OsKeyEvent(system()->GetTime(), 0, 0, false, false)};
}

void StartInputPolling(OsWindowData* data) {
  data->polling_thread = std::make_unique<InputPollingThread>(data);
  Os::RefreshJoysticks(data);
  data->polling_thread->Start();
}

void StopInputPolling(OsWindowData* data) {
  if (data->polling_thread) {
    InputPollingThread* thread = data->polling_thread.get();
    thread->RequestExit();
    // A thread that found the display lost waits inside the loss for ever. Once the
    // display is lost the thread stays, with its connection and the window (closing
    // it would ask the server); a thread that ended before it saw the loss is joined.
    while (thread->IsRunning() && !thread->IsWaitingInTheLoss()) Os::YieldThread();
    if (OsIsDisplayLost()) {
      if (!thread->IsWaitingInTheLoss()) thread->Join();
      return;
    }
    data->polling_thread.reset();
  }
  data->joysticks.clear();
}
