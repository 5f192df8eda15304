// The mouse as the scripts see it, on the real engine: GetMouseX and GetMouseY in the
// window's pixels, and a button's UI_Key at the place the polling thread read with it.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <map>
#include <optional>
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

// Starts the game so that it stops right after its polling thread has read the pointer,
// each time the returned file exists (pointer_stops.cpp).
std::string startStoppingAtPointer(GameRun& run, ScopedEnv& env) {
  std::string stop_file = run.Dir() + "/stop-at-pointer";
  env.Set("LD_PRELOAD", QUARN_POINTER_STOPS);
  env.Set("QUARN_POINTER_STOP", stop_file);
  // A sanitizer's runtime would refuse to come after the preloaded library.
  const char* asan = getenv("ASAN_OPTIONS");
  env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
  run.Start();
  return stop_file;
}

// Lets a stopped game go on until its next poll has read the pointer, and stops it
// there: the input given before has been drained by that poll.
bool goOnToTheNextPoll(GameRun& run, const std::string& stop_file) {
  WriteFile(stop_file, "");
  XSync(TestDisplay(), False);
  kill(run.Pid(), SIGCONT);
  return run.WaitForStop();
}

struct Point {
  int x, y;
};
std::string placeOf(const Point& p) { return std::to_string(p.x) + "\t" + std::to_string(p.y); }

// The game stops right after its polling thread has read the pointer (pointer_stops.cpp);
// there the pointer moves and the button goes down, both in the server's queue before
// the game goes on; the poll that drains them reads the pointer after them. So a move
// just before the press is seen, a move right after it within the same poll gives the
// moved-to place, and a move after a poll has read the press does not change it.
TEST(EngineMouse, AClickHasThePlaceThePollReadWithItInWindowPixels) {
  GameRun run(std::map<std::string, std::string>{{"data/main.lua", kClicks}});
  ScopedEnv env;
  std::string stop_file = startStoppingAtPointer(run, env);
  unsigned long window = WaitForViewableWindow("Plimsade");
  ASSERT_NE(window, 0u) << run.Log();
  Display* d = TestDisplay();
  XMoveWindow(d, window, kWindowX, kWindowY);
  XSync(d, False);
  WriteFile(run.Dir() + "/moved", "");
  ASSERT_TRUE(run.WaitForLog("] moved")) << run.Log();

  const struct {
    Point press;                // the pointer moves here, then the button goes down
    std::optional<Point> then;  // where the pointer moves on after the press
    bool poll_between;          // a poll has read the press before that move
    Point reported;
  } kCases[] = {
      {{100, 100}, {}, false, {100, 100}},
      {{900, 700}, {}, false, {900, 700}},
      {{100, 100}, {}, false, {100, 100}},
      {{900, 700}, {}, false, {900, 700}},
      {{0, 0}, {}, false, {0, 0}},
      {{1023, 767}, {}, false, {1023, 767}},
      {{300, 200}, Point{500, 400}, false, {500, 400}},
      {{300, 200}, Point{500, 400}, true, {300, 200}},
  };
  int clicks = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(placeOf(c.press) + (c.then ? " then " + placeOf(*c.then) : "") +
                 (c.poll_between ? " after a poll" : ""));
    WriteFile(stop_file, "");
    ASSERT_TRUE(run.WaitForStop()) << run.Log();
    MovePointer(kWindowX + c.press.x, kWindowY + c.press.y);
    PressButton(1);
    if (c.then) {
      if (c.poll_between) {
        ASSERT_TRUE(goOnToTheNextPoll(run, stop_file)) << run.Log();
      }
      MovePointer(kWindowX + c.then->x, kWindowY + c.then->y);
    }
    // The release waits for a poll of its own.
    ASSERT_TRUE(goOnToTheNextPoll(run, stop_file)) << run.Log();
    ReleaseButton(1);
    XSync(d, False);
    kill(run.Pid(), SIGCONT);
    std::string count = "click\t" + std::to_string(++clicks) + "\t";
    EXPECT_EQ(awaitLine(run, count), count + placeOf(c.reported)) << run.Log();
  }
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
