// Flags from a real settings file and command line; the fatal entries in a child.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "args.h"
#include "support/files.h"
#include "support/sanitizers.h"

namespace {

bool alpha = false;
int alpha_set_by = -1;
FlagDeclaration alpha_flag("alpha", &alpha, &alpha_set_by, false, "A test switch");
bool beta = false;
int beta_set_by = -1;
FlagDeclaration beta_flag("beta_2gamma", &beta, &beta_set_by, true, "Default on");
std::string title;
int title_set_by = -1;
FlagDeclaration title_flag("title", &title, &title_set_by, "untitled", "A text");
int count = 0;
int count_set_by = -1;
FlagDeclaration count_flag("Count", &count, &count_set_by, 3, "A number");
float scale = 0;
int scale_set_by = -1;
FlagDeclaration scale_flag("scale", &scale, &scale_set_by, 1.5f, "A fraction");
bool nocturnal = false;
FlagDeclaration nocturnal_flag("nocturnal", &nocturnal, nullptr, true, "Named with a no");
int replaced = 0;
FlagDeclaration replaced_first("re-placed", &replaced, nullptr, 1, "first");
FlagDeclaration replaced_second("replaced", &replaced, nullptr, 2, "second");
FlagDeclaration unlinked_flag("unlinked", static_cast<bool*>(nullptr), nullptr, true,
                              "No variable");

const auto kEngineFatal = testing::ExitedWithCode(1);

class FlagsTest : public testing::Test {
 protected:
  // Parses the given settings text (none when null; else the file at path, if one is
  // given) and arguments after the program name; returns the count parseFlags leaves.
  int Parse(const char* settings, std::vector<std::string> args, int positional = 0,
            std::string path = "") {
    if (settings) WriteFile(settings_, settings);
    if (settings) path = settings_;
    args.insert(args.begin(), "quarn");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int argc = (int)args.size();
    parseFlags(&argc, argv.data(), positional, path);
    return argc;
  }

  TempDir dir_{"quarn-settings"};
  const std::string settings_ = dir_.Path("settings");
};

TEST_F(FlagsTest, DefaultsWithoutSettingsOrArguments) {
  alpha = true;
  Parse(nullptr, {});
  EXPECT_FALSE(alpha);
  EXPECT_TRUE(beta);
  EXPECT_EQ(title, "untitled");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(scale, 1.5f);
  EXPECT_TRUE(nocturnal);
  EXPECT_EQ(replaced, 2);  // the later declaration under the same name wins
  for (int set_by : {alpha_set_by, beta_set_by, title_set_by, count_set_by, scale_set_by})
    EXPECT_EQ(set_by, 0);
  Parse("", {});  // an empty settings file
  EXPECT_FALSE(alpha);
  Parse(nullptr, {});
  setSettingsPath("/nonexistent/quarn/settings");  // a missing file gives no entries
  int argc = 1;
  const char* argv[] = {"quarn", nullptr};
  const char** argvp = argv;
  flagsInitCallback(&argc, &argvp);
  EXPECT_FALSE(alpha);
  setSettingsPath("");
}

TEST_F(FlagsTest, BooleanForms) {
  const struct {
    const char* arg;
    bool value;
  } cases[] = {{"--alpha", true},        {"--noalpha", false},  {"--no-alpha", false},
               {"--NoAlpha", false},     {"--No_Alpha", false}, {"--alpha=true", true},
               {"--alpha=false", false}, {"--ALPHA", true},     {"--al-pha", true},
               {"--alp_ha", true},       {"--alpha9", true}};
  for (const auto& c : cases) {
    alpha = !c.value;
    Parse(nullptr, {c.arg});
    EXPECT_EQ(alpha, c.value) << c.arg;
    EXPECT_EQ(alpha_set_by, 2) << c.arg;
  }
  Parse(nullptr, {"--beta2gamma=false"});
  EXPECT_FALSE(beta);
  Parse(nullptr, {"--betagamma", "--no-beta-7-gamma"});  // digits never count
  EXPECT_FALSE(beta);
  Parse(nullptr, {"--nonocturnal"});  // a name that begins with "no" needs a second one
  EXPECT_FALSE(nocturnal);
}

TEST_F(FlagsTest, ValuedFlags) {
  Parse(nullptr, {"--title=a=b", "--count=42", "--scale=0.25"});
  EXPECT_EQ(title, "a=b");  // only the first '=' splits
  EXPECT_EQ(count, 42);
  EXPECT_EQ(scale, 0.25f);
  Parse(nullptr, {"--title=", "--count=12abc", "--scale=x"});
  EXPECT_EQ(title, "");
  EXPECT_EQ(count, 12);
  EXPECT_EQ(scale, 0);
  Parse(nullptr, {"--count=1", "--count=2"});
  EXPECT_EQ(count, 2);
}

TEST_F(FlagsTest, SettingsFileThenCommandLine) {
  Parse("# a comment line\n  alpha  \nbeta2gamma=false\n--title=from the file\n", {});
  EXPECT_TRUE(alpha);
  EXPECT_FALSE(beta);
  EXPECT_EQ(title, "from the file");
  EXPECT_EQ(alpha_set_by, 1);
  EXPECT_EQ(beta_set_by, 1);
  EXPECT_EQ(count_set_by, 0);
  Parse("alpha\nbetagamma=false\n", {"--betagamma", "--noalpha"});
  EXPECT_FALSE(alpha);
  EXPECT_TRUE(beta);
  EXPECT_EQ(alpha_set_by, 2);
  EXPECT_EQ(beta_set_by, 2);
  // An editor's byte order mark is no part of the first line: its "no" still counts.
  Parse("\xEF\xBB\xBFnobeta2gamma\n", {});
  EXPECT_FALSE(beta);
  EXPECT_EQ(beta_set_by, 1);
}

// The child may grow by 256 MB: a read of a whole large file would fail, not pass.
void limitAddressSpace() {
#ifndef QUARN_TEST_SANITIZED
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) != 0) continue;
    rlim_t size = rlim_t(std::stoll(line.substr(7))) * 1024 + (rlim_t(256) << 20);
    rlimit limit = {size, size};
    setrlimit(RLIMIT_AS, &limit);
  }
