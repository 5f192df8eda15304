// The engine's small text and number routines.
#ifndef QUARN_UTIL_H
#define QUARN_UTIL_H

#include <string>

#define QUARN_PRINTF(fmt_index, args_index) __attribute__((format(printf, fmt_index, args_index)))

// printf-style formatting through one growing process-wide buffer; for one thread at
// a time (a call during another call is fatal).
std::string strPrintf(const char* fmt, ...) QUARN_PRINTF(1, 2);

std::string stringFromReal(long double x);  // as an output stream writes it
std::string formatNumber(float x);          // a short display form: 1,234 or 12.3
int positiveMod(int a, int b);              // 0..b-1, for b > 0

// For the log: printable ASCII as it is, every other byte as \xNN and a backslash
// doubled, so that a text of any bytes shows whole (a zero byte would end it) and reads
// back as it was.
std::string escapedText(const std::string& text);

// A float's exact text: its four bytes in memory order as eight lower-case hex
// digits (1.0 is 0000803f), and back; any other text is fatal.
bool isLittleEndian();
std::string rawstrFromFloat(float f);
float floatFromRawstr(const std::string& x);

std::string romanNumeral(int rid);  // of rid + 1, for rid 0..romanNumeralCount()
int romanNumeralCount();

// Same sign and a ratio within 1 + e of each other (e >= 0).
bool ratioClose(float a, float b, float e);
float lerp(float a, float b, float t);

// Compares text from its last character back with pattern from its first forward;
// the text's remaining characters but the first must equal the pattern's last one
// used, the first must not exceed it. False for an empty text or pattern.
bool matchesBackward(const char* pattern, int length, const std::string& text);

#endif  // QUARN_UTIL_H
