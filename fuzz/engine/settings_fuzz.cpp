// Any bytes as the settings file. A file that the flags refuse is their designed fatal
// error; any other sets the flags as the same entries given on the command line do.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "parse.h"
#include "refusal.h"

namespace {

bool toggle = false;
std::string label;
int count = 0;
float ratio = 0;
int set_by[4];
FlagDeclaration toggle_flag("toggle", &toggle, &set_by[0], true, "a bool");
FlagDeclaration label_flag("label", &label, &set_by[1], "none", "a string");
FlagDeclaration count_flag("count", &count, &set_by[2], 7, "an int");
FlagDeclaration ratio_flag("ratio", &ratio, &set_by[3], 0.5f, "a float");

struct Flags {
  bool toggle;
  std::string label;
  int count;
  float ratio;
  int from[4];  // where each came from: 0 default, else the entries' source

  bool operator==(const Flags& o) const {
    bool same_ratio = ratio == o.ratio || (std::isnan(ratio) && std::isnan(o.ratio));
    for (int i = 0; i < 4; i++)
      if ((from[i] == 0) != (o.from[i] == 0)) return false;
    return toggle == o.toggle && label == o.label && count == o.count && same_ratio;
  }
};

Flags current() {
  return Flags{toggle, label, count, ratio, {set_by[0], set_by[1], set_by[2], set_by[3]}};
}

std::string settings_path;

void removeSettings() { unlink(settings_path.c_str()); }

// False when the flags refuse the entries.
bool parse(const std::vector<std::string>& args, const std::string& path) {
  std::vector<const char*> argv = {"fuzz"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  int argc = static_cast<int>(argv.size()) - 1;
  try {
    parseFlags(&argc, argv.data(), 0, path);
    return true;
  } catch (const Refusal&) {
    return false;
  }
}

}  // namespace

// On tmpfs where there is one: rewriting a file on disk at every run costs more than
// the run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SilenceLog();
  for (std::string dir : {"/dev/shm", "/tmp"}) {
    std::string name = dir + "/quarn-settings-fuzz-XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) continue;
    close(fd);
    settings_path = name;
    atexit(removeSettings);
    return 0;
  }
  abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  FILE* file = fopen(settings_path.c_str(), "wb");
  if (!file || fwrite(text.data(), 1, size, file) != size || fclose(file) != 0) abort();
  if (!parse({}, settings_path)) return 0;
  Flags from_file = current();

  // An argument cannot hold a zero byte; a file line can.
  if (text.find('\0') != std::string::npos) return 0;
  // An editor's byte order mark belongs to the file, not to its first entry.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> args;
  std::istringstream lines(text);
  std::string line;
  while (readCleanLine(lines, line, nullptr)) args.push_back("--" + line);
  if (!parse(args, "")) abort();  // the file took these entries
  if (!(current() == from_file)) abort();
  return 0;
}
