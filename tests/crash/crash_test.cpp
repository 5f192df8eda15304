// The engine's fatal path in real processes: the log, the dump, the reporter.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "support/files.h"
#include "support/process.h"
#include "support/sanitizers.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  return result;
}

// A directory with a fake reporter first on the PATH: it records its blocked and
// ignored signals, then its arguments, each file whole once it is there. The signals are
// read by the shell's builtins: the shell blocks every signal while it starts a command,
// which a command reading the shell's status could see.
// The reporter runs on its own and may still be writing in the directory when it goes:
// TempDir tries its removal again.
class Crash : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.Path();
    WriteFile(dir_ + "/reporter-release",
              "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
              "while read -r line; do case $line in SigBlk:* | SigIgn:*)\n"
              "  printf '%s\\n' \"$line\";; esac; done < /proc/$$/status > signals.tmp\n"
              "mv signals.tmp reporter-signals.txt\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
              "mv args.tmp reporter-args.txt\n");
    chmod((dir_ + "/reporter-release").c_str(), 0755);
  }

  // Runs the probe; returns its exit code, with its log in log_.
  int Run(const std::string& way, std::vector<std::string> flags = {}) {
    std::vector<std::string> argv = {std::string(QUARN_BINARY_DIR) + "/bin/crash_probe"};
    argv.insert(argv.end(), flags.begin(), flags.end());
    ProcessOptions options;
    options.inherit_environment = false;
    options.environment = {"CRASH_PROBE=" + way, "PATH=" + dir_ + ":" + getenv("PATH"),
                           "TMPDIR=" + dir_,
                           // A sanitizer build leaves the faults to our handler.
                           "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:detect_leaks=0"};
    options.directory = dir_;
    options.errors = dir_ + "/log.txt";
    int exit_code = RunProcess(argv, options);
    EXPECT_NE(exit_code, Process::kNotStarted);
    log_ = ReadFile(options.errors);
    return exit_code;
  }

  // The reporter runs on its own; wait until it has written its arguments.
  std::vector<std::string> ReporterArgs() {
    EXPECT_TRUE(AwaitFile(dir_ + "/reporter-args.txt")) << "the reporter did not run";
    return lines(ReadFile(dir_ + "/reporter-args.txt"));
  }

  std::vector<std::string> Dumps() {
    std::vector<std::string> found;
    for (auto& entry : std::filesystem::directory_iterator(dir_))
      if (entry.path().filename().string().rfind("vmk", 0) == 0) found.push_back(entry.path());
    return found;
  }

  size_t Find(const std::string& text, size_t from = 0) { return log_.find(text, from); }
  int Count(const std::string& text) {
    int count = 0;
    for (size_t at = Find(text); at != std::string::npos; at = Find(text, at + 1)) count++;
    return count;
  }

  TempDir temp_{"quarn-crash"};
  std::string dir_;
  std::string log_;
};

TEST_F(Crash, FailedCheckLogsStackDumpsAndStartsTheReporter) {
  ASSERT_EQ(Run("assert"), 1) << log_;
  size_t error = Find("Error at tests/crash/crash_probe.cpp:");
  ASSERT_NE(error, std::string::npos) << log_;
  EXPECT_NE(Find("value == 2", error), std::string::npos);
  size_t inner = Find("loading the inner thing", error);
  size_t outer = Find("loading the outer thing", error);
  size_t end = Find("End of stack", error);
  size_t trace = Find("Stacktracing", error);
  size_t wrote = Find("Wrote debug dump to ", error);
  ASSERT_NE(wrote, std::string::npos) << log_;
  EXPECT_LT(inner, outer);
  EXPECT_LT(outer, end);
  EXPECT_LT(end, trace);
  EXPECT_LT(trace, wrote);

  std::vector<std::string> dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  std::vector<std::string> dumped = lines(ReadFile(dumps[0]));
  ASSERT_FALSE(dumped.empty());
  EXPECT_NE(ReadFile(dumps[0]).find("filler line 29"), std::string::npos);
  EXPECT_NE(ReadFile(dumps[0]).find("Stacktracing"), std::string::npos);  // up to the trace
  EXPECT_EQ(ReadFile(dumps[0]).find("Wrote debug dump"), std::string::npos);

  std::vector<std::string> args = ReporterArgs();
  ASSERT_EQ(args.size(), 6u) << log_;
  EXPECT_EQ(args[0], "plimsade+");
  EXPECT_EQ(args[1], dumps[0]);
  EXPECT_EQ(args[2], "plimsade+-1.2");
  EXPECT_EQ(args[3], "tests/crash/crash_probe.cpp");
  EXPECT_GT(std::stoi(args[4]), 0);
  struct stat st;
  ASSERT_EQ(stat((std::string(QUARN_BINARY_DIR) + "/bin/crash_probe").c_str(), &st), 0);
  EXPECT_EQ(args[5], std::to_string(st.st_size));
}

