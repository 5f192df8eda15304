// The crash dump and the crash reporter, made without the heap: the dump's directory is
// taken at start-up, the history lives in memory of its own, the reporter's arguments
// are static text.
#include <limits.h>
#include <unistd.h>

#include "Kest/Base.h"
#include "args.h"
#include "debug.h"
#include "os.h"

namespace {

bool report = false;
int report_set_by = 0;
FlagDeclaration report_flag("report", &report, &report_set_by, true, "Attempt to report errors");
bool dump_attempted = false;  // a fault inside the writer must not start it again
char dump_dir[PATH_MAX];
char dump_path[PATH_MAX];

// Writes the dump once; its path, or "" when it could not be written.
const char* writeDumpOnce() {
  if (dump_attempted) return "";
  dump_attempted = true;
  return writeDebugDump();
}

}  // namespace

void prepareCrashReport() {
  if (!tempDirInto(dump_dir, sizeof(dump_dir))) dump_dir[0] = 0;
}

// Through the descriptor that made the file: the name is not opened again.
const char* writeDebugDump() {
  if (dump_dir[0] == 0) prepareCrashReport();  // a crash before start-up set it
  int fd = dump_dir[0] != 0 ? makeTempFile(dump_dir, dump_path, sizeof(dump_path)) : -1;
  if (fd < 0) return "";
  bool written = writeLogHistory(fd);
  if (close(fd) != 0) written = false;
  return written ? dump_path : "";
}

void reportCrash(const char* file, int line) {
  if (!report) return;
  const char* dump = writeDumpOnce();
  if (*dump == 0) {
    CRASH_LOG("Failed to write file, aborting with a vengeance\n");
    return;
  }
  CRASH_LOG("Wrote debug dump to %s\n", dump);
  char size[24], linetext[24];
  FormatTo(size, sizeof(size), "%d", exeFileSize());
  FormatTo(linetext, sizeof(linetext), "%d", line);
  const char* arguments[] = {"reporter-release", "plimsade+", dump,   "plimsade+-1.2", file,
                             linetext,           size,        nullptr};
  spawnDetached(arguments);
}

void writeMissingDump() {
  if (!report || dump_attempted) return;
  const char* dump = writeDumpOnce();
  if (*dump != 0) CRASH_LOG("Wrote debug dump to %s\n", dump);
}
