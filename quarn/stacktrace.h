// Stack traces of the running process for the crash log.
#ifndef QUARN_STACKTRACE_H
#define QUARN_STACKTRACE_H

#include <string>
#include <vector>

// Logs up to 20 return addresses, innermost first; named by addr2line and c++filt
// while the flag addr2line is set.
void printStackTrace();
// Loads the unwinder now: its first use takes the heap, the crash path may have none.
void prepareStackTrace();

// Runs a program with an argument vector (no shell) and returns what it printed on
// standard output; false when it cannot be started or exits non-zero.
bool runAndCapture(const std::vector<std::string>& argv, std::string* output);

#endif  // QUARN_STACKTRACE_H
