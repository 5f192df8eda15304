// The test-support library on the real system: child processes, temporary files, the
// private X server when Xvfb hangs or fails, and typing and clicking that arrive in
// the window as a user's would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "Kest/Input.h"
#include "Kest/System.h"
#include "support/files.h"
#include "support/process.h"
#include "support/window.h"
#include "support/window_manager.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>

namespace {

struct ProcessCase {
  std::vector<std::string> argv;
  int exit_code;
  const char* out;
};

TEST(Process, ExitCodesSignalsAndOutput) {
  const ProcessCase cases[] = {
      {{"sh", "-c", "echo said; exit 3"}, 3, "said\n"},
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM, ""},
      {{"/bin/echo", "a b", "$HOME", ";"}, 0, "a b $HOME ;\n"},  // no shell in between
      {{"cat"}, 0, ""},                                          // standard input is empty
      {{"no-such-program-here"}, Process::kNotStarted, ""},
  };
  for (const ProcessCase& c : cases) {
    ProcessOutput result = RunCollectingOutput(c.argv);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.argv[0];
    EXPECT_EQ(result.out, c.out) << c.argv[0];
  }
}

TEST(Process, EnvironmentDirectoryAndErrors) {
  TempDir dir;
  ProcessOptions options;
  options.directory = dir.Path();
  options.environment = {"QUARN_PROBE=over", "HOME=elsewhere"};
  ProcessOutput inherited = RunCollectingOutput(
      {"sh", "-c", "echo $QUARN_PROBE $HOME ${PATH:+path}; pwd; echo oops >&2"}, options);
  EXPECT_EQ(inherited.out, "over elsewhere path\n" + dir.Path() + "\n");
  EXPECT_EQ(inherited.err, "oops\n");
  setenv("QUARN_INHERITED", "yes", 1);
  const char* echo = "echo $QUARN_PROBE ${QUARN_INHERITED:-not inherited}";
  EXPECT_EQ(RunCollectingOutput({"sh", "-c", echo}, options).out, "over yes\n");
  options.inherit_environment = false;
  EXPECT_EQ(RunCollectingOutput({"/bin/sh", "-c", echo}, options).out, "over not inherited\n");
}

TEST(Process, WaitKillsWhatOutlastsItsTimeout) {
  auto start = std::chrono::steady_clock::now();
  Process sleeper;
  ASSERT_TRUE(sleeper.Start({"sleep", "30"}));
  EXPECT_FALSE(sleeper.HasEnded());
  EXPECT_EQ(sleeper.Wait(100), Process::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(kill(sleeper.GetPid(), 0), 0);  // killed and reaped
  pid_t left_running;
  {
    Process left;
    ASSERT_TRUE(left.Start({"sleep", "30"}));
    left_running = left.GetPid();
  }
  EXPECT_NE(kill(left_running, 0), 0);
}

TEST(Files, TempDirGoesWithWhatItHolds) {
  std::string path;
  {
    TempDir dir("support-files");
    path = dir.Path();
    EXPECT_NE(path.find("/support-files-"), std::string::npos);
    WriteFile(dir.Path("a/b/c.txt"), std::string("x\0y", 3));  // makes its directories
    EXPECT_EQ(ReadFile(dir.Path("a/b/c.txt")), std::string("x\0y", 3));
    WriteBytes(dir.Path("bytes"), {0, 255});
    EXPECT_EQ(ReadBytes(dir.Path("bytes")), (std::vector<unsigned char>{0, 255}));
    EXPECT_EQ(ReadFile(dir.Path("missing")), "");
    EXPECT_THROW(WriteFile(dir.Path("bytes/under/a/file"), "x"), std::exception);
    WorkingDirectory inside(dir.Path("a"));
    EXPECT_EQ(ReadFile("b/c.txt"), std::string("x\0y", 3));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    TempDir kept;
    path = kept.Path();
    kept.Keep();
  }
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove_all(path);
}

// A stand-in Xvfb on the PATH that adds its process id to a list and then behaves as
// told. Each id is one short append, so a fake killed while it starts adds a whole line
// or none.
void PutFakeXvfbOnPath(const TempDir& dir, const std::string& behaviour) {
  WriteFile(dir.Path("Xvfb"),
            "#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/pids\"\n" + behaviour + "\n");
  chmod(dir.Path("Xvfb").c_str(), 0755);
  setenv("PATH", (dir.Path() + ":" + getenv("PATH")).c_str(), 1);
}

TEST(PrivateXServer, AHungOrFailingXvfbIsGivenUpInTime) {
  for (const char* behaviour : {"exec sleep 60", "exit 1"}) {
    TempDir dir;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
          PutFakeXvfbOnPath(dir, behaviour);
          exit(StartPrivateXServer(500) ? 0 : 3);
        },
        testing::ExitedWithCode(3), "Xvfb did not answer within 500 ms")
        << behaviour;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << behaviour;
    // Nothing is left running. On a busy machine the time may run out before a fake
    // got to its first line; it was killed all the same.
    std::istringstream pids(ReadFile(dir.Path("pids")));
    for (pid_t fake; pids >> fake;) EXPECT_NE(kill(fake, 0), 0) << behaviour << " " << fake;
  }
}

