// Logging with source locations, printf-style formatting and the library's one
// fatal path.
#ifndef KEST_BASE_H
#define KEST_BASE_H

#include <cstdarg>
#include <string>

#define KEST_PRINTF(fmt_index, args_index) __attribute__((format(printf, fmt_index, args_index)))

// printf-style formatting into a new string, of any length.
std::string Format(const char* fmt, ...) KEST_PRINTF(1, 2);
std::string FormatV(const char* fmt, va_list args) KEST_PRINTF(1, 0);

// Formatting into a fixed buffer with no heap, lock or locale, for the fatal paths (a
// signal handler, a broken heap): the conversions d i u o x X c s p f F e E g G and %,
// with flags, width, precision (also *) and size; a as e, n stores nothing. Floats round
// as the value scaled to the precision rounds, to 17 significant digits. Cuts the text
// to size - 1 characters and ends it with a zero; returns the whole text's length, as
// snprintf does.
size_t FormatTo(char* out, size_t size, const char* fmt, ...) KEST_PRINTF(3, 4);
size_t FormatToV(char* out, size_t size, const char* fmt, va_list args) KEST_PRINTF(3, 0);

// Formatter: one message to the whole written line (newline included); it gets the
// file already cut to its base name. Function: an extra sink for every line.
// Handler: shows a fatal error before the process exits.
typedef std::string (*LogFormatter)(const char* file, int line, const std::string& message);
typedef void (*LogFunction)(const std::string& line);
typedef void (*FatalErrorHandler)(const std::string& message);

// The formatter may change at any time; the file and the sink only before the
// first line is logged.
void SetLogFormatter(LogFormatter formatter);
void SetLogFile(const std::string& filename, bool echo_to_stderr);
void SetLogFunction(LogFunction function, bool echo_to_stderr);
void Log(const char* file, int line, const std::string& message);

std::string DefaultLogFormatter(const char* file, int line, const std::string& message);

// A formatter that writes the line into a fixed buffer as FormatTo does, so that the
// fatal paths can use it too. Installing one replaces the formatter above.
typedef size_t (*LogLineFormatter)(char* out, size_t size, const char* file, int line,
                                   const char* message);
void SetLogLineFormatter(LogLineFormatter formatter);
// The line that Log writes for the message, into out without the heap (FormatTo's
// contract); in the default layout while a formatter of strings is installed.
size_t FormatLogLine(char* out, size_t size, const char* file, int line, const char* message);
// A line formatter's whole line as a string, however long.
std::string LogLineText(LogLineFormatter formatter, const char* file, int line,
                        const std::string& message);

// The source location of one log call; built by LOG.
class LogLocation {
 public:
  LogLocation(const char* file, int line) : file_(file), line_(line) {}
  void Printf(const char* fmt, ...) const KEST_PRINTF(2, 3);
  void OnError() const {}  // a hook for the engine's failed checks

 private:
  const char* file_;
  int line_;
};

#define LOG(...) LogLocation(__FILE__, __LINE__).Printf(__VA_ARGS__)

// Fatal errors: the handler sees the message, then the process exits with -1.
void SetFatalErrorHandler(FatalErrorHandler handler);
FatalErrorHandler GetFatalErrorHandler();
void DefaultFatalErrorHandler(const std::string& message);
[[noreturn]] void FatalError(const std::string& message);
[[noreturn]] void FatalErrorf(const char* fmt, ...) KEST_PRINTF(1, 2);
[[noreturn]] void AssertionFailed(const char* file, int line, const char* expression);

// Active in every build; evaluates the expression once.
#define ASSERT(expression)                                               \
  do {                                                                   \
    if (!(expression)) AssertionFailed(__FILE__, __LINE__, #expression); \
  } while (0)

#endif  // KEST_BASE_H
