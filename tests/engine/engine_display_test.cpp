// The X server going away under a running game: the engine's crash path, taken once,
// whichever of its threads (the window's, the input polling one) finds out first.
#include <gtest/gtest.h>

#include <regex>

#include "game_runner.h"
#include "support/x_server.h"

namespace {

// Draws a sprite every frame, so that the loss may come in the middle of a swap as
// well as in the event pump or a poll of the input.
const char* kDrawsAndWaits = R"(
  sprite = Sprite_Make("dot")
  sprite:Move(10, 10, 100, 100)
  function UI_Loop(ms) if not said then print("ready") said = true end end
)";

TEST(EngineDisplay, LosingTheXServerEndsThroughTheCrashPathOnce) {
  // Which thread sees the loss first is chance: every round must end the same way.
  for (int round = 0; round < 10; round++) {
    SCOPED_TRACE(round);
    XServer server;
    ASSERT_TRUE(server.Start());
    GameRun run({{"data/main.lua", kDrawsAndWaits}, {"data/dot.png", tga(1, 1, {0xFFFFFF})}});
    ScopedEnv env;
    std::string tmp = reportInto(run, &env);
    run.UseDisplay(server.Name());
    run.Start({});
    ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
    server.Kill();
    ASSERT_EQ(run.Wait(120000), 1) << run.Log();

    std::string log = run.Log();
    std::smatch failure;
    ASSERT_TRUE(std::regex_search(
        log, failure,
        std::regex("Error at quarn/core.cpp:([0-9]+) - display\n\n\\[[^\\]\n]+\\] "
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
    EXPECT_EQ(args[3], "quarn/core.cpp");
    EXPECT_EQ(args[4], failure[1].str());
  }
}

}  // namespace
