// The X server going away under a running game: the engine's crash path, taken once,
// whichever of its threads (the window's, the input polling one) finds out first. No X
// server at the start, and the SIGPIPE that a write to a lost one raises.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "game_runner.h"
#include "support/x_server.h"

namespace {

using Files = std::map<std::string, std::string>;

// The rounds take turns: a game that draws every frame, so that the loss may come in
// the middle of a swap as well as in the event pump or a poll of the input, and one
// busy in its script, so that the polling thread finds out while the main thread runs.
// Each says it is under way with a file, not a log line: a line logged on the main
// thread just before the crash path runs on the polling one is another matter.
const char* kDraws = R"(
  sprite = Sprite_Make("dot")
  sprite:Move(10, 10, 100, 100)
  function UI_Loop(ms) io.open("running", "w"):close() end
)";
const char* kBusy = R"(
  function UI_Loop(ms) io.open("running", "w"):close() while true do end end
)";
const char* kGames[] = {kDraws, kBusy};

// The run ended through the crash path once, on a failure line in one of the sources
// (a regular expression of their names) that names the lost display, with the dump and
// the reporter.
void expectEndedByTheLostDisplay(GameRun& run, const std::string& tmp, const XServer& server,
                                 const std::string& files) {
  ASSERT_EQ(run.Wait(kPatienceMs), 1) << run.Log();
  std::string log = run.Log();
  std::smatch failure;
  ASSERT_TRUE(std::regex_search(log, failure,
                                std::regex("Error at (quarn/(" + files +
                                           ")\\.cpp):([0-9]+) - display\n\\[[^\\]\n]+\\] "
                                           "lost the X display " +
                                           server.Name() + "\n")))
      << log;
  size_t at = size_t(failure.position(0));
  size_t stack_end = log.find("End of stack", at), dumped = log.find("Wrote debug dump to ", at);
  EXPECT_NE(stack_end, std::string::npos) << log;
  EXPECT_LT(stack_end, dumped) << log;
  // Once: no second failure, and not Xlib's own message and exit.
  EXPECT_EQ(linesWith(log, "Error at ").size(), 1u) << log;
  EXPECT_EQ(linesWith(log, "Error in crash handling").size(), 0u) << log;
  EXPECT_EQ(log.find("XIO"), std::string::npos) << log;

  std::vector<std::string> dumps = dumpsIn(tmp);
  ASSERT_EQ(dumps.size(), 1u) << log;
  EXPECT_NE(ReadFile(dumps[0]).find("lost the X display " + server.Name()), std::string::npos);
  std::vector<std::string> args = reporterArgs(run);
  ASSERT_EQ(args.size(), 6u) << log;
  EXPECT_EQ(args[1], dumps[0]);
  EXPECT_EQ(args[3], failure[1].str());
  EXPECT_EQ(args[4], failure[3].str());
}

TEST(EngineDisplay, LosingTheXServerEndsThroughTheCrashPathOnce) {
  for (int round = 0; round < 10; round++) {
    SCOPED_TRACE(round);
    XServer server;
    ASSERT_TRUE(server.Start(kPatienceMs));
    GameRun run({{"data/main.lua", kGames[round % 2]}, {"data/dot.png", tga(1, 1, {0xFFFFFF})}});
    ScopedEnv env;
    std::string tmp = reportInto(run, &env);
    run.UseDisplay(server.Name());
    run.Start({});
    ASSERT_TRUE(run.WaitForFile("running")) << run.Log();
    server.Kill();
    expectEndedByTheLostDisplay(run, tmp, server, "core");
  }
}

// The server goes while the window is made: the game stops itself there (window_stops.cpp),
// the test kills the server and lets it go on. Where the GL driver queries the server past
// Xlib, it faults on the reply that never came, before Xlib finds the connection broken:
// the fault is the loss too.
TEST(EngineDisplay, LosingTheXServerWhileTheWindowIsMadeEndsThroughTheCrashPath) {
  for (const char* moment : {"driver query", "map"}) {
    SCOPED_TRACE(moment);
    XServer server;
    ASSERT_TRUE(server.Start(kPatienceMs));
    GameRun run({{"data/main.lua", kDraws}, {"data/dot.png", tga(1, 1, {0xFFFFFF})}});
    ScopedEnv env;
    std::string tmp = reportInto(run, &env);
    env.Set("LD_PRELOAD", QUARN_WINDOW_STOPS);
    env.Set("QUARN_STOP_AT", moment);
    // A sanitizer's runtime would refuse to come after the preloaded library.
    const char* asan = getenv("ASAN_OPTIONS");
    env.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0");
    run.UseDisplay(server.Name());
    run.Start({});
    ASSERT_TRUE(run.WaitForStop()) << run.Log();
    server.Kill();
    kill(run.Pid(), SIGCONT);
    expectEndedByTheLostDisplay(run, tmp, server, "core|segfault");
  }
}

