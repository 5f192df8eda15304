// The game's window on a desktop, on the real engine under a real window manager (and
// under none): the manager's full screen and a size another client asks settle at once,
// the picture under the pointer is where GetMouseX and GetMouseY say, the window is
// 1024 x 768 again afterwards; and what a desktop reads of the program behind it.
#include <gtest/gtest.h>

#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "game_runner.h"
#include "support/window_manager.h"
#include "support/x_input.h"
#include "support/x_server.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A dark blue picture with a white 16 x 16 square whose top left corner is at
// GetMouseX, GetMouseY; every frame logs its number, the two and the renders so far,
// and every key its name, kind and the two.
const char* kPointerSquare = R"(
  RegisterRenderLayer(1)
  local renders = 0
  function render(layer)
    renders = renders + 1
    gl.ClearColor(0, 0, 0.5, 1)
    gl.Disable("TEXTURE_2D")
    local x, y = GetMouseX(), GetMouseY()
    gl.Color(1, 1, 1)
    gl.Begin("QUADS")
    gl.Vertex(x, y) gl.Vertex(x + 16, y) gl.Vertex(x + 16, y + 16) gl.Vertex(x, y + 16)
    gl.End()
  end
  local frame = 0
  function UI_Loop(ms)
    frame = frame + 1
    print("frame", frame, GetMouseX(), GetMouseY(), renders)
  end
  function UI_Key(name, char, kind) print("key", name, kind, GetMouseX(), GetMouseY()) end
)";

const uint32_t kWhite = 0xFFFFFF, kBlack = 0;

// More than the window may get once it has settled: its manager's last word on a size,
// one more for its place. A window that asks again at each answer gets one or two a frame.
const int kSettledConfigureNotices = 4;
const int kSettleFrames = 100;

// The numbers of the game's latest whole "frame" line: the frame, GetMouseX, GetMouseY
// and the renders so far; zeros before the first.
std::array<int, 4> lastFrameLine(const GameRun& run) {
  std::string log = run.Log();
  size_t end = log.rfind('\n');
  size_t at = end == std::string::npos ? end : log.rfind("] frame\t", end);
  std::array<int, 4> numbers = {};
  std::istringstream line(at == std::string::npos ? "" : log.substr(at + 8, end - at - 8));
  for (int& number : numbers) line >> number;
  return numbers;
}

int lastFrame(const GameRun& run) { return lastFrameLine(run)[0]; }
int lastRenders(const GameRun& run) { return lastFrameLine(run)[3]; }

bool waitForFrame(GameRun& run, int frame) {
  return run.WaitForLog("] frame\t" + std::to_string(frame) + "\t");
}

// Whether the predicate holds now or in one of the next frames the game draws.
bool withinFrames(GameRun& run, int frames, const std::function<bool()>& holds) {
  int last = lastFrame(run) + frames;
  for (;;) {
    if (holds()) return true;
    int frame = lastFrame(run);
    if (frame >= last || !waitForFrame(run, frame + 1)) return false;
  }
}

uint32_t screenPixel(int x, int y) {
  Display* d = TestDisplay();
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  uint32_t pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : kBlack;
  if (image) XDestroyImage(image);
  return pixel;
}

// The game's square has its top left corner at the screen's (x, y).
bool squareIsAt(int x, int y) {
  return screenPixel(x, y) == kWhite && screenPixel(x + 15, y + 15) == kWhite &&
         screenPixel(x - 1, y) != kWhite && screenPixel(x, y - 1) != kWhite;
}

bool isPicture(uint32_t pixel) { return pixel != kBlack && pixel != kWhite && pixel < 0x100; }

// A client of its own that watches the game's window as any desktop client may: the
// configure notices it gets, which say the window's size.
class WindowWatcher {
 public:
  explicit WindowWatcher(Window window) : d_(XOpenDisplay(nullptr)) {
    XSelectInput(d_, window, StructureNotifyMask);
    XSync(d_, False);
  }
  ~WindowWatcher() { XCloseDisplay(d_); }
  WindowWatcher(const WindowWatcher&) = delete;
  WindowWatcher& operator=(const WindowWatcher&) = delete;

