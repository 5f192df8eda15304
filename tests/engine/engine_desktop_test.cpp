// The game's input on a desktop: under a real window manager the clicks and keys that
// are the manager's (on its frame and the desktop, into its menu and its switcher) never
// reach UI_Key, while the window's own do; the focus going takes the held keys with it;
// with the manager gone the keys follow the pointer into the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game_runner.h"
#include "support/window_manager.h"
#include "support/x_input.h"
#include "support/x_server.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

// Logs every UI_Key but the marker's: the middle button's release logs how many came so
// far. A file "ping" is answered by the next frame's UI_Loop, with the mouse's place.
const char* kDesktopGame = R"(
  local marks, pongs = 0, 0
  function UI_Key(name, char, kind)
    if name == "mouse_middle" then
      if kind == "release" then marks = marks + 1 print("mark", marks) end
      return
    end
    print("key", name, char and string.byte(char), kind)
  end
  function UI_Loop(ms)
    local ping = io.open("ping")
    if ping then
      ping:close()
      os.remove("ping")
      pongs = pongs + 1
      print("pong", pongs, GetMouseX(), GetMouseY())
    end
  end
)";

struct Rect {
  int x, y, width, height;
  int Right() const { return x + width; }
};

// A window that is gone counts as not viewable.
bool IsShown(Display* d, Window window) {
  bool viewable = false;
  XWindowAttributes attributes;
  IgnoringXErrors(
      [&] {
        viewable =
            XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable;
      },
      d);
  return viewable;
}

// The viewable windows on the root: the frames, and the window manager's menus.
std::set<Window> ShownOnTheRoot(Display* d) {
  std::set<Window> shown;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; i++) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
      shown.insert(children[i]);
  }
  if (children) XFree(children);
  return shown;
}

// Until the condition holds, asked of the server every 10 ms; false after kPatienceMs.
template <typename Condition>
bool AwaitServer(Condition condition) {
  for (int waited = 0; waited < kPatienceMs; waited += 10) {
    if (condition()) return true;
    usleep(10000);
  }
  return false;
}

Window FocusOf(Display* d) {
  Window focus;
  int revert;
  XGetInputFocus(d, &focus, &revert);
  return focus;
}

// The window the window manager takes for the active one (_NET_ACTIVE_WINDOW).
Window ActiveWindow(Display* d) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  Window active = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32 && count == 1)
    active = Window(reinterpret_cast<unsigned long*>(data)[0]);
  if (data) XFree(data);
  return active;
}

// Asks the window manager to activate the window, as a pager or a taskbar does.
void Activate(Display* d, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // the user's own request
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(d);
}

// Waits until the server repeats a key held down into the window, which it does where
// the focus is, as it would a key a user holds; false after kPatienceMs. It watches on a
// connection of its own.
bool AwaitRepeatInto(Window window) {
  Display* d = XOpenDisplay(nullptr);
  int opcode, event, error, major = 2, minor = 0;
  if (!d || !XQueryExtension(d, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success)
    return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_KeyPress);
  XIEventMask mask = {XIAllMasterDevices, int(sizeof bits), bits};
  XISelectEvents(d, window, &mask, 1);
  XSync(d, False);
  bool repeated = AwaitServer([&] {
    bool seen = false;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.xcookie.type == GenericEvent && e.xcookie.extension == opcode &&
          XGetEventData(d, &e.xcookie)) {
        seen = seen || (static_cast<XIDeviceEvent*>(e.xcookie.data)->flags & XIKeyRepeat);
        XFreeEventData(d, &e.xcookie);
      }
    }
    return seen;
  });
  XCloseDisplay(d);
  return repeated;
}

