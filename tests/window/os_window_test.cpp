// The Os layer alone: window geometry and hints, full-screen failure, vertical sync
// under Xvfb, directory listings and the clock.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Kest/System.h"
#include "Os.h"
#include "OsWindowData.h"
#include "support/files.h"
#include "support/sanitizers.h"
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

bool IsGlDriverLoaded() {
  auto is_driver = [](dl_phdr_info* info, size_t, void*) {
    std::string name = info->dlpi_name ? info->dlpi_name : "";
    return int(name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0);
  };
  return dl_iterate_phdr(is_driver, nullptr) != 0;
}

// Closing the display unloads the driver GLX loaded. The sanitizer builds keep it
// loaded on every path past the first GLX call, so that the leak check at exit still
// sees the driver's own data. Once kept it stays for the process: each path is a case
// of its own, which CTest runs in a process of its own.
struct DriverCase {
  const char* name;
  int width, stencil_bits;
  bool is_full_screen;
};

void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.name; }

class OsWindowDriver : public testing::TestWithParam<DriverCase> {};

TEST_P(OsWindowDriver, SanitizerBuildsKeepItOnceGlxMayHaveLoadedIt) {
#ifndef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "only the sanitizer builds keep the driver";
#endif
  const DriverCase& c = GetParam();
  StartTestSystem();
  OsWindowData* data = Os::OpenWindow(c.name, -1, -1, c.width, 200, c.is_full_screen,
                                      c.stencil_bits, nullptr, false);
  EXPECT_EQ(data != nullptr, std::string(c.name) == "Opened");
  EXPECT_TRUE(IsGlDriverLoaded());
  Os::CloseWindow(data);
  Os::ShutDown();  // closes the display; the next call opens it again
  EXPECT_TRUE(IsGlDriverLoaded());
}

INSTANTIATE_TEST_SUITE_P(Paths, OsWindowDriver,
                         testing::Values(DriverCase{"Opened", 300, 0, false},
                                         DriverCase{"RefusedFullScreen", 1000, 0, true},
                                         DriverCase{"NoVisual", 300, 1000, false}),
                         [](const testing::TestParamInfo<DriverCase>& info) {
                           return std::string(info.param.name);
                         });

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
