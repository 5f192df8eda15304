// Formatting, log lines and the fatal path. Anything that depends on the process's
// logging state (first line, sink, file) runs in a child process.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Kest/Base.h"
#include "support/files.h"

namespace {

// Checks formatted text, log lines and the fatal path by their exact output. Logging settings and
// fatal handlers are process-wide and a fatal error ends the process, so such cases run in an
// EXPECT_EXIT child, judged by its exit code and stderr. What a child changes in memory is lost to
// the parent; only stderr, the exit code and files come back.
const auto kFatalExit = testing::ExitedWithCode(255);  // exit(-1)
const auto kCleanExit = testing::ExitedWithCode(0);

TEST(Format, ShortAndLongTextsComeBackWhole) {
  EXPECT_EQ(Format("%d-%s-%c", 12, "ab", 'z'), "12-ab-z");
  EXPECT_EQ(Format("plain"), "plain");
  // The lengths lie on both sides of 1024. "42" and "ok" add 4 characters, so 1024 takes 1020 x's
  // and the result is exactly that long.
  for (int length : {1023, 1024, 1025, 5000}) {
    std::string text(length - 4, 'x');
    // Several arguments: the long path walks the argument list a second time.
    std::string got = Format("%s%d%s", text.c_str(), 42, "ok");
    EXPECT_EQ(got, text + "42ok") << length;
  }
}

// Turns its arguments into the va_list that FormatV needs.
std::string FormatVia(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = FormatV(fmt, args);
  va_end(args);
  return text;
}

TEST(Format, FormatVOverLongText) {
  std::string text(3000, 'y');
  EXPECT_EQ(FormatVia("<%s|%05d>", text.c_str(), 7), "<" + text + "|00007>");
}

// The formatter prints what it was handed; the child's stderr shows it.
std::string EchoFormatter(const char* file, int line, const std::string& message) {
  return Format("<%s|%d|%s>", file, line, message.c_str());
}

// Holds the line number of LogSomething(), which must stay directly below; anything put between
// them breaks the expected text.
const int kLogLine = __LINE__ + 1;
void LogSomething() { LOG("value %d of %s", 5, "seven"); }

// The file name is what follows the last slash or backslash, so "dir/" leaves it empty. The lines
// run together because the newline comes from the formatter, and this one adds none.
TEST(LogDeath, FormatterGetsBaseNameLineAndMessage) {
  EXPECT_EXIT(
      {
        SetLogFormatter(EchoFormatter);
        for (const char* path : {"a/b\\c.cpp", "plain.cpp", "dir/", "x\\"}) Log(path, 3, "m");
        LogSomething();
        exit(0);
      },
      kCleanExit,
      "\n<c.cpp\\|3\\|m><plain.cpp\\|3\\|m><\\|3\\|m><\\|3\\|m>"
      "<base_test.cpp\\|" +
          std::to_string(kLogLine) + "\\|value 5 of seven>$");
  // Calls the formatter directly and logs nothing, so it can run in the parent.
  EXPECT_EQ(DefaultLogFormatter("f.cpp", 9, "hi"), "[f.cpp:9] hi\n");
}

TEST(LogDeath, DefaultWritesStartLineThenLinesToStderr) {
  EXPECT_EXIT(
      {
        Log("dir/one.cpp", 7, "hello");
        LOG("again %d", 2);
        exit(0);
      },
      kCleanExit,
      "^Program started at: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} [0-9]{4}\n"
      "\\[one.cpp:7\\] hello\n\\[base_test.cpp:[0-9]+\\] again 2\n$");
}

// Filled in the child's memory only, which is why the child prints it to stderr before it exits.
std::string sink_lines;
void Sink(const std::string& line) { sink_lines += line; }

TEST(LogDeath, SinkGetsEveryLineButNotTheStartLine) {
  // The child reports what the sink saw; nothing else may reach stderr.
  EXPECT_EXIT(
      {
        SetLogFunction(Sink, false);
        Log("a.cpp", 1, "first");
        Log("b.cpp", 2, "second");
        fprintf(stderr, "sink{%s}", sink_lines.c_str());
        exit(0);
      },
      kCleanExit, "^sink\\{\\[a.cpp:1\\] first\n\\[b.cpp:2\\] second\n\\}$");
}

TEST(LogDeath, LogFileHoldsStartLineAndLines) {
  // Made in the parent, so the directory outlives the child and the file can be read afterwards.
  TempDir dir("kest-log");
  std::string path = dir.Path("log.txt");
  EXPECT_EXIT(
      {
        SetLogFile(path, false);
        Log("x/y.cpp", 4, "into the file");
        exit(0);
      },
      kCleanExit, "^$");
  std::string text = ReadFile(path);
  EXPECT_EQ(text.rfind("Program started at: ", 0), 0u) << text;
  EXPECT_NE(text.find("\n[y.cpp:4] into the file\n"), std::string::npos) << text;
}

// The first line logged fixes where the log goes. A later choice must stop the program, not split
// the log between two places.
TEST(LogDeath, ChoosingSinkOrFileAfterTheFirstLineIsFatal) {
  const char* expected =
      "Assertion failed on line #[0-9]+ of file quarn/kest/source/Base.cpp:\n\n"
      "gLoggingStarted == false\\.";
  EXPECT_EXIT(
      {
        Log("a.cpp", 1, "started");
        SetLogFunction(Sink, false);
      },
      kFatalExit, expected);
  EXPECT_EXIT(
      {
        Log("a.cpp", 1, "started");
        SetLogFile("/tmp/never", false);
      },
      kFatalExit, expected);
}

// Covers the choice of the file and the first line together, so it does not settle which of them
// fails.
TEST(LogDeath, UnopenableLogFileIsFatal) {
  EXPECT_EXIT(
      {
        SetLogFile("/nonexistent-dir/log.txt", false);
        Log("a.cpp", 1, "x");
      },
      kFatalExit, "of file quarn/kest/source/Base.cpp:\n\ngLogFile != 0\\.");
}

TEST(FatalDeath, AssertionMessageAndExitCode) {
  EXPECT_EXIT(AssertionFailed("x.cpp", 12, "a != 0"), kFatalExit,
              "^Assertion failed on line #12 of file x.cpp:\n\na != 0\\.\n$");
  int zero = 0;
  // The ASSERT must stay on the very next line, since the expected message is built from this
  // number.
  int line = __LINE__ + 1;
  auto check = [&] { ASSERT(zero == 1); };
  EXPECT_EXIT(check(), kFatalExit,
              "Assertion failed on line #" + std::to_string(line) +
                  " of file tests/foundations/base_test.cpp:\n\nzero == 1\\.");
  EXPECT_EXIT(FatalErrorf("bad %s %d", "thing", 3), kFatalExit, "^bad thing 3\n$");
}

// The condition has a side effect: evaluated twice, it would leave calls at 2.
TEST(FatalDeath, AssertEvaluatesOnceAndPassesQuietly) {
  int calls = 0;
  ASSERT(++calls == 1);
  EXPECT_EQ(calls, 1);
}

// Prints without a newline, so the anchored patterns below also show that the default message is
// not written as well.
void ShoutingHandler(const std::string& message) {
  fprintf(stderr, "handled<%s>", message.c_str());
}

TEST(FatalDeath, HandlerSeesMessageOnce) {
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(ShoutingHandler);
        FatalError("boom");
      },
      kFatalExit, "^handled<boom>$");
}

// A check that fails during the at-exit shutdown of a fatal exit must still end the
// process: the handler runs once, the second message still reaches stderr.
void FailAtExit() { FatalError("second"); }

TEST(FatalDeath, FailureDuringExitDoesNotRecurse) {
  // The first error runs the handler and then exit(), which calls FailAtExit(). The second message
  // comes out plain, without "handled<", and the exit code is still 255.
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(ShoutingHandler);
        atexit(FailAtExit);
        FatalError("first");
      },
      kFatalExit, "^handled<first>second\n$");
}

}  // namespace
