// The real engine on a bad quarn/settings: a file too large to be one, and a bad line,
// which is named by its place in the file. The file is read, and every line of it
// applied, before the command line: only a noreport line above the bad one keeps the
// crash dump from being written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "game_runner.h"

namespace {

using namespace std::string_literals;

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

struct BadEntryCase {
  const char* name;
  std::string settings;
  std::vector<std::string> args;
  std::string named;  // the log line just before the failure line, after its "] "
  const char* check;  // the failed check of the failure line
  bool dumped;        // whether the crash dump was written
};

// A log line's text after its "] ".
std::string text(const std::string& line) {
  size_t start = line.find("] ");
  return start == std::string::npos ? line : line.substr(start + 2);
}

// The failure line, "Error at quarn/args.cpp:<line> - <check>", and the line before it
// (a message's own newline leaves an empty line after it); empty when there is none.
void failureLines(const std::string& log, std::string* before, std::string* failure) {
  std::istringstream in(log);
  std::string previous;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line.find("] Error at ") == std::string::npos) {
      previous = line;
      continue;
    }
    *before = text(previous);
    *failure = text(line);
    return;
  }
}

TEST(EngineSettings, BadEntryIsNamedWhereItIsAndReportedUnlessNoreportCameFirst) {
  const std::string bad_bool = "!eq || string(eq) == \"true\" || string(eq) == \"false\"";
  const BadEntryCase cases[] = {
      {"unknown name of binary bytes, --noreport on the command line",
       "\n# a comment\nbo\x01g\0us\x7f\xc3\xa9\\ # and one after\n"s,
       {"--noreport"},
       "Invalid commandline argument bo\\x01g\\x00us\\x7f\\xc3\\xa9\\\\ (quarn/settings, line 3)",
       "0",
       true},
      {"bad value after blank and comment lines, below a noreport line",
       "noreport\n\n# report=maybe\n  report=maybe  # why\n",
       {},
       "quarn/settings, line 4: report=maybe",
       bad_bool.c_str(),
       false},
      {"no with a value, in lines that end in CR LF",
       "\r\n\r\nnoeditor=true\r\n",
       {},
       "quarn/settings, line 3: noeditor=true",
       "!eq || !isBoolNo",
       true},
      {"unknown argument of the command line",
       "editor\n",
       {"--noreport", "--bo\x01gus"},
       "Invalid commandline argument bo\\x01gus",
       "0",
       false},
      // Named as written: the "no" that was taken for the prefix is kept.
      {"unknown name that begins with no",
       "# no such flag\nnosuchflag=1\n",
       {"--noreport"},
       "Invalid commandline argument nosuchflag=1 (quarn/settings, line 2)",
       "0",
       true},
      {"unknown argument that begins with no",
       "",
       {"--noreport", "--nosuchflag"},
       "Invalid commandline argument nosuchflag",
       "0",
       false},
  };
  for (const BadEntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameRun run(kQuits);
    ScopedEnv env;
    std::string tmp = reportInto(run, &env);
    WriteFile(run.Dir() + "/quarn/settings", c.settings);
    run.Start(c.args);
    ASSERT_EQ(run.Wait(), 1) << run.Log();
    std::string before, failure;
    failureLines(run.Log(), &before, &failure);
    EXPECT_EQ(before, c.named) << run.Log();
    std::string at = "Error at quarn/args.cpp:";
    ASSERT_EQ(failure.rfind(at, 0), 0u) << run.Log();
    EXPECT_EQ(failure.substr(failure.find(" - ") + 3), c.check) << run.Log();
    EXPECT_EQ(dumpsIn(tmp).size(), c.dumped ? 1u : 0u) << run.Log();
  }
}

// A settings path that is there but no regular file is skipped, and said so: the game
// starts all the same (a FIFO without a writer must not hold the start).
TEST(EngineSettings, PathThatIsNoFileIsNamedAndSkipped) {
  const struct {
    const char* kind;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    GameRun run(kQuits);
    std::filesystem::create_directory(run.Dir() + "/quarn");
    c.make(run.Dir() + "/quarn/settings");
    run.Start();
    ASSERT_EQ(run.Wait(), 0) << run.Log();
    std::vector<std::string> lines = linesWith(run.Log(), "No settings read");
    ASSERT_EQ(lines.size(), 1u) << run.Log();
    EXPECT_EQ(text(lines[0]),
              "No settings read from quarn/settings: it is "s + c.kind + ", not a regular file");
  }
}

}  // namespace
