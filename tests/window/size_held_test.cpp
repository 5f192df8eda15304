// A window whose manager holds it at a size: full screen, or by answering every request
// with the size it has. The window asks once, then fits its client area inside, centred.
// The manager is the test's own, on the test's private X server.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Kest/System.h"
#include "Os.h"
#include "support/window.h"

namespace {

// Takes every other client's configure requests, as a window manager does, and answers
// each with the window left as it is: a synthetic ConfigureNotify of its geometry. Its
// own requests are not redirected: it sizes the window as a manager would.
class HoldingManager {
 public:
  HoldingManager() : d_(XOpenDisplay(nullptr)) {
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureRedirectMask);
    XSync(d_, False);
  }
  ~HoldingManager() { XCloseDisplay(d_); }
  HoldingManager(const HoldingManager&) = delete;
  HoldingManager& operator=(const HoldingManager&) = delete;

  // Answers what came so far; the number of requests since the manager began.
  int Answer() {
    XSync(d_, False);
    while (XPending(d_)) {
      XEvent event;
      XNextEvent(d_, &event);
      if (event.type != ConfigureRequest) continue;
      requests_++;
      Refuse(event.xconfigurerequest.window);
    }
    XSync(d_, False);  // the answers are out before the window's next frame
    return requests_;
  }
  void Resize(Window window, int width, int height) {
    XResizeWindow(d_, window, width, height);
    XSync(d_, False);
  }
  void SetFullScreenState(Window window, bool is_set) {
    Atom state = XInternAtom(d_, "_NET_WM_STATE", False);
    if (is_set) {
      Atom full_screen = XInternAtom(d_, "_NET_WM_STATE_FULLSCREEN", False);
      XChangeProperty(d_, window, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&full_screen), 1);
    } else {
      XDeleteProperty(d_, window, state);
    }
    XSync(d_, False);
  }

 private:
  void Refuse(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(d_, window, &attributes);
    XEvent event = {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = event.xconfigure.window = window;
    event.xconfigure.x = attributes.x;
    event.xconfigure.y = attributes.y;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    XSendEvent(d_, window, False, StructureNotifyMask, &event);
  }

  Display* d_;
  int requests_ = 0;
};

KestWindowSettings FourByThree(bool is_resizable) {
  KestWindowSettings settings;
  settings.is_resizable = is_resizable;
  settings.min_aspect_ratio = 1.3333334f;
  settings.min_inverse_aspect_ratio = 0.75f;
  return settings;
}

// The client area's place in the window.
std::pair<int, int> ClientOffset() {
  Window child;
  int window_x = 0, window_y = 0, client_x = 0, client_y = 0;
  XTranslateCoordinates(TestDisplay(), XWindowOf(window()), DefaultRootWindow(TestDisplay()), 0, 0,
                        &window_x, &window_y, &child);
  Os::GetWindowPosition(window()->GetOsData(), &client_x, &client_y);
  return {client_x - window_x, client_y - window_y};
}

// Frames with the manager answering between them.
void ThinkAnswered(HoldingManager& manager, int frames) {
  for (int i = 0; i < frames; i++) {
    ThinkFrames(1);
    manager.Answer();
  }
}

XSizeHints SizeHints() {
  XSizeHints hints = {};
  long supplied = 0;
  XSync(TestDisplay(), False);
  XGetWMNormalHints(TestDisplay(), XWindowOf(window()), &hints, &supplied);
  return hints;
}

struct RefusalCase {
  const char* name;
  bool is_resizable;
  int held_width, held_height;      // the size the manager holds the window at
  int client_width, client_height;  // the client area fitted inside
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class SizeRefused : public testing::TestWithParam<RefusalCase> {};

// Asking again each time the manager answers would be a request and a notice a frame.
TEST_P(SizeRefused, IsAskedOnceAndTheClientAreaFitsInsideCentred) {
  const RefusalCase& c = GetParam();
  ASSERT_TRUE(StartPrivateXServer());
  OpenFreshWindow(1024, 768, FourByThree(c.is_resizable));
  ThinkFrames(1);
  HoldingManager manager;
  manager.Resize(XWindowOf(window()), c.held_width, c.held_height);
  EXPECT_TRUE(ThinkUntil([&] { return manager.Answer() > 0; }));
  ThinkAnswered(manager, 50);
  EXPECT_EQ(manager.Answer(), 1);
  EXPECT_EQ(window()->GetWidth(), c.client_width);
  EXPECT_EQ(window()->GetHeight(), c.client_height);
  int x = (c.held_width - c.client_width) / 2, y = (c.held_height - c.client_height) / 2;
  EXPECT_EQ(ClientOffset(), std::make_pair(x, y));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SizeRefused,
    testing::Values(RefusalCase{"NotResizable", false, 1280, 1024, 1024, 768},
                    RefusalCase{"NotResizableInLess", false, 800, 700, 800, 600},
                    RefusalCase{"Resizable", true, 1000, 1000, 1000, 750}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// While the manager holds the window full screen nothing is asked, and the size hints
// hold nothing; after it they hold the window's own size again.
TEST(SizeHeld, FullScreenAsksNothingAndFreesTheHintsWhileItLasts) {
  ASSERT_TRUE(StartPrivateXServer());
  OpenFreshWindow(1024, 768, FourByThree(false));
  ThinkFrames(1);
  Window xwindow = XWindowOf(window());
  HoldingManager manager;
  manager.SetFullScreenState(xwindow, true);
  EXPECT_TRUE(ThinkUntil([] { return !(SizeHints().flags & PMaxSize); }));
  EXPECT_FALSE(SizeHints().flags & PMinSize);
  manager.Resize(xwindow, 1280, 1024);
  EXPECT_TRUE(ThinkUntil([] { return ClientOffset() == std::make_pair(128, 128); }));
  ThinkAnswered(manager, 50);
  EXPECT_EQ(manager.Answer(), 0);
  EXPECT_EQ(window()->GetWidth(), 1024);

  manager.SetFullScreenState(xwindow, false);
  manager.Resize(xwindow, 1024, 768);
  EXPECT_TRUE(ThinkUntil([] { return (SizeHints().flags & PMaxSize) != 0; }));
  XSizeHints hints = SizeHints();
  EXPECT_EQ(hints.min_width, 1024);
  EXPECT_EQ(hints.max_width, 1024);
  EXPECT_EQ(hints.max_height, 768);
  EXPECT_TRUE(ThinkUntil([] { return ClientOffset() == std::make_pair(0, 0); }));
  EXPECT_EQ(manager.Answer(), 0);
}

}  // namespace