Rect ScreenRectOf(Display* d, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(d, window, &attributes);
  Window child;
  int x, y;
  XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

class Desktop : public testing::TestWithParam<WindowManagerKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartPrivateXServer());
    d_ = TestDisplay();
    ASSERT_TRUE(manager_.Start());
    run_.Start();
    window_ = WaitForViewableWindow("Plimsade");
    ASSERT_NE(window_, 0u) << run_.Log();
    ASSERT_TRUE(WaitForManaged(window_));
    client_ = ScreenRectOf(d_, window_);
    frame_ = ScreenRectOf(d_, FrameOf(window_));
    inside_x_ = client_.x + client_.width / 2;
    inside_y_ = client_.y + client_.height / 2;
    // Right of the frame, where the screen shows the desktop.
    desktop_x_ = (frame_.Right() + DisplayWidth(d_, DefaultScreen(d_))) / 2;
    desktop_y_ = frame_.y + frame_.height / 2;
    MapOtherWindow();
    FocusTheGame();
    AwaitMarker();  // the game takes input
  }

  // Another client's window beside the game's, as a desktop has them.
  void MapOtherWindow() {
    other_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 80, 80, 0, 0, 0);
    XStoreName(d_, other_, "other");
    XMapWindow(d_, other_);
    XSync(d_, False);
    ASSERT_TRUE(WaitForManaged(other_));
    XMoveWindow(d_, other_, frame_.Right() + 20, frame_.y + 20);
    XSync(d_, False);
    ASSERT_TRUE(AwaitServer([&] { return ScreenRectOf(d_, other_).x > frame_.Right(); }));
  }

  // Has the window manager give the window the focus, and waits until the game has seen
  // it go or come: the frames in which it does drop their input. The manager handles
  // the request after the input sent before, which may move the focus too. Once a fatal
  // failure has ended a wait, the others give up at once.
  void GiveFocus(Window window) {
    if (HasFatalFailure()) return;
    Activate(d_, window);
    ASSERT_TRUE(AwaitServer([&] { return ActiveWindow(d_) == window && FocusOf(d_) == window; }));
    AwaitGameFrames();
  }
  void FocusTheGame() { GiveFocus(window_); }

  // Two frames of the game that begin after this call: the second has read all that the
  // server sent the game before it.
  void AwaitGameFrames() {
    if (HasFatalFailure()) return;
    XSync(d_, False);
    for (int i = 0; i < 2; i++) ASSERT_TRUE(Ping());
  }
  // A frame of the game answers; false when none does.
  bool Ping() {
    WriteFile(run_.Dir() + "/ping", "");
    bool answered = run_.WaitForLog("] pong\t" + std::to_string(++pongs_) + "\t");
    EXPECT_TRUE(answered) << run_.Log();
    return answered;
  }

  // GetMouseX and GetMouseY of the game's frames, "x y", once they say what is expected:
  // the polling thread reads the pointer every 10 ms. What they said last when kPatienceMs
  // have passed.
  std::string AwaitMousePlace(const std::string& expected) {
    std::string place;
    auto start = std::chrono::steady_clock::now();
    while (place != expected &&
           std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
      if (!Ping()) break;
      std::string pong = "] pong\t" + std::to_string(pongs_) + "\t";
      std::string line = linesWith(run_.Log(), pong).back();
      place = line.substr(line.find(pong) + pong.size());
    }
    return place;
  }

  // Clicks the middle button inside: once the game has logged it, all the input sent
  // before has been through the game's UI_Key. The marker is a button as the polling
  // thread passes on a poll's keys before its mouse, and its buttons in their order.
  void AwaitMarker() {
    if (HasFatalFailure()) return;
    Click(inside_x_, inside_y_, 2);
    ASSERT_TRUE(run_.WaitForLog("] mark\t" + std::to_string(++marks_) + "\n")) << run_.Log();
  }

  // The keys the game logged between the last two markers, "name char kind" each. A
  // press is a press, whether or not it came soon enough after the last to be double.
  std::vector<std::string> KeysBetweenMarkers() {
    std::vector<std::string> keys;
    bool is_between = false;
    for (const std::string& line : linesWith(run_.Log(), "] ")) {
      std::string text = line.substr(line.find("] ") + 2);
      if (text == "mark\t" + std::to_string(marks_ - 1)) is_between = true;
      if (text == "mark\t" + std::to_string(marks_)) break;
      if (is_between && text.rfind("key\t", 0) == 0)
        keys.push_back(std::regex_replace(text.substr(4), std::regex("press_double$"), "press"));
    }
    return keys;
  }
  std::vector<std::string> KeysAfterMarker() {
    AwaitMarker();
    return KeysBetweenMarkers();
  }

  // A press that the manager holds back (openbox does, to raise the window it is on) is
  // let go where the pointer is by then: each press is let go before the pointer moves on.
  void Click(int x, int y, int button = 1) {
    MovePointer(x, y);
    PressButton(button);
    XSync(d_, False);
    ReleaseButton(button);
    XSync(d_, False);
    ASSERT_TRUE(manager_.RoundTrip());
  }
  void Drag(int from_x, int from_y, int to_x, int to_y) {
    MovePointer(from_x, from_y);
    PressButton(1);
    XSync(d_, False);
    ASSERT_TRUE(manager_.RoundTrip());
    MovePointer(to_x, to_y);
    ReleaseButton(1);
    XSync(d_, False);
    ASSERT_TRUE(manager_.RoundTrip());
  }

  WindowManager manager_{GetParam()};
  GameRun run_{{{"data/main.lua", kDesktopGame}}};
  Display* d_ = nullptr;
  Window window_ = 0, other_ = 0;
  Rect client_{}, frame_{};
  int inside_x_ = 0, inside_y_ = 0, desktop_x_ = 0, desktop_y_ = 0;
  int marks_ = 0, pongs_ = 0;
};

