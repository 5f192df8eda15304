// Quick presses of a key as the scripts see them on the real engine: within the double
// press's 200 ms a press after a plain one is a "press_double", and a press after a
// double press a plain "press" again.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <string>

#include "game_runner.h"
#include "poll_stops.h"

namespace {

// Logs each key event, and after a frame with key events how many it had.
const char* kKeys = R"(
  local events = 0
  function UI_Key(name, char, kind)
    print("key", tostring(name), tostring(char), kind)
    events = events + 1
  end
  function UI_Loop(ms)
    if not ready then print("ready") ready = true end
    if events > 0 then print("events this frame", events) events = 0 end
  end
)";

// The kinds of the key's UI_Key calls in the log, in order.
std::string kindsOf(const std::string& log, const std::string& name) {
  std::string kinds;
  for (const std::string& line : linesWith(log, "] key\t" + name + "\t"))
    kinds += (kinds.empty() ? "" : " ") + line.substr(line.rfind('\t') + 1);
  return kinds;
}

// Five taps that one poll takes: they share its time, well within 200 ms of each other,
// and come in one frame.
TEST(EngineKeys, QuickPressesAlternateBetweenPressAndDoublePress) {
  GameRun run(std::map<std::string, std::string>{{"data/main.lua", kKeys}});
  ScopedEnv env;
  std::string stop_file = startStoppingAtPointer(run, env);
  ASSERT_TRUE(run.WaitForLog("] ready")) << run.Log();
  WriteFile(stop_file, "");
  ASSERT_TRUE(run.WaitForStop()) << run.Log();
  for (int i = 0; i < 5; i++) run.TapKey("a");
  ASSERT_TRUE(goOnToTheNextPoll(run, stop_file)) << run.Log();
  kill(run.Pid(), SIGCONT);
  ASSERT_TRUE(run.WaitForLog("] events this frame")) << run.Log();
  EXPECT_EQ(linesWith(run.Log(), "] events this frame\t10").size(), 1u) << run.Log();
  EXPECT_EQ(kindsOf(run.Log(), "a"),
            "press release press_double release press release press_double release press "
            "release")
      << run.Log();
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
