// The log history in its memory of fixed size: which lines it keeps, the dump's lines,
// and the crash path's lines beside the sink's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "log_history.h"
#include "support/files.h"

namespace {

// Each case runs in a process of its own: the history starts empty. Standard error,
// which every line also reaches, goes to a file.
class LogHistory : public testing::Test {
 protected:
  void SetUp() override {
    saved_stderr_ = dup(STDERR_FILENO);
    int file = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  void TearDown() override {
    dup2(saved_stderr_, STDERR_FILENO);
    close(saved_stderr_);
  }
  TempDir dir_{"quarn-history"};
  std::string errors_ = dir_.Path("errors.txt");
  int saved_stderr_ = -1;
};

TEST_F(LogHistory, KeepsTheNewestLines) {
  for (int i = 1; i <= kLogHistoryLines + 1; i++) debugLogSink("line " + std::to_string(i) + "\n");
  std::deque<std::string> history = logHistory();
  ASSERT_EQ(history.size(), size_t(kLogHistoryLines));
  EXPECT_EQ(history.front(), "line 2\n");
  EXPECT_EQ(history.back(), "line " + std::to_string(kLogHistoryLines + 1) + "\n");
  EXPECT_EQ(ReadFile(errors_).substr(0, 14), "line 1\nline 2\n");
}

// Long lines wrap around the end of its memory whole; the oldest go when the bytes run
// out, and a line longer than all of it keeps its start.
TEST_F(LogHistory, KeepsWhatFitsItsBytes) {
  const size_t kLong = kLogHistoryBytes / 3 + 17;
  for (char fill : {'a', 'b', 'c', 'd', 'e'}) debugLogSink(std::string(kLong, fill));
  std::deque<std::string> history = logHistory();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0], std::string(kLong, 'd'));
  EXPECT_EQ(history[1], std::string(kLong, 'e'));

  std::string longest = std::string(kLogHistoryBytes, 'f') + "g";
  debugLogSink(longest);
  history = logHistory();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0], longest.substr(0, kLogHistoryBytes));
}

// One line each, without the newlines at its end; a newline inside stays. Standard
// error has the lines as the history keeps them, a message's own newline at the end
// not doubled.
TEST_F(LogHistory, WritesOneDumpLineAnEntry) {
  for (const char* line : {"first\n", "Crash\n\n", "two\nlines\n", "no newline", "\n"})
    debugLogSink(line);
  std::string dump = dir_.Path("dump.txt");
  int fd = open(dump.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_TRUE(writeLogHistory(fd));
  close(fd);
  EXPECT_EQ(ReadFile(dump), "first\nCrash\ntwo\nlines\nno newline\n\n");
  EXPECT_FALSE(writeLogHistory(-1));
  EXPECT_EQ(ReadFile(errors_), "first\nCrash\ntwo\nlines\nno newline\n");
  EXPECT_EQ(logHistory()[1], "Crash\n\n");
}

// The crash path's lines take the formatter's layout and reach both places the sink's
// do, on standard error ending their line once; one too long for its buffer is cut and
// still ends its line.
TEST_F(LogHistory, CrashLogLinesJoinTheOthers) {
  debugLogSink("from the sink\n");
  crashLog("quarn/debug.cpp", 25, "Error at %s:%d - %s\n", "x.cpp", 7, "a == b");
  std::string long_text(2 * kCrashLogLineBytes, 'z');
  crashLog("quarn/os.cpp", 3, "%s", long_text.c_str());
  std::deque<std::string> history = logHistory();
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[1], "[debug.cpp:25] Error at x.cpp:7 - a == b\n\n");
  EXPECT_EQ(history[2].substr(0, 15), "[os.cpp:3] zzzz");
  EXPECT_LT(history[2].size(), long_text.size());
  EXPECT_EQ(history[2].back(), '\n');
  EXPECT_EQ(ReadFile(errors_),
            history[0] + "[debug.cpp:25] Error at x.cpp:7 - a == b\n" + history[2]);
}

}  // namespace