#endif
}

// A settings file beyond 1 MiB is an invalid file, refused before it is read: never
// read whole, nor in part (4 GiB + n bytes would read as the first n). Sparse files,
// which take no disk.
TEST_F(FlagsTest, SettingsFileTooLargeToReadIsRefusedAtOnce) {
  for (off_t size :
       {(off_t(1) << 20) + 1, off_t(1) << 30, (off_t(2) << 30) + 6, (off_t(4) << 30) + 6}) {
    WriteFile(settings_, "alpha\n");
    ASSERT_EQ(truncate(settings_.c_str(), size), 0);
    EXPECT_EXIT(
        {
          limitAddressSpace();
          Parse(nullptr, {}, 0, settings_);
        },
        kEngineFatal,
        "Invalid settings file .*/settings: " + std::to_string(size) +
            " bytes, too large to read \\(the limit is 1048576 bytes\\)\n"
            ".*Error at quarn/args.cpp:[0-9]+ - 0\n");
  }
  // The limit itself is read.
  WriteFile(settings_, "alpha\n" + std::string((1 << 20) - 6, '\n'));
  alpha = false;
  Parse(nullptr, {}, 0, settings_);
  EXPECT_TRUE(alpha);
}

TEST_F(FlagsTest, PositionalArgumentsAndCount) {
  EXPECT_EQ(Parse(nullptr, {"game.dat", "--alpha"}, 1), 2);
  EXPECT_TRUE(alpha);
  EXPECT_EQ(Parse(nullptr, {"--alpha", "--count=5"}), 1);
  EXPECT_EQ(count, 5);
}

TEST_F(FlagsTest, ListsEveryFlagInNameOrder) {
  auto flags = listFlags();
  std::vector<std::string> names;
  for (const auto& f : flags) names.push_back(f.first);
  const std::vector<std::string> ours = {"alpha",    "betagamma", "count", "nocturnal",
                                         "replaced", "scale",     "title", "unlinked"};
  std::vector<std::string> seen;
  for (const auto& n : names)
    if (std::find(ours.begin(), ours.end(), n) != ours.end()) seen.push_back(n);
  EXPECT_EQ(seen, ours);
  for (const auto& f : flags) {
    if (f.first == "replaced") {
      EXPECT_EQ(f.second, "second");
    }
  }
}

TEST_F(FlagsTest, SettersRunAfterTheEntries) {
  static int seen_count = 0;
  addFlagSetter(&count, [](int* c) { seen_count = *c; });
  Parse(nullptr, {"--count=77"});
  EXPECT_EQ(seen_count, 77);
}

TEST_F(FlagsTest, BadEntriesAreFatal) {
  const std::string at = "Error at quarn/args.cpp:[0-9]+ - ";
  const std::string bad_bool =
      "!eq \\|\\| string\\(eq\\) == \"true\" \\|\\| string\\(eq\\) == \"false\"";
  const struct {
    const char* settings;
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {nullptr, {"--alpha=1"}, bad_bool},
      {nullptr, {"--alpha=TRUE"}, bad_bool},
      {nullptr, {"--alpha="}, bad_bool},
      {nullptr, {"--alpha= true"}, bad_bool},
      {nullptr, {"--noalpha=true"}, "!eq \\|\\| !isBoolNo"},
      {nullptr, {"--alpha", "-alpha"}, "argv\\[i\\]\\[0\\] == '-' && argv\\[i\\]\\[1\\] == '-'"},
      {nullptr, {"alpha"}, "argv\\[i\\]\\[0\\] == '-'"},
      {nullptr, {""}, "argv\\[i\\]\\[0\\] == '-'"},
      // An unknown name is shown as written, its "no" too.
      {nullptr, {"--no"}, "Invalid commandline argument no\n.*" + at + "0\n"},
      {nullptr, {"--nothing=5"}, "Invalid commandline argument nothing=5\n.*" + at + "0\n"},
      {nullptr, {"--NOcturnal"}, "Invalid commandline argument NOcturnal\n"},
      {nullptr, {"--notitle=x"}, "!isBoolNo && eq"},
      {nullptr, {"--title"}, "!isBoolNo && eq"},
      {nullptr, {"--count"}, "!isBoolNo && eq"},
      {nullptr, {"--noscale=1"}, "!isBoolNo && eq"},
      {nullptr, {"--unlinked"}, "ld.bool_link"},
      {"--noalpha\n", {}, "Invalid commandline argument --noalpha \\(.*/settings, line 1\\)\n"},
      {"alpha = false\n", {}, bad_bool},
      {"\n#\nunknown\n", {}, "Invalid commandline argument unknown \\(.*/settings, line 3\\)\n"},
      {"# c\nNoSuchFlag=1\n",
       {},
       "Invalid commandline argument NoSuchFlag=1 \\(.*/settings, line 2\\)\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(Parse(c.settings, c.args), kEngineFatal,
                c.expected.find("Invalid") == 0 ? c.expected : at + c.expected)
        << (c.args.empty() ? c.settings : c.args.back());
  }
  // Arguments are checked before any entry is applied: the bad settings line and the
  // bad flag never get their turn.
  EXPECT_EXIT(Parse("unknown\n", {"--alpha=1", "--alpha", "oops"}), kEngineFatal,
              at + "argv\\[i\\]\\[0\\] == '-'");
}

}  // namespace