// The reporter's name is logged before it is started: without it, nothing was.
TEST_F(Crash, NoReportMeansNoDumpAndNoReporter) {
  ASSERT_EQ(Run("assert", {"--noreport"}), 1);
  EXPECT_NE(Find("End of stack"), std::string::npos) << log_;
  EXPECT_EQ(Find("Wrote debug dump"), std::string::npos);
  EXPECT_EQ(Find("reporter-release"), std::string::npos);
  EXPECT_TRUE(Dumps().empty());
}

TEST_F(Crash, SegmentationFaultBecomesCrashHandlingWithoutATrace) {
  ASSERT_EQ(Run("segv"), 1) << log_;
  size_t error = Find("Error at ");
  ASSERT_NE(error, std::string::npos) << log_;
  EXPECT_NE(Find("End of stack", error), std::string::npos);
  EXPECT_EQ(Find("Stacktracing"), std::string::npos);
  EXPECT_EQ(Dumps().size(), 1u);
}

struct SignalCase {
  const char* name;
  const char* way;
  const char* signal;  // as the failure line names it
};

void PrintTo(const SignalCase& signal_case, std::ostream* out) { *out << signal_case.name; }

class CrashBySignal : public Crash, public testing::WithParamInterface<SignalCase> {};

// Like a memory fault: the failure line names the signal, the debug-context stack but
// no trace (the stack may be damaged), the dump, the reporter.
TEST_P(CrashBySignal, TakesTheCrashPath) {
  ASSERT_EQ(Run(GetParam().way), 1) << log_;
  size_t error = Find("Error at quarn/segfault.cpp:");
  ASSERT_NE(error, std::string::npos) << log_;
  EXPECT_NE(Find(std::string(" - ") + GetParam().signal + "\n", error), std::string::npos) << log_;
  EXPECT_NE(Find("loading the inner thing", error), std::string::npos) << log_;
  EXPECT_NE(Find("End of stack", error), std::string::npos);
  EXPECT_EQ(Find("Stacktracing"), std::string::npos);
  EXPECT_EQ(Dumps().size(), 1u);
  std::vector<std::string> args = ReporterArgs();
  ASSERT_EQ(args.size(), 6u) << log_;
  EXPECT_EQ(args[3], "quarn/segfault.cpp");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, CrashBySignal,
    testing::Values(SignalCase{"DivisionByZero", "divide_by_zero", "SIGFPE"},
                    SignalCase{"IllegalInstruction", "illegal_instruction", "SIGILL"},
                    SignalCase{"ReadBeyondAMappedFile", "bus_error", "SIGBUS"},
                    SignalCase{"Abort", "abort", "SIGABRT"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

struct ExceptionCase {
  const char* name;
  const char* way;
  const char* failure;  // the failure line's text
  const char* what;     // the exception's own
};

void PrintTo(const ExceptionCase& exception_case, std::ostream* out) {
  *out << exception_case.name;
}

class CrashByException : public Crash, public testing::WithParamInterface<ExceptionCase> {};

// Where it was thrown, before any unwinding: the trace is there too.
TEST_P(CrashByException, TakesTheCrashPath) {
  ASSERT_EQ(Run(GetParam().way), 1) << log_;
  size_t error = Find("Error at quarn/debug.cpp:");
  ASSERT_NE(error, std::string::npos) << log_;
  EXPECT_NE(Find(std::string(" - ") + GetParam().failure + "\n", error), std::string::npos) << log_;
  size_t what = Find(GetParam().what, error);
  size_t inner = Find("loading the inner thing", error);
  size_t trace = Find("Stacktracing", error);
  size_t wrote = Find("Wrote debug dump to ", error);
  ASSERT_NE(wrote, std::string::npos) << log_;
  EXPECT_LT(what, inner);
  EXPECT_LT(inner, trace);
  EXPECT_LT(trace, wrote);
  EXPECT_EQ(Find("terminate called"), std::string::npos) << log_;
  EXPECT_EQ(Dumps().size(), 1u);
  std::vector<std::string> args = ReporterArgs();
  ASSERT_EQ(args.size(), 6u) << log_;
  EXPECT_EQ(args[3], "quarn/debug.cpp");
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, CrashByException,
    testing::Values(ExceptionCase{"OutOfMemory", "bad_alloc", "out of memory", "std::bad_alloc"},
                    ExceptionCase{"LengthError", "length_error", "uncaught exception",
                                  "the probe's text is too long"}),
    [](const testing::TestParamInfo<ExceptionCase>& info) { return std::string(info.param.name); });

// The half-destroyed entry is not printed: its check fails as any other.
TEST_F(Crash, EntryDestroyedOutOfOrderFailsItsCheck) {
  ASSERT_EQ(Run("out_of_order"), 1) << log_;
  size_t error = Find("Error at quarn/debug.cpp:");
  ASSERT_NE(error, std::string::npos) << log_;
  EXPECT_NE(Find(" - dbgstack.back() == this\n", error), std::string::npos) << log_;
  size_t still = Find("the entry still in place", error);
  size_t end = Find("End of stack", error);
  ASSERT_NE(end, std::string::npos) << log_;
  EXPECT_LT(still, end);
  EXPECT_NE(Find("Wrote debug dump to ", end), std::string::npos) << log_;
  EXPECT_EQ(Find("the entry destroyed too early"), std::string::npos) << log_;
  EXPECT_EQ(Find("pure virtual"), std::string::npos) << log_;
  EXPECT_EQ(Find("Error in crash handling"), std::string::npos) << log_;
  EXPECT_EQ(Dumps().size(), 1u);
}

TEST_F(Crash, FaultInsideTheCrashPathStillEndsWithADump) {
  ASSERT_EQ(Run("fault_in_crash"), 1) << log_;
  EXPECT_NE(Find("Error in crash handling somewhere, terminating extremely abruptly"),
            std::string::npos)
      << log_;
  EXPECT_EQ(Dumps().size(), 1u) << log_;
}

// The heap may be broken or its lock held where the crash path starts: from the
// failure to the reporter it takes none.
class CrashWithoutHeap : public Crash, public testing::WithParamInterface<const char*> {};

TEST_P(CrashWithoutHeap, LogsDumpsAndStartsTheReporter) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "a sanitizer's allocator cannot be watched by replacing it";
#endif
  ASSERT_EQ(Run(std::string("no_heap_") + GetParam()), 1) << log_;
  EXPECT_EQ(Find("used the heap"), std::string::npos) << log_;
  size_t error = Find("Error at ");
  size_t inner = Find("loading the inner thing", error);
  size_t end = Find("End of stack", inner);
  size_t wrote = Find("Wrote debug dump to ", end);
  ASSERT_NE(wrote, std::string::npos) << log_;
  EXPECT_NE(Find("reporter-release", wrote), std::string::npos) << log_;
  std::vector<std::string> dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  std::string dump = ReadFile(dumps[0]);
  EXPECT_NE(dump.find("filler line 29"), std::string::npos) << dump;
  EXPECT_NE(dump.find("End of stack"), std::string::npos) << dump;
  EXPECT_EQ(ReporterArgs().size(), 6u) << log_;
}

INSTANTIATE_TEST_SUITE_P(Ways, CrashWithoutHeap, testing::Values("assert", "segv", "abort"));

// Started from a thread that blocks every signal, with some signals ignored: the
// reporter still gets the defaults, so it can be interrupted and stopped. The C
// library's own two signals (32 and 33) stay ignored in whatever it starts.
TEST_F(Crash, ReporterStartsWithNoSignalBlockedOrIgnored) {
  ASSERT_EQ(Run("blocking_thread"), 1) << log_;
  ASSERT_EQ(ReporterArgs().size(), 6u) << log_;
  std::vector<std::string> masks = lines(ReadFile(dir_ + "/reporter-signals.txt"));
  ASSERT_EQ(masks.size(), 2u);
  EXPECT_EQ(masks[0], "SigBlk:\t0000000000000000");
  const uint64_t kLibrarySignals = uint64_t(3) << 31;
  EXPECT_EQ(std::stoull(masks[1].substr(strlen("SigIgn:\t")), nullptr, 16) & ~kLibrarySignals, 0u)
      << masks[1];
}

// A second thread that fails while the first one's crash path runs waits for its end:
// one failure line, one dump, one reporter, and no exit handlers.
TEST_F(Crash, ASecondFailureOnAnotherThreadWaitsForTheFirst) {
  ASSERT_EQ(Run("two_threads"), 1) << log_;
  EXPECT_EQ(Count("Error at "), 1) << log_;
  EXPECT_NE(Find(" - value == 2\n"), std::string::npos) << log_;
  EXPECT_EQ(Find("lost the display"), std::string::npos) << log_;
  EXPECT_EQ(Find("Error in crash handling"), std::string::npos) << log_;
  EXPECT_EQ(Find("exit handlers ran"), std::string::npos) << log_;
  EXPECT_EQ(Count("reporter-release"), 1) << log_;
  EXPECT_EQ(Dumps().size(), 1u);
  EXPECT_EQ(ReporterArgs().size(), 6u) << log_;
}

// The dump is written through the descriptor that made it, not opened again by name,
// which another user could have put something else under in the meantime.
TEST_F(Crash, DumpIsOpenedOnceWhenItIsMade) {
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Closes too: equal events in a row would count as one.
  ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_OPEN | IN_CLOSE), 0);
  ASSERT_EQ(Run("assert"), 1) << log_;
  int opens = 0;
  alignas(inotify_event) char events[64 * 1024];
  for (ssize_t length; (length = read(watch, events, sizeof(events))) > 0;) {
    for (char* at = events; at < events + length;) {
      auto* event = reinterpret_cast<inotify_event*>(at);
      if ((event->mask & IN_OPEN) && event->len > 0 &&
          std::string(event->name).rfind("vmk", 0) == 0)
        opens++;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(Dumps().size(), 1u);
}

TEST_F(Crash, Addr2lineNamesOurFunctions) {
  ASSERT_EQ(Run("assert", {"--noreport", "--addr2line"}), 1);
  EXPECT_NE(Find("failingCheck"), std::string::npos) << log_;
  EXPECT_NE(Find("crash_probe.cpp:"), std::string::npos) << log_;
}

// Frames outside the executable (the C library's start-up) are bare addresses: its
// symbols would name them wrongly.
TEST_F(Crash, Addr2lineNamesOnlyFramesOfTheExecutable) {
  ASSERT_EQ(Run("assert", {"--noreport", "--addr2line"}), 1);
  size_t start = Find("Stacktracing");
  ASSERT_NE(start, std::string::npos) << log_;
  std::vector<std::string> trace = lines(log_.substr(start));
  trace.erase(trace.begin());
  const std::regex named(R"(\] {3}\S.* - .+)"), bare(R"(\] {3}[0-9a-f]{8,16})");
  int named_count = 0, bare_count = 0;
  for (const std::string& line : trace) {
    if (line.empty()) continue;                     // the newline of "Stacktracing\n"
    if (line.find("] ") == line.size() - 2) break;  // the closing line
    if (std::regex_search(line, named))
      named_count++;
    else if (std::regex_search(line, bare))
      bare_count++;
    else
      ADD_FAILURE() << "neither named nor an address: " << line;
    EXPECT_EQ(line.find(" - ??"), std::string::npos) << "a frame without a function: " << line;
  }
  EXPECT_GE(named_count, 3) << log_;
  EXPECT_GE(bare_count, 1) << log_;
  EXPECT_NE(Find("failingCheck", start), std::string::npos) << log_;
}

// The members of the engine's library that call the address sanitizer's bookkeeping
// before a call that does not return.
std::set<std::string> membersAskingForTheStack() {
  ProcessOutput nm = RunCollectingOutput({"nm", "-A", QUARN_CORE_LIBRARY});
  EXPECT_EQ(nm.exit_code, 0) << nm.err;
  std::set<std::string> members;
  for (const std::string& line : lines(nm.out)) {  // ARCHIVE:MEMBER.o: U SYMBOL
    if (line.find(" U __asan_handle_no_return") == std::string::npos) continue;
    std::string archive_and_member = line.substr(0, line.find(".o:") + 2);
    members.insert(archive_and_member.substr(archive_and_member.rfind(':') + 1));
  }
  return members;
}

// That bookkeeping, on the signal's own stack, asks the C library where the thread's
// stack is, which reads a file through the heap: a signal that came inside the
// allocator, holding its lock, then waited for ever in its handler (one run in a hundred
// of the crash cases under load). The crash path's calls out are left without it.
TEST(CrashPathBuild, CallsThatDoNotReturnLeaveTheAddressSanitizersStacksAlone) {
#ifndef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's build only";
#endif
  std::set<std::string> members = membersAskingForTheStack();
  EXPECT_EQ(members.count("lua_host.cpp.o"), 1u) << "the build adds the call elsewhere";
  for (const char* member : {"debug.cpp.o", "segfault.cpp.o", "os.cpp.o"})
    EXPECT_EQ(members.count(member), 0u) << member;
}

}  // namespace
