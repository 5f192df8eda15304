// The mouse as the scripts see it, on the real engine: GetMouseX and GetMouseY in the
// window's pixels, a button's UI_Key at the place the polling thread read with it, and
// the wheel's notches as UI_Key, IsKeyDownFrame and WasKeyPressed_Frame give them.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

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

// Counts the notches of each turn of the wheel as the guide shows, and logs every wheel
// key of UI_Key. From the frame of the first notch to the one of the release it notes
// what the frame's queries said: P pressed (and down), d down, - neither; the release's
// frame logs the turn. The game takes input from the frame after its first UI_Loop.
const char* kWheel = R"(
  local notches = {}
  local frames = {}
  local released = {}
  local names = {"mouse_wheel_up", "mouse_wheel_down"}
  function UI_Key(name, char, kind)
    if name == "mouse_wheel_up" or name == "mouse_wheel_down" then
      print("wheel", name, char, kind)
      if kind == "release" then released[name] = true
      else notches[name] = (notches[name] or 0) + 1 end
    end
  end
  function UI_Loop(ms)
    if not ready then print("ready") ready = true end
    for _, name in ipairs(names) do
      local pressed = WasKeyPressed_Frame(name)
      if pressed or frames[name] then
        local down = IsKeyDownFrame(name)
        frames[name] = (frames[name] or "") .. (pressed and "P" or down and "d" or "-")
      end
      if released[name] then
        print("turned", name, notches[name], frames[name])
        notches[name], frames[name], released[name] = nil, nil, nil
      end
    end
  end
)";

// The wheel's notches, each given to the game where a poll has just read the pointer,
// so that the next poll drains them together and the one after it sees none: the
// notches come as fast as polls can take them, well within the wheel's release delay.
TEST(EngineMouse, EveryPollWithANotchIsAPressOrARepeatOfTheWheelInUIKey) {
  GameRun run(std::map<std::string, std::string>{{"data/main.lua", kWheel}});
  ScopedEnv env;
  std::string stop_file = startStoppingAtPointer(run, env);
  ASSERT_TRUE(run.WaitForLog("] ready")) << run.Log();

  const struct {
    const char* name;
    int button;
    std::vector<int> notches_per_poll;
    const char* kinds;  // of UI_Key, in order
    int counted;
  } kTurns[] = {
      {"mouse_wheel_up",
       4,
       {1, 1, 1, 1, 1},
       "press press_repeat press_repeat press_repeat press_repeat release",
       5},
      {"mouse_wheel_down", 5, {3}, "press release", 1},
  };
  for (const auto& turn : kTurns) {
    SCOPED_TRACE(turn.name);
    std::string before = run.Log();
    WriteFile(stop_file, "");
    ASSERT_TRUE(run.WaitForStop()) << run.Log();
    for (int notches : turn.notches_per_poll) {
      for (int i = 0; i < notches; i++) {
        PressButton(turn.button);
        ReleaseButton(turn.button);
      }
      ASSERT_TRUE(goOnToTheNextPoll(run, stop_file)) << run.Log();
    }
    kill(run.Pid(), SIGCONT);
    std::string turned = "turned\t" + std::string(turn.name) + "\t";
    ASSERT_TRUE(run.WaitForLog("] " + turned)) << run.Log();
    std::string log = run.Log().substr(before.size());

    std::string kinds;
    for (const std::string& line : linesWith(log, "] wheel\t")) {
      std::string wheel = "wheel\t" + std::string(turn.name) + "\tnil\t";
      ASSERT_NE(line.find(wheel), std::string::npos) << log;
      kinds += (kinds.empty() ? "" : " ") + line.substr(line.find(wheel) + wheel.size());
    }
    EXPECT_EQ(kinds, turn.kinds) << log;
    std::string line = linesWith(log, "] " + turned).front();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex(turned + "(\\d+)\t(\\S+)$"))) << log;
    EXPECT_EQ(std::stoi(m[1]), turn.counted) << log;
    // Pressed in the frame of the first notch only; down in every frame to the release.
    EXPECT_TRUE(std::regex_match(m[2].str(), std::regex("Pd*"))) << m[2];
  }
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
