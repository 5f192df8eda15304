// The real engine on a bad quarn/settings: a file too large to be one.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include "game_runner.h"

namespace {

const std::map<std::string, std::string> kQuits = {{"data/main.lua", "TriggerExit()"}};

// A sparse file, which takes no disk. Read whole, it would take a gigabyte of memory at
// least: the peak of the biggest child waited for stays below that (the engine's, or in
// a run of every case in one process an earlier game's, of a normal size).
TEST(EngineSettings, FileOfAGigabyteIsRefusedBeforeItIsRead) {
  GameRun run(kQuits);
  ScopedEnv env;
  reportInto(run, &env);  // the file fails before --noreport is applied
  std::string path = run.Dir() + "/quarn/settings";
  WriteFile(path, "editor\n");
  ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
  run.Start();
  ASSERT_EQ(run.Wait(), 1) << run.Log();
  expectInOrder(run.Log(), {"] Invalid settings file quarn/settings: 1073741824 bytes, too large "
                            "to read (the limit is 1048576 bytes)\n",
                            "] Error at quarn/args.cpp:", " - 0\n"});
  rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 1L << 20) << "kB at the peak";
}

}  // namespace
