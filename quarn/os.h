// Operating-system services for the engine: the executable's path and size, the
// application-data folder, temporary files, directories, starting other programs and
// ending the process at once.
#ifndef QUARN_OS_H
#define QUARN_OS_H

#include <string>
#include <vector>

extern const std::string directory_delimiter;

// The start-up callback of priority -100: finds the running executable.
void locateExecutable(int* argc, const char*** argv);
// The same from another link than /proc/self/exe (tests).
void locateExecutableFrom(const std::string& self_link, int* argc, const char*** argv);
std::string exeName();
int exeFileSize();

// The debug-output channel: standard error, each line ending in one newline. The first
// form takes no heap, for the crash path.
void debugOutput(const char* line, size_t length);
void debugOutput(const std::string& line);
[[noreturn]] void terminateNow();  // exit code 1; no at-exit work runs
// All of data to the file, resuming after signals; false when a write fails.
bool writeAll(int fd, const char* data, size_t size);

// The XDG data home ($XDG_DATA_HOME, else ~/.local/share) + "/Orvanel/".
std::string appDataDir();
void makeAppDataDirs();
int makeDir(const std::string& path);  // 0, or -1 (for example when it exists)

// A new, empty file of this user's in the temporary directory, named "vmk" and six
// unique characters; empty when none could be made.
std::string tempFileName();
// The same without the heap, for the crash path: the temporary directory ($TMPDIR, else
// /tmp) into out, which holds size bytes; false when it does not fit.
bool tempDirInto(char* out, size_t size);
// The new file in dir: its path into path (size bytes), its descriptor open for writing;
// -1 when none could be made.
int makeTempFile(const char* dir, char* path, size_t size);

// Starts exe (searched on the PATH when it holds no slash) with the parameters as its
// arguments, through no shell, and does not wait for it.
void spawnProcess(const std::string& exe, const std::vector<std::string>& params);
// The same without the heap, for the crash path: argv[0] is the program, a null ends
// the list. The program starts with no signal blocked or ignored, whichever thread
// starts it.
void spawnDetached(const char* const* argv);

// Turns an access violation and the other fatal signals (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT) into the engine's crash handling.
void installSegfaultHandler();

// Address space set aside at start-up for the crash path, which may run when memory is
// exhausted (a script that ate it all still holds it); the path gives it back first.
void reserveCrashMemory();
void releaseCrashMemory();  // once; later calls do nothing

#endif  // QUARN_OS_H
