// The log history, the crash dump and the crash reporter.
#include <cstdio>
#include <fstream>
#include <vector>

#include "Kest/Base.h"
#include "args.h"
#include "debug.h"
#include "os.h"
#include "util.h"

namespace {

bool report = false;
int report_set_by = 0;
FlagDeclaration report_flag("report", &report, &report_set_by, true, "Attempt to report errors");
bool dump_attempted = false;  // a fault inside the writer must not start it again

// Writes the dump once; its path, or empty when it could not be written.
std::string writeDumpOnce() {
  if (dump_attempted) return "";
  dump_attempted = true;
  return writeDebugDump();
}

}  // namespace

std::deque<std::string>& logHistory() {
  static std::deque<std::string> history;
  return history;
}

// The debug-output channel is standard error here; the library's own copy is off.
void debugLogSink(const std::string& line) {
  fputs(line.c_str(), stderr);
  std::deque<std::string>& history = logHistory();
  history.push_back(line);
  if (history.size() > kLogHistoryLines) history.pop_front();
}

std::string writeDebugDump() {
  std::string name = tempFileName();
  std::ofstream out(name.c_str(), std::ios::out | std::ios::trunc);
  if (!out) return "";
  for (std::string& line : logHistory()) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    out << line << '\n';
  }
  out.flush();
  return out ? name : "";
}

void reportCrash(const char* file, int line) {
  if (!report) return;
  std::string dump = writeDumpOnce();
  if (dump.empty()) {
    LOG("Failed to write file, aborting with a vengeance\n");
    return;
  }
  LOG("Wrote debug dump to %s\n", dump.c_str());
  std::string size = strPrintf("%d", exeFileSize());
  std::string linetext = strPrintf("%d", line);
  std::vector<std::string> arguments = {"plimsade+", dump, "plimsade+-1.2", file, linetext, size};
  spawnProcess("reporter-release", arguments);
}

void writeMissingDump() {
  if (!report || dump_attempted) return;
  std::string dump = writeDumpOnce();
  if (!dump.empty()) LOG("Wrote debug dump to %s\n", dump.c_str());
}