using Keys = std::vector<std::string>;

// A press outside the client area is the window manager's or another client's, and so is
// its release, wherever it ends; a press inside is the game's, and so is its release,
// wherever it ends. A click on the desktop may take the focus from the game (openbox
// does), which it is given back before the marker.
TEST_P(Desktop, OnlyPressesInsideTheWindowAreTheGames) {
  const int title_x = client_.x + client_.width / 3, title_y = (frame_.y + client_.y) / 2;
  const Rect other = ScreenRectOf(d_, other_);
  const int other_x = other.x + other.width / 2, other_y = other.y + other.height / 2;

  Click(title_x, title_y);
  EXPECT_EQ(KeysAfterMarker(), Keys{}) << "a click on the title bar";
  Click(other_x, other_y, 4);
  FocusTheGame();
  EXPECT_EQ(KeysAfterMarker(), Keys{}) << "the wheel over another window";
  Click(desktop_x_, desktop_y_);
  FocusTheGame();
  EXPECT_EQ(KeysAfterMarker(), Keys{}) << "a click on the desktop";
  Drag(desktop_x_, desktop_y_, inside_x_, inside_y_);
  FocusTheGame();
  EXPECT_EQ(KeysAfterMarker(), Keys{}) << "a press on the desktop released inside";

  Click(inside_x_, inside_y_);
  EXPECT_EQ(KeysAfterMarker(), (Keys{"mouse_left\tnil\tpress", "mouse_left\tnil\trelease"}));
  Drag(inside_x_, inside_y_, desktop_x_, desktop_y_);
  std::string outside =
      std::to_string(desktop_x_ - client_.x) + "\t" + std::to_string(desktop_y_ - client_.y);
  EXPECT_EQ(AwaitMousePlace(outside), outside) << "the mouse's place outside the window";
  FocusTheGame();
  EXPECT_EQ(KeysAfterMarker(), (Keys{"mouse_left\tnil\tpress", "mouse_left\tnil\trelease"}))
      << "a drag from inside to the desktop";
  Click(inside_x_, inside_y_, 4);
  ASSERT_TRUE(run_.WaitForLog("key\tmouse_wheel_up\tnil\trelease")) << run_.Log();
  EXPECT_EQ(KeysAfterMarker(),
            (Keys{"mouse_wheel_up\tnil\tpress", "mouse_wheel_up\tnil\trelease"}));
}

