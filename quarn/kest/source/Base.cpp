// Logging, formatting and the fatal path.
#include "Kest/Base.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// Logging state. The sink and the file are chosen before the first line.
static bool gLoggingStarted = false;
// Taken during static initialisation, so the log's opening line gives the time the process
// started, even when the first message comes much later.
static time_t gProgramStartTime = time(nullptr);
static std::string gLogFilename;
static FILE* gLogFile = nullptr;
static LogFunction gLogFunction = nullptr;
static bool gLogToStderr = true;
static LogFormatter gLogFormatter = DefaultLogFormatter;
static LogLineFormatter gLogLineFormatter = nullptr;  // when set, it makes every line
static FatalErrorHandler gFatalErrorHandler = DefaultFatalErrorHandler;
static std::atomic<bool> gInFatalError(false);

// The stack buffer serves texts of up to 1023 characters; vsnprintf returns the full length even
// when it cuts the text, so a result of 1024 or more goes to a second pass sized exactly.
std::string FormatV(const char* fmt, va_list args) {
  char buffer[1024];
  va_list again;
  va_copy(again, args);  // a va_list may be walked only once
  int length = vsnprintf(buffer, sizeof(buffer), fmt, args);
  std::string result;
  if (length >= 0 && length < (int)sizeof(buffer)) {
    result = buffer;
  } else if (length >= 0) {
    result.resize(length);
    // The size passed counts the terminator, which lands on the string's own closing null.
    vsnprintf(&result[0], length + 1, fmt, again);
  }  // a formatting error gives the empty text
  va_end(again);
  return result;
}

std::string Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string result = FormatV(fmt, args);
  va_end(args);
  return result;
}

// Clears the line formatter as well, because Log prefers that one whenever it is set.
void SetLogFormatter(LogFormatter formatter) {
  gLogFormatter = formatter ? formatter : DefaultLogFormatter;
  gLogLineFormatter = nullptr;
}

// Passing null also drops a formatter given to SetLogFormatter and returns to the default layout.
void SetLogLineFormatter(LogLineFormatter formatter) {
  gLogLineFormatter = formatter;
  if (!formatter) gLogFormatter = DefaultLogFormatter;
}

// Only stores the name: the file is opened, and emptied, by the first Log call, so the choice must
// come before it.
void SetLogFile(const std::string& filename, bool echo_to_stderr) {
  ASSERT(gLoggingStarted == false);
  gLogFilename = filename;
  gLogToStderr = echo_to_stderr;
}

void SetLogFunction(LogFunction function, bool echo_to_stderr) {
  ASSERT(gLoggingStarted == false);
  gLogFunction = function;
  gLogToStderr = echo_to_stderr;
}

static void StartLogging() {
  if (!gLogFilename.empty()) {
    gLogFile = fopen(gLogFilename.c_str(), "wt");
    ASSERT(gLogFile != 0);
  }
  // No newline in the format, since ctime's text already ends with one.
  std::string start = Format("Program started at: %s", ctime(&gProgramStartTime));
  if (gLogFile) fputs(start.c_str(), gLogFile);
  if (gLogToStderr) fputs(start.c_str(), stderr);
  gLoggingStarted = true;
}

// Returns a pointer into path, not a copy: "a/b\c.cpp" gives "c.cpp", and a path without
// separators comes back whole.
static const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* c = path; *c; c++)
    if (*c == '/' || *c == '\\') base = c + 1;
  return base;
}

void Log(const char* file, int line, const std::string& message) {
  if (!gLoggingStarted) StartLogging();
  std::string text = gLogLineFormatter
                         ? LogLineText(gLogLineFormatter, BaseName(file), line, message)
                         : gLogFormatter(BaseName(file), line, message);
  if (gLogFile) fputs(text.c_str(), gLogFile);
  if (gLogToStderr) fputs(text.c_str(), stderr);
  if (gLogFunction) gLogFunction(text);
  fflush(gLogFile);  // with no file: every output stream
}

std::string DefaultLogFormatter(const char* file, int line, const std::string& message) {
  return Format("[%s:%d] %s\n", file, line, message.c_str());
}

// Consults the line formatter only; one set through SetLogFormatter does not affect this form.
size_t FormatLogLine(char* out, size_t size, const char* file, int line, const char* message) {
  if (gLogLineFormatter) return gLogLineFormatter(out, size, BaseName(file), line, message);
  return FormatTo(out, size, "[%s:%d] %s\n", BaseName(file), line, message);
}

// The formatter must return the full length of its line even when the buffer is too small, as
// snprintf does. A line of 1500 characters fails the first test and is made again in a string of
// 1500, so both calls must produce the same text.
std::string LogLineText(LogLineFormatter formatter, const char* file, int line,
                        const std::string& message) {
  char buffer[1024];
  size_t length = formatter(buffer, sizeof(buffer), file, line, message.c_str());
  if (length < sizeof(buffer)) return std::string(buffer, length);
  std::string text(length, 0);
  formatter(&text[0], length + 1, file, line, message.c_str());
  return text;
}

void LogLocation::Printf(const char* fmt, ...) const {
  va_list args;
  va_start(args, fmt);
  std::string message = FormatV(fmt, args);
  va_end(args);
  Log(file_, line_, message);
}

void SetFatalErrorHandler(FatalErrorHandler handler) {
  gFatalErrorHandler = handler ? handler : DefaultFatalErrorHandler;
}

FatalErrorHandler GetFatalErrorHandler() { return gFatalErrorHandler; }

void DefaultFatalErrorHandler(const std::string& message) {
  fprintf(stderr, "%s\n", message.c_str());
}

// exit() runs the at-exit shutdown, which may fail a check of its own: that second
// failure must not call the handler or exit() again.
void FatalError(const std::string& message) {
  // exchange returns the previous value, so exactly one caller, on whichever thread, goes on to
  // the handler. Later ones leave through _exit, which skips the at-exit functions and stdio
  // flushing, hence the explicit fflush.
  if (gInFatalError.exchange(true)) {
    fprintf(stderr, "%s\n", message.c_str());
    fflush(nullptr);
    _exit(-1);
  }
  // A handler that returns does not cancel the failure; exit follows.
  gFatalErrorHandler(message);
  exit(-1);
}

void FatalErrorf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string message = FormatV(fmt, args);
  va_end(args);
  FatalError(message);
}

void AssertionFailed(const char* file, int line, const char* expression) {
  // The expression goes in as an argument, so a percent sign in it, as in "n % 2 == 0", is printed
  // as it stands.
  FatalError(Format("Assertion failed on line #%d of file %s:\n\n%s.", line, file, expression));
}
