// The cursor, the focus and the server grab on a private X server, where no other test
// moves the pointer or waits on the server.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet
#include <unistd.h>

#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <functional>
#include <thread>

#include "Kest/Image.h"
#include "Kest/System.h"
#include "Os.h"
#include "support/window.h"

namespace {

TEST(OsWindow, HiddenCursorIsInvisibleOverOurWindow) {
  ASSERT_TRUE(StartPrivateXServer());
  OpenFreshWindow(200, 200, KestWindowSettings());
  int x, y;
  Os::GetWindowPosition(window()->GetOsData(), &x, &y);
  Os::SetMousePosition(x + 100, y + 100);
  Window root, child;
  int root_x, root_y, win_x, win_y;
  unsigned mask;
  XQueryPointer(TestDisplay(), DefaultRootWindow(TestDisplay()), &root, &child, &root_x, &root_y,
                &win_x, &win_y, &mask);
  EXPECT_EQ(root_x, x + 100);
  EXPECT_EQ(root_y, y + 100);

  auto opaque_pixels = [] {
    XFixesCursorImage* image = XFixesGetCursorImage(TestDisplay());
    int count = 0;
    for (int i = 0; image && i < image->width * image->height; i++)
      count += (image->pixels[i] >> 24) != 0;
    if (image) XFree(image);
    return count;
  };
  Os::ShowMouseCursor(false);
  XSync(TestDisplay(), False);
  EXPECT_EQ(opaque_pixels(), 0);
  Os::ShowMouseCursor(true);
  XSync(TestDisplay(), False);
  EXPECT_GT(opaque_pixels(), 0);
}

TEST(OsWindow, NewWindowTakesTheInputFocus) {
  ASSERT_TRUE(StartPrivateXServer());
  OpenFreshWindow(200, 200, KestWindowSettings());
  ThinkFrames(2);
  EXPECT_TRUE(window()->IsInFocus());
  Window focus;
  int revert;
  XGetInputFocus(TestDisplay(), &focus, &revert);
  EXPECT_EQ(focus, XWindowOf(window()));
}

TEST(OsWindow, FocusGoingElsewhereAndBackIsReported) {
  ASSERT_TRUE(StartPrivateXServer());
  OpenFreshWindow(200, 200, KestWindowSettings());
  Display* d = TestDisplay();
  Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 300, 300, 50, 50, 0, 0, 0);
  XMapWindow(d, other);
  XSync(d, False);
  ThinkFrames(1);
  bool in_focus, changed;
  Os::GetWindowFocusState(window()->GetOsData(), &in_focus, &changed);  // clears the flag

  SetInputFocus(other);
  XSync(d, False);
  EXPECT_TRUE(ThinkUntil([] { return !window()->IsInFocus(); }));
  SetInputFocus(XWindowOf(window()));
  XSync(d, False);
  EXPECT_TRUE(ThinkUntil([] { return window()->IsInFocus(); }));
  XDestroyWindow(d, other);
  XSync(d, False);
}

// What other clients read right after the call (a window manager, the tests) must have
// reached the server by the time it returns. While this connection holds the server the
// call cannot return; a call that only flushed its request would.
TEST(OsWindow, IconAndPointerReachTheServerBeforeTheCallReturns) {
  ASSERT_TRUE(StartPrivateXServer());
  OpenFreshWindow(200, 200, KestWindowSettings());
  Image icon(32, 32, 32);
  int x, y;
  Os::GetWindowPosition(window()->GetOsData(), &x, &y);
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"SetIcon", [&] { Os::SetIcon(window()->GetOsData(), &icon); }},
      {"SetMousePosition", [&] { Os::SetMousePosition(x + 10, y + 10); }},
  };
  for (const auto& [name, call] : calls) {
    XGrabServer(TestDisplay());
    XSync(TestDisplay(), False);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
      call();
      returned = true;
    });
    usleep(300000);
    EXPECT_FALSE(returned) << name;
    XUngrabServer(TestDisplay());
    XFlush(TestDisplay());
    caller.join();
  }
}

}  // namespace
