// The mouse as the scripts see it, on the real engine: GetMouseX and GetMouseY in the
// window's pixels, a button's UI_Key at the place the polling thread read with it, and
// the wheel's notches as UI_Key, IsKeyDownFrame and WasKeyPressed_Frame give them.
#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "game_runner.h"
#include "poll_stops.h"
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

struct WheelTurn {
  const char* name;
  int button;
  std::vector<int> notches_per_poll;
  const char* kinds;  // of UI_Key, in order
  int counted;
};

// The turns the game logged since the log was as long as from: the UI_Key kinds of each,
// and its "turned" line. Complete once the last wheel line of the name is a release with
// its "turned" line after it.
struct LoggedTurns {
  std::vector<std::string> kinds, turned;
  bool IsComplete() const { return !kinds.empty() && turned.size() == kinds.size(); }
};

LoggedTurns loggedTurns(const std::string& log, const char* name) {
  LoggedTurns turns;
  std::string wheel = "] wheel\t" + std::string(name) + "\tnil\t";
  std::string turned = "] turned\t" + std::string(name) + "\t";
  std::string kinds;
  for (const std::string& line : linesWith(log, "] ")) {
    if (line.find(turned) != std::string::npos) turns.turned.push_back(line);
    size_t at = line.find(wheel);
    if (at == std::string::npos) continue;
    std::string kind = line.substr(at + wheel.size());
    kinds += (kinds.empty() ? "" : " ") + kind;
    if (kind == "release") turns.kinds.push_back(kinds), kinds.clear();
  }
  if (!kinds.empty()) turns.kinds.push_back(kinds);  // not released yet
  return turns;
}

// Gives the turn's notches, each where a poll has just read the pointer, so that the next
// poll drains them together and the one after it sees none, then lets the game run until
// the wheel's key is released. The notches come as fast as polls take them, within the
// wheel's release delay unless the machine stalls past it: then the turn comes in pieces.
LoggedTurns turnTheWheel(GameRun& run, const std::string& stop_file, const WheelTurn& turn) {
  size_t from = run.Log().size();
  WriteFile(stop_file, "");
  if (!run.WaitForStop()) return {};
  for (int notches : turn.notches_per_poll) {
    for (int i = 0; i < notches; i++) {
      PressButton(turn.button);
      ReleaseButton(turn.button);
    }
    if (!goOnToTheNextPoll(run, stop_file)) return {};
  }
  kill(run.Pid(), SIGCONT);
  LoggedTurns turns;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (!(turns = loggedTurns(run.Log().substr(from), turn.name)).IsComplete() &&
         std::chrono::steady_clock::now() < deadline && !run.HasEnded())
    usleep(10000);
  return turns;
}

TEST(EngineMouse, EveryPollWithANotchIsAPressOrARepeatOfTheWheelInUIKey) {
  GameRun run(std::map<std::string, std::string>{{"data/main.lua", kWheel}});
  ScopedEnv env;
  std::string stop_file = startStoppingAtPointer(run, env);
  ASSERT_TRUE(run.WaitForLog("] ready")) << run.Log();

  const WheelTurn kTurns[] = {
      {"mouse_wheel_up",
       4,
       {1, 1, 1, 1, 1},
       "press press_repeat press_repeat press_repeat press_repeat release",
       5},
      {"mouse_wheel_down", 5, {3}, "press release", 1},
  };
  for (const auto& turn : kTurns) {
    SCOPED_TRACE(turn.name);
    LoggedTurns turns;
    for (int attempt = 0; attempt < 5 && turns.kinds.size() != 1; attempt++) {
      // A turn begun within 200 ms of the last one's beginning would be a double press.
      if (attempt > 0) usleep(250000);
      turns = turnTheWheel(run, stop_file, turn);
      ASSERT_TRUE(turns.IsComplete()) << run.Log();
    }
    ASSERT_EQ(turns.kinds.size(), 1u) << "every attempt stalled past the release\n" << run.Log();
    EXPECT_EQ(turns.kinds[0], turn.kinds) << run.Log();
    std::string turned = "turned\t" + std::string(turn.name) + "\t";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(turns.turned[0], m, std::regex(turned + "(\\d+)\t(\\S+)$")))
        << run.Log();
    EXPECT_EQ(std::stoi(m[1]), turn.counted) << run.Log();
    // Pressed in the frame of the first notch only; down in every frame to the release.
    EXPECT_TRUE(std::regex_match(m[2].str(), std::regex("Pd*"))) << m[2];
  }
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