// The window manager's menu and switcher hold the keyboard: what is typed into them is
// theirs, and the game, which loses the keyboard meanwhile, lets its held keys go.
TEST_P(Desktop, KeysTypedIntoTheWindowManagerAreNotTheGames) {
  PressKey(XK_h);
  EXPECT_EQ(KeysAfterMarker(), Keys{"h\t104\tpress"});

  // A right click on the desktop opens the manager's menu; Escape closes it.
  std::set<Window> before = ShownOnTheRoot(d_);
  Window menu = 0;
  Click(desktop_x_, desktop_y_, 3);
  ASSERT_TRUE(AwaitServer([&] {
    for (Window shown : ShownOnTheRoot(d_))
      if (!before.count(shown)) menu = shown;
    return menu != 0;
  }));
  EXPECT_TRUE(run_.WaitForLog("key\th\t104\trelease")) << run_.Log();
  ReleaseKey(XK_h);
  TapKey(XK_Escape);
  ASSERT_TRUE(AwaitServer([&] { return !IsShown(d_, menu); }));
  FocusTheGame();
  EXPECT_EQ(KeysAfterMarker(), Keys{"h\t104\trelease"}) << "the menu's Escape";

  // Alt+Tab from the other window back to the game.
  GiveFocus(other_);
  // Alt goes up before Tab, while the switcher's grab of Tab holds the keyboard: the
  // switcher sees it whenever it comes to take the keyboard for itself.
  PressKey(XK_Alt_L);
  PressKey(XK_Tab);
  ReleaseKey(XK_Alt_L);
  ReleaseKey(XK_Tab);
  XSync(d_, False);
  ASSERT_TRUE(AwaitServer([&] { return FocusOf(d_) == window_; }));
  AwaitGameFrames();
  EXPECT_EQ(KeysAfterMarker(), Keys{}) << "the switcher's Tab";
}

// The focus going releases what is held, and the game runs on; a key held as it comes
// back is not down until it is pressed again, also while the server repeats it.
TEST_P(Desktop, HeldKeysGoWithTheFocusAndComeBackOnlyPressedAgain) {
  PressKey(XK_a);
  EXPECT_EQ(KeysAfterMarker(), Keys{"a\t97\tpress"});
  GiveFocus(other_);  // the game's frames go on
  EXPECT_TRUE(run_.WaitForLog("key\ta\t97\trelease")) << run_.Log();
  ReleaseKey(XK_a);
  PressKey(XK_b);
  FocusTheGame();
  EXPECT_TRUE(AwaitRepeatInto(window_));
  ReleaseKey(XK_b);
  EXPECT_EQ(KeysAfterMarker(), Keys{"a\t97\trelease"});
  TapKey(XK_b);
  EXPECT_EQ(KeysAfterMarker(), (Keys{"b\t98\tpress", "b\t98\trelease"}));
}

// With the window manager gone the focus follows the pointer (PointerRoot): the keys are
// the game's while the pointer is over its window, from the moment it comes in.
TEST_P(Desktop, WithoutTheWindowManagerKeysFollowThePointerIntoTheWindow) {
  MovePointer(desktop_x_, desktop_y_);
  manager_.Kill();
  // Where the focus goes as the manager dies depends on how it was given: openbox leaves
  // it at PointerRoot, X's own focus; icewm may leave it at None, where no key goes.
  XSetInputFocus(d_, PointerRoot, RevertToPointerRoot, CurrentTime);
  ASSERT_TRUE(AwaitServer([&] { return FocusOf(d_) == PointerRoot; }));
  client_ = ScreenRectOf(d_, window_);  // back on the root, where the frame held it
  inside_x_ = client_.x + client_.width / 2;
  inside_y_ = client_.y + client_.height / 2;
  MovePointer(inside_x_, inside_y_);
  AwaitGameFrames();
  TapKey(XK_k);
  EXPECT_EQ(KeysAfterMarker(), (Keys{"k\t107\tpress", "k\t107\trelease"}));
  MovePointer(desktop_x_, desktop_y_);
  AwaitGameFrames();
  TapKey(XK_o);
  MovePointer(inside_x_, inside_y_);
  AwaitGameFrames();
  EXPECT_EQ(KeysAfterMarker(), Keys{}) << "a key with the pointer outside";
}

INSTANTIATE_TEST_SUITE_P(Managers, Desktop,
                         testing::Values(WindowManagerKind::kOpenbox, WindowManagerKind::kIcewm),
                         [](const testing::TestParamInfo<WindowManagerKind>& info) {
                           return std::string(NameOf(info.param));
                         });

}  // namespace