  // The configure notices that came since the last call.
  int TakeConfigureNotices() {
    XSync(d_, False);
    while (XPending(d_)) Next();
    int count = notices_;
    notices_ = 0;
    return count;
  }
  // Until a notice gives the window that size; false after the patience.
  bool WaitForNotice(int width, int height) {
    return WaitFor([&](const XEvent& event) {
      return event.type == ConfigureNotify && event.xconfigure.width == width &&
             event.xconfigure.height == height;
    });
  }
  // Until an event of the window is of that type (MapNotify, UnmapNotify).
  bool WaitForEvent(int type) {
    return WaitFor([&](const XEvent& event) { return event.type == type; });
  }

 private:
  bool WaitFor(const std::function<bool(const XEvent&)>& is_it) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    for (;;) {
      while (XPending(d_))
        if (is_it(Next())) return true;
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(d_), &fds);
      timeval timeout = {time_t(left.count() / 1000000), suseconds_t(left.count() % 1000000)};
      select(ConnectionNumber(d_) + 1, &fds, nullptr, nullptr, &timeout);
    }
  }

  XEvent Next() {
    XEvent event;
    XNextEvent(d_, &event);
    if (event.type == ConfigureNotify) notices_++;
    return event;
  }

  Display* d_;
  int notices_ = 0;
};

// A request about the window to its manager, as a desktop's tools send it: the
// message's four numbers, of which one says it comes from an application.
void askManager(Window window, const char* message, const std::array<long, 4>& numbers) {
  Display* d = TestDisplay();
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, message, False);
  event.xclient.format = 32;
  for (size_t i = 0; i < numbers.size(); i++) event.xclient.data.l[i] = numbers[i];
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(d, False);
}

void askFullScreen(Window window, bool is_on) {
  long full_screen = long(XInternAtom(TestDisplay(), "_NET_WM_STATE_FULLSCREEN", False));
  askManager(window, "_NET_WM_STATE", {is_on ? 1 : 0, full_screen, 0, 1});  // add or remove
}

// As its close button does.
void askToClose(Window window) { askManager(window, "_NET_CLOSE_WINDOW", {0, 1, 0, 0}); }

XSizeHints sizeHints(Window window) {
  XSizeHints hints = {};
  long supplied = 0;
  XGetWMNormalHints(TestDisplay(), window, &hints, &supplied);
  return hints;
}

// The window manager of the case, or none; the game under it with its window up.
class Desktop {
 public:
  explicit Desktop(std::optional<WindowManagerKind> kind)
      : run_(std::map<std::string, std::string>{{"data/main.lua", kPointerSquare}}) {
    if (!StartPrivateXServer()) throw std::runtime_error("no X server");
    if (kind) {
      manager_.emplace(*kind);
      if (!manager_->Start()) throw std::runtime_error("no window manager");
    }
    run_.Start();
    window_ = WaitForViewableWindow("Plimsade");
    if (!window_ || (kind && !WaitForManaged(window_)) || !waitForFrame(run_, 1))
      throw std::runtime_error("the game's window did not come: " + run_.Log());
  }
  GameRun& Run() { return run_; }
  Window GameWindow() const { return window_; }
  bool ManagerRoundTrip() { return !manager_ || manager_->RoundTrip(); }

 private:
  std::optional<WindowManager> manager_;
  GameRun run_;
  Window window_ = 0;
};

// Over the next frames the window gets no stream of configure notices, it is 1024 x 768
// with size hints of 1024 x 768, and the square is under the pointer.
void expectSettledAtItsOwnSize(Desktop& desktop, WindowWatcher& watcher) {
  GameRun& run = desktop.Run();
  watcher.TakeConfigureNotices();
  ASSERT_TRUE(waitForFrame(run, lastFrame(run) + kSettleFrames)) << run.Log();
  EXPECT_LE(watcher.TakeConfigureNotices(), kSettledConfigureNotices);
  XWindowAttributes attributes;
  XGetWindowAttributes(TestDisplay(), desktop.GameWindow(), &attributes);
  EXPECT_EQ(attributes.width, 1024);
  EXPECT_EQ(attributes.height, 768);
  XSizeHints hints = sizeHints(desktop.GameWindow());
  EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, 1024);
  EXPECT_EQ(hints.min_height, 768);
  EXPECT_EQ(hints.max_width, 1024);
  EXPECT_EQ(hints.max_height, 768);
  MovePointer(500, 500);
  EXPECT_TRUE(withinFrames(run, kSettleFrames, [] { return squareIsAt(500, 500); }));
}

