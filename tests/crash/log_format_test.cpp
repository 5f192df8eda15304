// Formatting into a fixed buffer, as the fatal paths use it: the same text as the C
// library's snprintf for the conversions that the engine's log lines use and more.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Kest/Base.h"

namespace {

// Both formatters get the same format and arguments, and both the text and the returned length
// must agree. Expected text has to stay under 512 bytes, or the string comparison would cover only
// the part that fits.
template <typename... Args>
void expectAsSnprintf(const char* format, Args... args) {
  char expected[512], actual[512];
  int expected_length = snprintf(expected, sizeof(expected), format, args...);
  size_t length = FormatTo(actual, sizeof(actual), format, args...);
  EXPECT_EQ(std::string(actual), std::string(expected)) << format;
  EXPECT_EQ(length, size_t(expected_length)) << format;
}

const char* volatile no_text = nullptr;  // hidden from the compiler's format checks

TEST(FormatTo, IntegersAsSnprintf) {
  // INT_MIN has no positive counterpart in int, so negating it as an int would overflow.
  expectAsSnprintf("%d|%i|%u|%d", INT_MIN, -7, UINT_MAX, 0);
  expectAsSnprintf("[%5d|%-5d|%05d|%+d|% d|%+d]", 42, 42, -42, 42, 42, -3);
  // A zero value with precision zero has no digits, so %5.0d gives five spaces. A precision also
  // switches off the 0 flag: %08.3d of 7 is five spaces and 007.
  expectAsSnprintf("[%.3d|%.0d|%5.0d|%08.3d|%-+6d]", 7, 0, 0, 7, 9);
  expectAsSnprintf("[%o|%#o|%#o|%#.0o|%x|%#x|%#X|%#x]", 8u, 8u, 0u, 0u, 255u, 255u, 255u, 0u);
  // The length modifiers narrow the value first: 300 becomes 44 (300 - 256) and 70000 becomes 4464
  // (70000 - 65536).
  expectAsSnprintf("[%hhd|%hhu|%hd|%hu]", 300, 300, 70000, 70000);
  expectAsSnprintf("[%ld|%lu|%lld|%llx]", LONG_MIN, ULONG_MAX, LLONG_MAX, ULLONG_MAX);
  expectAsSnprintf("[%zu|%zx|%016zx|%jd|%td]", SIZE_MAX, size_t(0xbeef), size_t(0x1234abcd),
                   intmax_t(-5), ptrdiff_t(-6));
  // A negative width from an argument means left-justified, so -6 with 3 gives 3 and five spaces.
  // A negative precision counts as none given.
  expectAsSnprintf("[%*d|%-*d|%*d|%.*d|%.*d]", 6, 1, 6, 2, -6, 3, 4, 5, -1, 6);
}

TEST(FormatTo, TextCharactersAndPointersAsSnprintf) {
  expectAsSnprintf("[%c|%5c|%-3c|%%|100%%]", 'a', 'b', 'c');
  expectAsSnprintf("[%s|%10s|%-10s|%.3s|%5.2s|%05s]", "text", "right", "left", "cut", "ab", "z");
  expectAsSnprintf("[%s|%.3s|%8s]", no_text, no_text, no_text);
  int local = 0;
  expectAsSnprintf("[%p|%20p|%-20p|%p]", static_cast<void*>(&local), static_cast<void*>(&local),
                   static_cast<void*>(&local), static_cast<void*>(nullptr));
}

TEST(FormatTo, FloatsAsSnprintf) {
  expectAsSnprintf("[%f|%f|%f|%f|%f]", 0.0, 1.5, -2.25, 3.14159265358979, 1e10);
  // Exact ties round to the even digit: 0.5 gives 0, 1.5 and 2.5 both give 2, and 0.125 gives
  // 0.12. 2.0005 has no exact binary form, so its stored value decides.
  expectAsSnprintf("[%.0f|%.0f|%.0f|%.1f|%.2f|%.3f]", 0.5, 1.5, 2.5, 0.25, 0.125, 2.0005);
  expectAsSnprintf("[%7.3f|%7.3f|%7.3f]", 0.0, 12.345, 86399.999);  // the log's seconds
  expectAsSnprintf("[%10.4f|%-10.2f|%+08.3f|%#.0f|% f]", 3.14159, 2.5, -1.25, 3.0, 1.0);
  expectAsSnprintf("[%.10f|%.20f|%f]", 1.0 / 3, 0.5, 123456789012345678.0);
  expectAsSnprintf("[%e|%.3e|%E|%.0e|%#.0e|%e]", 12345.678, 0.000123456, 1e-300, 5e10, 5e10, 0.0);
  // %g uses plain notation for exponents from -4 up to 5 at the default precision of 6: 0.0001234
  // and 100000 stay plain, while 1e-5 and 123456789 take an exponent.
  expectAsSnprintf("[%g|%g|%g|%g|%g|%g]", 0.0001234, 123456789.0, 100000.0, 1e-5, 0.0, 1.5);
  expectAsSnprintf("[%#g|%G|%.3g|%.0g|%10.3g]", 1.5, 1e-10, 3.14159, 2.5, 1234.5);
  expectAsSnprintf("[%f|%F|%e|%5.1f|%-6g|%+f]", INFINITY, -INFINITY, NAN, INFINITY, -NAN, NAN);
  expectAsSnprintf("[%Lf|%.2Le]", 2.5L, 1234.5L);
  expectAsSnprintf("[%e|%.3e]", 1e300, -1.5e-200);
}

// Beyond 64 bits a float's whole part has 17 exact digits, then zeros.
TEST(FormatTo, HugeFloatsKeepTheirLength) {
  char expected[512], actual[512];
  EXPECT_EQ(FormatTo(actual, sizeof(actual), "%.2f", 1e300),
            size_t(snprintf(expected, sizeof(expected), "%.2f", 1e300)));
  EXPECT_EQ(std::string(actual, 17), std::string(expected, 17));
  // 1e300 has 301 digits before the point: the 17 compared above plus these 284 zeros.
  EXPECT_EQ(std::string(actual).substr(17), std::string(284, '0') + ".00");
}

TEST(FormatTo, CutsToTheBufferAndCountsTheWholeText) {
  char buffer[8] = "xxxxxxx";
  // The whole text needs 10 + 1 + 2 = 13 characters, while the buffer keeps seven and the
  // terminator.
  EXPECT_EQ(FormatTo(buffer, sizeof(buffer), "%s-%d", "0123456789", 42), 13u);
  EXPECT_STREQ(buffer, "0123456");
  EXPECT_EQ(FormatTo(buffer, 1, "%s", "abc"), 3u);
  EXPECT_STREQ(buffer, "");
  // With size zero nothing is written, so a null buffer serves to measure a text.
  EXPECT_EQ(FormatTo(nullptr, 0, "%d", 12345), 5u);
}

size_t Bracketed(char* out, size_t size, const char* file, int line, const char* message) {
  return FormatTo(out, size, "<%s@%d> %s\n", file, line, message);
}

std::string FormattedLine(const char* file, int line, const char* message) {
  char out[256];
  FormatLogLine(out, sizeof(out), file, line, message);
  return out;
}

// It drops file and line, so its output could not be mistaken for the default layout expected
// below.
std::string Reversed(const char* file, int line, const std::string& message) {
  return message + "\n";
}

// The fatal paths' lines take the layout of the line formatter, or the default one
// while a formatter of strings is installed.
TEST(FormatLogLine, FollowsTheInstalledFormatter) {
  // The default layout is checked before a formatter is installed, since nothing here restores it
  // afterwards. Both kinds of slash end a directory, leaving c.cpp.
  EXPECT_EQ(FormattedLine("a/b\\c.cpp", 12, "hi"), "[c.cpp:12] hi\n");
  SetLogLineFormatter(Bracketed);
  EXPECT_EQ(FormattedLine("a/x.cpp", 3, "hi"), "<x.cpp@3> hi\n");
  SetLogFormatter(Reversed);
  EXPECT_EQ(FormattedLine("a/x.cpp", 3, "hi"), "[x.cpp:3] hi\n");
}

std::vector<std::string> logged;
void Capture(const std::string& line) { logged.push_back(line); }

// Log writes the line formatter's lines, of any length.
TEST(FormatLogLine, MakesTheLinesOfLog) {
  SetLogFunction(Capture, false);
  SetLogLineFormatter(Bracketed);
  std::string long_text(5000, 'y');
  // The expected line numbers are counted from here, so the two LOG calls must stay directly
  // below, one per line.
  int first = __LINE__ + 1;
  LOG("%s", "short");
  LOG("%s", long_text.c_str());
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "<log_format_test.cpp@" + std::to_string(first) + "> short\n");
  EXPECT_EQ(logged[1],
            "<log_format_test.cpp@" + std::to_string(first + 1) + "> " + long_text + "\n");
}

}  // namespace
