// The engine's operating-system services on the real system: files in a scratch
// directory, environment variables set per test (each test runs in its own process),
// and real programs started from a scratch PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "os.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

// Runs each test inside a fresh scratch directory, so relative names such as "game" or "pwned"
// land there, and puts the listed environment variables back afterwards.
class EngineOs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      // The flag keeps an unset variable apart from one set to an empty string. The value is
      // copied because a later setenv may invalidate what getenv returned.
      saved_.push_back(value != nullptr ? std::make_pair(true, std::string(value))
                                        : std::make_pair(false, std::string()));
    }
  }
  void TearDown() override {
    // Entry i of saved_ belongs to kVariables[i], since SetUp pushes them in that order.
    for (size_t i = 0; i < saved_.size(); i++) {
      if (saved_[i].first)
        setenv(kVariables[i], saved_[i].second.c_str(), 1);
      else
        unsetenv(kVariables[i]);
    }
  }
  // A variable that a test changes must be listed here, or TearDown leaves it changed.
  static constexpr const char* kVariables[] = {"TMPDIR", "HOME", "XDG_DATA_HOME", "PATH", "OUT"};
  std::vector<std::pair<bool, std::string>> saved_;
  TempDir scratch_dir_{"quarn-os"};
  // Declared after scratch_dir_, so it is built once the directory exists and destroyed before the
  // directory object is.
  WorkingDirectory in_scratch_{scratch_dir_.Path()};
  fs::path scratch_ = scratch_dir_.Path();
};

// The argument vector is local, so whatever the call does to argc and argv is dropped; tests look
// at exeName() and exeFileSize() instead.
void locate(const std::string& link, const char* arg0) {
  const char* args[] = {arg0, nullptr};
  const char** argv = args;
  int argc = 1;
  locateExecutableFrom(link, &argc, &argv);
}

TEST_F(EngineOs, FindsTheRunningExecutableAndItsSize) {
  // No file has this name, so the right answer can only come from the running process itself.
  const char* args[] = {"whatever", nullptr};
  const char** argv = args;
  int argc = 1;
  locateExecutable(&argc, &argv);
  fs::path self = fs::canonical("/proc/self/exe");
  EXPECT_EQ(exeName(), self.string());
  EXPECT_EQ(exeFileSize(), int(fs::file_size(self)));
}

TEST_F(EngineOs, FallsBackToTheStartNameThenToItWithExe) {
  WriteFile("game", "12345");
  locate("/no/such/link", "game");
  EXPECT_EQ(exeName(), "game");
  EXPECT_EQ(exeFileSize(), 5);

  // There is no plain "tool" here, so the name with ".exe" is the one found, and its 7 bytes tell
  // it from the 5 of "game".
  WriteFile("tool.exe", "1234567");
  locate("/no/such/link", "tool");
  EXPECT_EQ(exeName(), "tool.exe");
  EXPECT_EQ(exeFileSize(), 7);
}

TEST_F(EngineOs, AnExecutableThatCannotBeFoundOrNoArgumentsEndTheProcess) {
  EXPECT_EXIT(locate("/no/such/link", "found-on-the-path-only"), testing::ExitedWithCode(1),
              "Couldn't stat file found-on-the-path-only.exe(.|\n)*Error at .*os.cpp:[0-9]+ - 0");
  // The link is a valid one this time: the missing argument alone ends the process.
  const char** argv = nullptr;
  int argc = 0;
  EXPECT_EXIT(locateExecutableFrom("/proc/self/exe", &argc, &argv), testing::ExitedWithCode(1),
              "Error at .*os.cpp:[0-9]+ - \\*argc >= 1");
}

TEST_F(EngineOs, AppDataDirIsTheXdgDataHome) {
  setenv("HOME", "/home/player", 1);
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(appDataDir(), "/home/player/.local/share/Orvanel/");
  setenv("XDG_DATA_HOME", "/data/home/", 1);
  EXPECT_EQ(appDataDir(), "/data/home/Orvanel/");
  // A relative path counts as unset, so the result comes from HOME again.
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(appDataDir(), "/home/player/.local/share/Orvanel/");
}

TEST_F(EngineOs, MakesEveryDirectoryAlongTheAppDataDir) {
  fs::path home = scratch_ / "a" / "b";
  // Neither "a" nor "b" exists yet, so three levels must be made, and the doubled slash at the end
  // must do no harm.
  setenv("XDG_DATA_HOME", (home.string() + "//").c_str(), 1);
  makeAppDataDirs();
  EXPECT_TRUE(fs::is_directory(home / "Orvanel"));
  makeAppDataDirs();  // a second time: everything exists, nothing fails
  EXPECT_TRUE(fs::is_directory(home / "Orvanel"));
  EXPECT_EQ(makeDir("fresh"), 0);
  EXPECT_EQ(makeDir("fresh"), -1);
}

TEST_F(EngineOs, TempFileNamesAreNewEmptyPrivateFiles) {
  setenv("TMPDIR", scratch_.c_str(), 1);
  // The first file still exists when the second name is asked for, so the two must differ.
  std::string first = tempFileName(), second = tempFileName();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    fs::path path(name);
    EXPECT_EQ(path.parent_path(), scratch_);
    EXPECT_EQ(path.filename().string().substr(0, 3), "vmk");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    struct stat status;
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
  setenv("TMPDIR", (scratch_ / "missing").c_str(), 1);
  EXPECT_EQ(tempFileName(), "");
}

TEST_F(EngineOs, SpawnsFromThePathWithExactArgumentsAndNoShell) {
  fs::path bin = scratch_ / "bin", out = scratch_ / "args.txt";
  fs::create_directory(bin);
  // The script writes to a ".part" file and renames it, so that the output is complete as soon as
  // its name exists. It needs mv, hence the system directories on the PATH below.
  WriteFile(bin / "fake-reporter",
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT.part\"\nmv "
            "\"$OUT.part\" \"$OUT\"\n");
  fs::permissions(bin / "fake-reporter", fs::perms::owner_all);
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  setenv("OUT", out.c_str(), 1);
  // A shell on the way would split "b c", drop the empty argument or create the pwned files.
  std::vector<std::string> params = {"a", "b c",        "$(touch pwned)", "; touch pwned2",
                                     "",  "back\\slash"};
  spawnProcess("fake-reporter", params);
  // The script runs in a process of its own, so its output is polled for, up to 500 times 10 ms,
  // about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(out); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(out), "a\nb c\n$(touch pwned)\n; touch pwned2\n\nback\\slash\n");
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));

  // One argument with a double quote is enough to end the caller, though "ok" before it is fine.
  EXPECT_EXIT(spawnProcess("fake-reporter", {"ok", "say \"hi\""}), testing::ExitedWithCode(1),
              "Error at .*os.cpp:[0-9]+ - strchr");
  EXPECT_EXIT(spawnProcess("no-such-program-here", {}), testing::ExitedWithCode(1),
              "no-such-program-here(.|\n)*Error at .*os.cpp:[0-9]+ - spawned == 0");
}

TEST_F(EngineOs, TerminateNowSkipsAtExitWorkAndDebugOutputReachesStandardError) {
  // Static, so that the lambda given to atexit can name it without a capture: atexit takes a plain
  // function pointer.
  static fs::path marker;
  marker = scratch_ / "atexit-ran";
  EXPECT_EXIT(
      {
        atexit([] { std::ofstream(marker) << "ran"; });
        debugOutput("a line for the debugger\n");
        terminateNow();
      },
      testing::ExitedWithCode(1), "a line for the debugger");
  // The exit handler was registered in the death test's child process; a file is a trace that this
  // process can still see.
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