// Whether a /proc/<pid>/status text has the signal in its mask of that name ("SigCgt").
bool hasSignalIn(const std::string& status, const std::string& mask, int signal) {
  size_t at = status.find(mask + ":");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << mask << " in " << status;
    return false;
  }
  unsigned long long bits = std::stoull(status.substr(at + mask.size() + 1), nullptr, 16);
  return (bits >> (signal - 1)) & 1;
}

// Xlib may find the server gone by a write as well as by a read. The write raises
// SIGPIPE, whose default would end the game with no report before the loss's handler
// runs: the running engine catches it.
TEST(EngineDisplay, AWriteToALostServerRaisesNoSignalThatEndsTheGame) {
  GameRun run({{"data/main.lua", kDraws}, {"data/dot.png", tga(1, 1, {0xFFFFFF})}});
  run.Start();
  ASSERT_TRUE(run.WaitForFile("running")) << run.Log();
  std::string status = ReadFile("/proc/" + std::to_string(run.Pid()) + "/status");
  EXPECT_TRUE(hasSignalIn(status, "SigCgt", SIGPIPE)) << status;
}

// What the engine does about SIGPIPE stays its own: the programs a script starts have
// it at its default, so that a pipeline ends once its reader has. The writer loops only
// while its file is there, which goes with the game's directory, should it hang.
TEST(EngineDisplay, ProgramsAScriptStartsEndWhenTheirReaderHas) {
  GameRun run(Files{{"data/main.lua", R"(
    io.open("may_write", "w"):close()
    os.execute("sh -c 'while [ -e may_write ]; do echo y; done | head -1'")
    print("pipeline ended")
    os.execute("grep SigIgn /proc/self/status > executed.txt")
    local child = io.popen("grep SigIgn /proc/self/status")
    local f = io.open("opened.txt", "w") f:write(child:read("*a")) f:close()
    child:close()
    TriggerExit()
  )"}});
  run.Start();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  EXPECT_NE(run.Log().find("pipeline ended"), std::string::npos) << run.Log();
  for (const char* child : {"executed.txt", "opened.txt"}) {
    std::string status = ReadFile(run.Dir() + "/" + child);
    EXPECT_FALSE(hasSignalIn(status, "SigIgn", SIGPIPE)) << child << ": " << status;
  }
}

// An engine started with SIGPIPE ignored, as some launchers start their programs, keeps
// it ignored, and so do the programs its scripts start: the engine catches it only when
// it finds it at its default.
TEST(EngineDisplay, ASigpipeIgnoredAtTheStartStaysIgnoredForTheGameAndItsPrograms) {
  GameRun run(Files{{"data/main.lua", R"(
    os.execute("grep SigIgn /proc/self/status > executed.txt")
    function UI_Loop(ms)
      if not said then io.open("running", "w"):close() said = true end
      if io.open("may_end") then TriggerExit() end
    end
  )"}});
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  run.Start();
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_TRUE(run.WaitForFile("running")) << run.Log();
  std::string status = ReadFile("/proc/" + std::to_string(run.Pid()) + "/status");
  EXPECT_TRUE(hasSignalIn(status, "SigIgn", SIGPIPE)) << status;
  EXPECT_FALSE(hasSignalIn(status, "SigCgt", SIGPIPE)) << status;
  WriteFile(run.Dir() + "/may_end", "");
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string executed = ReadFile(run.Dir() + "/executed.txt");
  EXPECT_TRUE(hasSignalIn(executed, "SigIgn", SIGPIPE)) << executed;
}

// A display number with no server on it, below those of xvfb-run and of the tests'
// private servers.
std::string displayWithNoServer() {
  for (int number = 87; number < 99; number++) {
    std::string n = std::to_string(number);
    if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 &&
        access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0)
      return ":" + n;
  }
  return "";
}

// Started with no X server to reach, over ssh or in a container: before the window's
// check fails, the log says which display could not be opened. An empty DISPLAY is as
// good as none. No box can show, and the library's message still reaches standard error.
TEST(EngineDisplay, WithNoXServerTheDisplayIsNamedBeforeTheFailure) {
  std::string no_server = displayWithNoServer();
  ASSERT_FALSE(no_server.empty());
  // The private server, once started, points DISPLAY at itself: first, then away.
  ASSERT_TRUE(StartPrivateXServer());
  const std::string unset = "] Cannot open the X display: DISPLAY is not set\n";
  const struct {
    std::optional<std::string> display;  // none: unset
    std::string named;
  } cases[] = {
      {std::nullopt, unset},
      {"", unset},
      {no_server, "] Cannot open the X display " + no_server + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? "DISPLAY='" + *c.display + "'" : "DISPLAY unset");
    GameRun run(Files{{"data/main.lua", "TriggerExit()"}});
    ScopedEnv env;
    if (c.display)
      env.Set("DISPLAY", *c.display);
    else
      env.Unset("DISPLAY");
    run.Start();
    ASSERT_EQ(run.Wait(), 255) << run.Log();
    expectInOrder(run.Log(), {c.named.c_str(), "Fatal Error: Assertion failed on line #",
                              " of file quarn/core.cpp:\n\nwindow()->Create(width, height, false, "
                              "kws).\n"});
  }
}

}  // namespace