std::string desktopName(const testing::TestParamInfo<std::optional<WindowManagerKind>>& info) {
  return info.param ? NameOf(*info.param) : "none";
}

class Managed : public testing::TestWithParam<std::optional<WindowManagerKind>> {};

// The manager's full screen fills the screen: the picture keeps its 1024 x 768, centred,
// black around it.
TEST_P(Managed, FullScreenCentresThePictureAndEndsAtTheWindowsOwnSize) {
  Desktop desktop(GetParam());
  GameRun& run = desktop.Run();
  WindowWatcher watcher(desktop.GameWindow());
  askFullScreen(desktop.GameWindow(), true);
  ASSERT_TRUE(watcher.WaitForNotice(1280, 1024)) << run.Log();
  watcher.TakeConfigureNotices();
  ASSERT_TRUE(waitForFrame(run, lastFrame(run) + kSettleFrames)) << run.Log();
  EXPECT_LE(watcher.TakeConfigureNotices(), kSettledConfigureNotices);
  MovePointer(500, 500);
  EXPECT_TRUE(withinFrames(run, kSettleFrames, [] { return squareIsAt(500, 500); }));
  EXPECT_TRUE(isPicture(screenPixel(128, 128)));
  EXPECT_TRUE(isPicture(screenPixel(1151, 895)));
  for (auto corner : {std::make_pair(127, 128), std::make_pair(128, 127), std::make_pair(1152, 895),
                      std::make_pair(1151, 896)})
    EXPECT_EQ(screenPixel(corner.first, corner.second), kBlack)
        << corner.first << "," << corner.second;

  askFullScreen(desktop.GameWindow(), false);
  ASSERT_TRUE(watcher.WaitForNotice(1024, 768)) << run.Log();
  expectSettledAtItsOwnSize(desktop, watcher);
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

// In full screen the picture is the area the game draws in: a click on the black around
// it is the window's, yet not the game's; one on the picture is, at the picture's place.
TEST_P(Managed, FullScreenClicksCountOnThePictureAloneAtItsPlace) {
  Desktop desktop(GetParam());
  GameRun& run = desktop.Run();
  WindowWatcher watcher(desktop.GameWindow());
  askFullScreen(desktop.GameWindow(), true);
  ASSERT_TRUE(watcher.WaitForNotice(1280, 1024)) << run.Log();
  MovePointer(500, 500);
  ASSERT_TRUE(withinFrames(run, kSettleFrames, [] { return squareIsAt(500, 500); })) << run.Log();
  // Left of the picture, below it, then on it: each press taken before its release, and
  // let go by the manager before the next move (openbox holds a click back to raise the
  // window, then lets it go where the pointer is by then).
  for (auto place :
       {std::make_pair(60, 500), std::make_pair(640, 1000), std::make_pair(500, 500)}) {
    MovePointer(place.first, place.second);
    PressButton(1);
    XSync(TestDisplay(), False);
    ReleaseButton(1);
    XSync(TestDisplay(), False);
    ASSERT_TRUE(desktop.ManagerRoundTrip());
  }
  ASSERT_TRUE(run.WaitForLog("] key\tmouse_left\trelease")) << run.Log();
  std::vector<std::string> clicks;
  for (const std::string& line : linesWith(run.Log(), "] key\tmouse_left\t"))
    clicks.push_back(line.substr(line.find("] ") + 2));
  EXPECT_EQ(clicks, (std::vector<std::string>{"key\tmouse_left\tpress\t372\t372",
                                              "key\tmouse_left\trelease\t372\t372"}))
      << run.Log();
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

// Minimised, the game runs on without drawing: UI_Loop is called, render is not. The
// manager's close button ends the game as TriggerExit does.
TEST_P(Managed, MinimisedTheGameRunsUndrawnAndTheCloseButtonEndsIt) {
  Desktop desktop(GetParam());
  GameRun& run = desktop.Run();
  Window window = desktop.GameWindow();
  WindowWatcher watcher(window);
  XIconifyWindow(TestDisplay(), window, DefaultScreen(TestDisplay()));
  XSync(TestDisplay(), False);
  ASSERT_TRUE(watcher.WaitForEvent(UnmapNotify)) << run.Log();
  // The renders up to the frame that may have begun before the game saw it.
  ASSERT_TRUE(waitForFrame(run, lastFrame(run) + 1)) << run.Log();
  int renders = lastRenders(run);
  ASSERT_TRUE(waitForFrame(run, lastFrame(run) + kSettleFrames)) << run.Log();
  EXPECT_EQ(lastRenders(run), renders);

  XMapWindow(TestDisplay(), window);  // restored, as a desktop's task bar does
  XSync(TestDisplay(), False);
  ASSERT_TRUE(watcher.WaitForEvent(MapNotify)) << run.Log();
  EXPECT_TRUE(withinFrames(run, kSettleFrames, [&] { return lastRenders(run) > renders; }));
  askToClose(window);
  EXPECT_EQ(run.Wait(), 0) << run.Log();
  expectInOrder(run.Log(), {"lua closing", "lua closed", "exiting"});
}

INSTANTIATE_TEST_SUITE_P(Managers, Managed,
                         testing::Values(WindowManagerKind::kOpenbox, WindowManagerKind::kIcewm),
                         desktopName);

class DesktopResize : public testing::TestWithParam<std::optional<WindowManagerKind>> {};

// The window is not resizable: a size from outside is answered with its own.
TEST_P(DesktopResize, FromAnotherClientEndsAtTheWindowsOwnSize) {
  Desktop desktop(GetParam());
  GameRun& run = desktop.Run();
  WindowWatcher watcher(desktop.GameWindow());
  XResizeWindow(TestDisplay(), desktop.GameWindow(), 800, 600);
  XSync(TestDisplay(), False);
  // The window's answer, or its manager's refusal.
  ASSERT_TRUE(watcher.WaitForNotice(1024, 768)) << run.Log();
  expectSettledAtItsOwnSize(desktop, watcher);
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopResize,
                         testing::Values(WindowManagerKind::kOpenbox, WindowManagerKind::kIcewm,
                                         std::nullopt),
                         desktopName);

std::string textProperty(Window window, Status (*get)(Display*, Window, XTextProperty*)) {
  XTextProperty text = {};
  if (!get(TestDisplay(), window, &text) || !text.value) return "";
  std::string value(reinterpret_cast<char*>(text.value), text.nitems);
  XFree(text.value);
  return value;
}

long cardinalProperty(Window window, const char* name) {
  Display* d = TestDisplay();
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  long value = -1;
  if (XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    value = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return value;
}

// A window manager offers to end a program that hangs by its process on its host; the
// instance name is the program's, as Xlib programs give it.
TEST(DesktopWindow, NamesItsProgramItsProcessAndItsHost) {
  char host[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  const struct {
    std::optional<std::string> resource_name;
    const char* instance;
  } kCases[] = {{std::nullopt, "quarn"}, {"hangman", "hangman"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.instance);
    ScopedEnv env;
    if (c.resource_name)
      env.Set("RESOURCE_NAME", *c.resource_name);
    else
      env.Unset("RESOURCE_NAME");
    Desktop desktop(std::nullopt);
    Window window = desktop.GameWindow();
    EXPECT_EQ(cardinalProperty(window, "_NET_WM_PID"), long(desktop.Run().Pid()));
    EXPECT_EQ(textProperty(window, XGetWMClientMachine), host);
    XClassHint class_hint = {};
    ASSERT_TRUE(XGetClassHint(TestDisplay(), window, &class_hint));
    EXPECT_STREQ(class_hint.res_name, c.instance);
    EXPECT_STREQ(class_hint.res_class, "KestWin32");
    XFree(class_hint.res_name);
    XFree(class_hint.res_class);
    desktop.Run().CloseWindowAsWindowManager();
    EXPECT_EQ(desktop.Run().Wait(), 0) << desktop.Run().Log();
  }
}

}  // namespace
