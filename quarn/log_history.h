// The log history: the newest log lines, kept in memory set aside at start-up, so that
// the crash path can write them out on a broken heap; the engine's log sink; logging
// without the heap for the crash path.
#ifndef QUARN_LOG_HISTORY_H
#define QUARN_LOG_HISTORY_H

#include <cstddef>
#include <deque>
#include <string>

#include "Kest/Base.h"

// The history holds the newest 10000 lines, or fewer when they take more than 4 MB.
constexpr int kLogHistoryLines = 10000;
constexpr size_t kLogHistoryBytes = size_t(4) << 20;

// The engine's LogFunction: the line to the debug-output channel (standard error) and
// into the history.
void debugLogSink(const std::string& line);
// A copy of the history, oldest line first.
std::deque<std::string> logHistory();

// Logs as LOG does, with no heap, no stdio and no lock that another thread can keep:
// safe in a signal handler, on a broken heap. A line is cut at kCrashLogLineBytes.
#define CRASH_LOG(...) crashLog(__FILE__, __LINE__, __VA_ARGS__)
constexpr size_t kCrashLogLineBytes = 8192;
void crashLog(const char* file, int line, const char* fmt, ...) KEST_PRINTF(3, 4);
void crashLogV(const char* file, int line, const char* fmt, va_list args) KEST_PRINTF(3, 0);

// The crash path's hold on the history: from now on only this thread adds lines; the
// others wait in the sink until the process ends. Waits for a line that another thread
// is adding to be whole.
void takeLogHistory();
// A thread that stops for good while it adds a line lets go of it: the history stays
// whole without that line.
void dropLogLine();
// The history into the file, one line each without its trailing newlines; false when a
// write failed.
bool writeLogHistory(int fd);

#endif  // QUARN_LOG_HISTORY_H
