// The Os layer alone: window geometry and hints, full-screen failure, vertical sync
// under Xvfb, directory listings and the clock.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"
#include "support/files.h"
#include "support/window.h"

namespace {

TEST(OsWindow, ClientAreaLandsAtTheRequestedPosition) {
  StartTestSystem();
  OsWindowData* data = Os::OpenWindow("pos", 50, 60, 300, 200, false, 0, nullptr, true);
  ASSERT_NE(data, nullptr);
  int x, y, width, height;
  Os::GetWindowPosition(data, &x, &y);
  Os::GetWindowSize(data, &width, &height);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 200);
  XSizeHints hints = {};
  long supplied;
  XGetWMNormalHints(TestDisplay(), data->window, &hints, &supplied);
  EXPECT_FALSE(hints.flags & PMaxSize);  // resizable
  EXPECT_TRUE(hints.flags & USPosition);
  XClassHint class_hint = {};
  ASSERT_TRUE(XGetClassHint(TestDisplay(), data->window, &class_hint));
  EXPECT_STREQ(class_hint.res_class, "KestWin32");
  XFree(class_hint.res_name);
  XFree(class_hint.res_class);
  Os::CloseWindow(data);
}

TEST(OsWindow, RefusedFullScreenLeavesNoWindowAndTheDisplayAsItWas) {
  StartTestSystem();
  Display* d = TestDisplay();
  int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
  EXPECT_EQ(Os::OpenWindow("refused", -1, -1, 1000, 700, true, 0, nullptr, false), nullptr);
  XSync(d, False);
  EXPECT_EQ(FindTopLevelWindow("refused"), 0u);
  EXPECT_EQ(DisplayWidth(d, DefaultScreen(d)), width);
  EXPECT_EQ(DisplayHeight(d, DefaultScreen(d)), height);
  EXPECT_EQ(Os::OpenWindow("zero", -1, -1, 0, 700, false, 0, nullptr, false), nullptr);
}

TEST(OsWindow, RefreshRateUnderXvfbIsZeroAndVSyncIsHarmless) {
  OpenFreshWindow(100, 100, KestWindowSettings());
  EXPECT_GE(Os::GetRefreshRate(), 0);
  window()->SetVSync(true);
  ThinkFrames(2);
  window()->SetVSync(false);
  ThinkFrames(2);
  EXPECT_TRUE(window()->IsCreated());
}

TEST(OsFiles, HiddenMeansALeadingDotAndDotDotIsListed) {
  TempDir temp;
  std::string dir = temp.Path();
  mkdir((dir + "/a").c_str(), 0700);
  mkdir((dir + "/.hidden").c_str(), 0700);
  WriteFile(dir + "/file.txt", "x");
  WriteFile(dir + "/.secret", "x");
  symlink((dir + "/a").c_str(), (dir + "/link").c_str());
  typedef std::vector<std::string> Names;
  EXPECT_EQ(Os::ListSubdirectories(dir), (Names{"..", "a", "link"}));
  EXPECT_EQ(Os::ListFiles(dir), (Names{"file.txt"}));
  EXPECT_EQ(Os::ListFiles(dir + "/"), (Names{"file.txt"}));
  EXPECT_TRUE(Os::ListFiles(dir + "/missing").empty());
}

TEST(OsFiles, EmptyDirectoryNameIsTheWorkingDirectory) {
  TempDir dir;
  WorkingDirectory inside(dir.Path());
  WriteFile("here.txt", "x");
  EXPECT_EQ(Os::ListFiles(""), std::vector<std::string>{"here.txt"});
}

TEST(OsTime, ClockIsMonotonicAndSleepsAtLeastAsLongAsAsked) {
  int64_t before = Os::GetTimeMicro();
  int start = Os::GetTime();
  Os::Sleep(20);
  EXPECT_GE(Os::GetTime() - start, 20);
  EXPECT_GE(Os::GetTimeMicro() - before, 20000);
  Os::Sleep(0);  // a yield only
  EXPECT_GE(Os::GetTime(), start);
}

}  // namespace
