// A game started with standard input, output or error closed runs as any other: the
// descriptor is not handed to the X connection, which would then take the log lines,
// the script's output or its reads of standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "game_runner.h"

namespace {

// Every frame writes to the three streams, reads the first, and draws; from the fifth on
// it says so in a file, and it ends once the test has looked.
const char* kUsesEveryStream = R"(
  sprite = Sprite_Make("dot")
  sprite:Move(10, 10, 100, 100)
  frames = 0
  function UI_Loop(ms)
    frames = frames + 1
    print("a line of the log")
    io.write("a line of standard output\n")
    io.flush()
    io.stderr:write("a line of standard error\n")
    io.read()
    if frames == 5 then io.open("ran", "w"):close() end
    if frames > 5 and io.open("looked") then TriggerExit() end
  end
)";

struct ClosedCase {
  const char* name;
  std::vector<int> fds;
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class EngineStandardFiles : public testing::TestWithParam<ClosedCase> {};

TEST_P(EngineStandardFiles, GameRunsToItsEndWithTheClosedOnesOnDevNull) {
  GameRun run({{"data/main.lua", kUsesEveryStream}, {"data/dot.png", tga(1, 1, {0xFFFFFF})}});
  run.CloseStandardFiles(GetParam().fds);
  run.Start();
  ASSERT_TRUE(run.WaitForFile("ran"));
  for (int fd : GetParam().fds) {
    std::string link = "/proc/" + std::to_string(run.Pid()) + "/fd/" + std::to_string(fd);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), "/dev/null") << fd;
  }
  WriteFile(run.Dir() + "/looked", "");
  EXPECT_EQ(run.Wait(kPatienceMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Closed, EngineStandardFiles,
                         testing::Values(ClosedCase{"Input", {0}}, ClosedCase{"Output", {1}},
                                         ClosedCase{"Error", {2}}, ClosedCase{"All", {0, 1, 2}}),
                         [](const testing::TestParamInfo<ClosedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