TEST(PrivateXServer, AnswersOnDisplayWithItsScreen) {
  ASSERT_TRUE(StartPrivateXServer());
  std::string display = getenv("DISPLAY");
  EXPECT_TRUE(StartPrivateXServer());
  EXPECT_EQ(getenv("DISPLAY"), display);  // once per process
  ASSERT_NE(TestDisplay(), nullptr);
  EXPECT_EQ(DisplayWidth(TestDisplay(), 0), 1280);
  EXPECT_EQ(DisplayHeight(TestDisplay(), 0), 1024);
}

// The characters of the keys pressed, as the input reads them when each press comes.
struct Typed : KeyListener {
  std::string text;
  Typed() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.IsPress()) text += input()->GetAsciiValue(event.GetMainKey());
  }
};

TEST(Gui, TypedTextArrivesShiftedWhereItMust) {
  OpenWindowForInput(320, 240);
  ThinkAfterInput(3);  // past the first frame, which counts as a loss of focus
  Typed typed;
  TypeText("Hi, \"you\" (1+1=2)?_\t\n");
  std::string expected = "Hi, \"you\" (1+1=2)?_\t\r";
  // Shift is a key of its own, with no character.
  typed.text.erase(std::remove(typed.text.begin(), typed.text.end(), '\0'), typed.text.end());
  EXPECT_EQ(typed.text, expected);
  EXPECT_THROW(TypeText("\x01"), std::invalid_argument);
}

TEST(Gui, ClicksLandAtWindowCoordinates) {
  OpenWindowForInput(320, 240);
  ThinkAfterInput(3);
  struct Clicks : KeyListener {
    std::vector<std::pair<int, int>> at;
    Clicks() : KeyListener(true) {}
    void OnKeyEvent(const KeyEvent& event) override {
      if (event.IsPress() && event.GetMainKey() == kMouseLButton)
        at.push_back({input()->GetMouseX(), input()->GetMouseY()});
    }
  } clicks;
  ClickAt(10, 20);
  ClickAt(300, 5);
  EXPECT_EQ(clicks.at, (std::vector<std::pair<int, int>>{{10, 20}, {300, 5}}));
  MovePointerTo(200, 230);
  ThinkAfterInput();
  EXPECT_EQ(input()->GetMouseX(), 200);
  EXPECT_EQ(input()->GetMouseY(), 230);
}

// A window of the test's own, titled, mapped, under whatever manages the screen.
Window MapTitledWindow(Display* d, const char* title) {
  Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 200, 150, 0, 0, 0);
  XStoreName(d, window, title);
  XMapWindow(d, window);
  XSync(d, False);
  return window;
}

class WindowManagers : public testing::TestWithParam<WindowManagerKind> {};

TEST_P(WindowManagers, ManageAWindowInAFrameAndLetItGoWhenKilled) {
  ASSERT_TRUE(StartPrivateXServer());
  Display* d = TestDisplay();
  WindowManager manager(GetParam());
  ASSERT_TRUE(manager.Start());
  Window window = MapTitledWindow(d, "managed");
  ASSERT_TRUE(WaitForManaged(window));
  EXPECT_NE(FrameOf(window), window);
  EXPECT_EQ(WaitForViewableWindow("managed"), window);  // found inside the frame
  manager.Kill();
  EXPECT_EQ(FrameOf(window), window);  // back on the root
  EXPECT_EQ(FindTopLevelWindow("managed"), window);
  XDestroyWindow(d, window);
  XSync(d, False);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowManagers,
                         testing::Values(WindowManagerKind::kOpenbox, WindowManagerKind::kIcewm),
                         [](const testing::TestParamInfo<WindowManagerKind>& info) {
                           return std::string(NameOf(info.param));
                         });

}  // namespace
