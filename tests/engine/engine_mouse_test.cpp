// The mouse as the scripts see it, on the real engine: GetMouseX and GetMouseY in the
// window's pixels, and a button's UI_Key at the place where the button went down.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <map>
#include <string>

#include "game_runner.h"
#include "support/x_input.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/Xlib.h>

namespace {

// Every press of the left button logs its count and where the scripts see the mouse.
// The frame after the one that finds the file "moved" has read the window's new place:
// its events were in the game's queue before the file was made.
const char* kClicks = R"(
  clicks = 0
  function UI_Key(name, char, kind)
    if name == "mouse_left" and (kind == "press" or kind == "press_double") then
      clicks = clicks + 1
      print("click", clicks, GetMouseX(), GetMouseY())
    end
  end
  local moved = 0
  function UI_Loop(ms)
    if moved == 1 then print("moved") moved = 2 end
    local f = moved == 0 and io.open("moved")
    if f then f:close() moved = 1 end
  end
)";

// Away from the screen's origin, so that screen coordinates are not window pixels.
const int kWindowX = 200, kWindowY = 150;

// The first line of the log that starts with text; empty when none came.
std::string awaitLine(GameRun& run, const std::string& text) {
  if (!run.WaitForLog("] " + text)) return "";
  std::string line = linesWith(run.Log(), "] " + text).front();
  return line.substr(line.find("] ") + 2);
}

// The game stops right after its polling thread has read the pointer (pointer_stops.cpp);
// there the pointer moves and the button goes down, both in the server's queue before
// the game goes on. The poll that reads them must not give the press the place before
// the move.
TEST(EngineMouse, AClickHasThePlaceOfItsPressInWindowPixels) {
  GameRun run(std::map<std::string, std::string>{{"data/main.lua", kClicks}});
  std::string stop_file = run.Dir() + "/stop-at-pointer";
  ScopedEnv env;
  env.Set("LD_PRELOAD", QUARN_POINTER_STOPS);
  env.Set("QUARN_POINTER_STOP", stop_file);
  // A sanitizer's runtime would refuse to come after the preloaded library.
  const char* asan = getenv("ASAN_OPTIONS");
  env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
  run.Start();
  unsigned long window = WaitForViewableWindow("Plimsade");
  ASSERT_NE(window, 0u) << run.Log();
  Display* d = TestDisplay();
  XMoveWindow(d, window, kWindowX, kWindowY);
  XSync(d, False);
  WriteFile(run.Dir() + "/moved", "");
  ASSERT_TRUE(run.WaitForLog("] moved")) << run.Log();

  const struct {
    int x, y;
  } kPoints[] = {{100, 100}, {900, 700}, {100, 100}, {900, 700}, {0, 0}, {1023, 767}};
  int clicks = 0;
  for (const auto& point : kPoints) {
    SCOPED_TRACE(std::to_string(point.x) + ", " + std::to_string(point.y));
    WriteFile(stop_file, "");
    ASSERT_TRUE(run.WaitForStop()) << run.Log();
    MovePointer(kWindowX + point.x, kWindowY + point.y);
    PressButton(1);
    XSync(d, False);
    kill(run.Pid(), SIGCONT);
    std::string count = "click\t" + std::to_string(++clicks) + "\t";
    EXPECT_EQ(awaitLine(run, count),
              count + std::to_string(point.x) + "\t" + std::to_string(point.y))
        << run.Log();
    ReleaseButton(1);
    XSync(d, False);
  }
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
