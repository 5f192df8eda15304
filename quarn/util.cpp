// Text and number routines of the engine.
#include "util.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "debug.h"

// The buffer only grows. It is never freed, so a late call during static
// destruction still finds it.
std::string strPrintf(const char* fmt, ...) {
  static std::atomic<bool> inthread(false);
  ENGINE_ASSERT(!inthread);
  inthread = true;
  static std::vector<char>& buf = *new std::vector<char>(2);

  va_list arguments;
  va_start(arguments, fmt);
  int done = 0;
  bool noresize = false;
  do {
    if (done != 0 && noresize == false) buf.resize(buf.size() * 2);
    va_list pass;  // every pass walks its own copy of the arguments
    va_copy(pass, arguments);
    done = vsnprintf(buf.data(), buf.size() - 1, fmt, pass);
    va_end(pass);
    if (done < 0) break;  // a formatting error, not a cut-off: glibc is C99
    // vsnprintf returns the full length, so one resize suffices: "abc" in 2 bytes returns 3, and
    // the second pass runs with 5. A result of exactly size - 1 lacks room for its terminator and
    // takes the doubling above instead.
    if (done >= (int)buf.size()) {
      ENGINE_ASSERT(noresize == false);
      ENGINE_ASSERT(buf[buf.size() - 2] == 0);
      buf.resize(done + 2);
      done = -1;
      noresize = true;
    }
  } while (done == -1 || done == (int)buf.size() - 1);
  va_end(arguments);

  std::string result;
  if (done >= 0) {
    ENGINE_ASSERT(done < (int)buf.size());
    result.assign(buf.data(), done);
  }
  ENGINE_ASSERT(inthread);
  inthread = false;
  return result;
}

std::string stringFromReal(long double x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

// The minus sign is not counted in the digit groups.
std::string formatNumber(float x) {
  // Decimals are dropped until four characters or the point remain: 12.34 gives "12.3", 1234.5
  // gives "1,234".
  std::string s = strPrintf("%.2f", x);
  while (s.size() > 4 && s.back() != '.') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s.find('.') == std::string::npos) {
    size_t first = s[0] == '-' ? 1 : 0;
    // Going from the right keeps the positions still to come valid: 1234567 gets a comma at 4,
    // then at 1.
    for (size_t p = s.size(); p > first + 3; p -= 3) s.insert(p - 3, ",");
  }
  return s;
}

int positiveMod(int a, int b) {
  ENGINE_ASSERT(b > 0);
  int64_t value = a;
  // Lifts a negative value above zero by whole multiples of b: for -7 and 3 it adds 9, giving 2.
  // The 64 bits hold the negated lowest int.
  if (value < 0) value += b + (int64_t)b * (-value / b);
  return (int)(value % b);
}

std::string escapedText(const std::string& text) {
  std::string shown;
  // Unsigned, or a byte from 0x80 up could reach the hex format as a negative int and print too
  // many digits.
  for (unsigned char c : text) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c >= 0x20 && c < 0x7f) {
      shown += char(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  return shown;
}

bool isLittleEndian() {
  float j = 12.0f;
  ENGINE_ASSERT(reinterpret_cast<unsigned char*>(&j)[3] == 65);
  return true;
}

std::string rawstrFromFloat(float f) {
  isLittleEndian();
  std::string beef;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&f);
  // Lowest byte first, as in memory: 1.0f becomes "0000803f".
  for (int i = 0; i < 4; i++) beef += strPrintf("%02x", bytes[i]);
  ENGINE_ASSERT(beef.size() == 8);
  return beef;
}

float floatFromRawstr(const std::string& x) {
  isLittleEndian();
  ENGINE_ASSERT(x.size() == 8);
  float rv;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&rv);
  for (int i = 0; i < 4; i++) {
    int v = -1;  // stays out of range when sscanf finds nothing at all
    ENGINE_ASSERT(sscanf(x.c_str() + i * 2, "%2x", &v));
    ENGINE_ASSERT(v >= 0 && v < 256);
    bytes[i] = (unsigned char)v;
  }
  // The round trip also rejects spellings that sscanf accepts, such as upper-case hex digits.
  ENGINE_ASSERT(rawstrFromFloat(rv) == x);
  return rv;
}

std::string romanNumeral(int rid) {
  ENGINE_ASSERT(rid >= 0);
  rid++;  // the numeral's value
  ENGINE_ASSERT(rid < 40);
  std::string s;
  int n = rid;
  for (; n > 9; n -= 10) s += "X";
  // Nine and four go before the repeated I's: rid 13 is value 14, "X" then "IV".
  if (n == 9) {
    s += "IX";
    n -= 9;
  }
  if (n > 4) {
    s += "V";
    n -= 5;
  }
  if (n == 4) {
    s += "IV";
    n -= 4;
  }
  for (; n > 0; n--) s += "I";
  return s;
}

int romanNumeralCount() { return 38; }

bool ratioClose(float a, float b, float e) {
  ENGINE_ASSERT(e >= 0);
  if (a == b) return true;
  float r = a / b;
  if (r < 0) return false;
  // Inverting makes the order of a and b irrelevant: 100 and 125 give 1.25 either way, close when
  // e is at least 0.25.
  if (r < 1) r = 1 / r;
  return r - 1 <= e;
}

float lerp(float a, float b, float t) {
  long double la = a, lb = b, lt = t;
  return (float)(la * (1 - lt) + lt * lb);
}

bool matchesBackward(const char* pattern, int length, const std::string& text) {
  if (text.empty() || length < 1) return false;
  size_t last = text.size() - 1;
  size_t m = last < (size_t)length - 1 ? last : (size_t)length - 1;
  bool ok = true;
  // Text is read from its end against the pattern from its start, the pattern's last usable
  // character repeating down to index 1. Index 0 need only not exceed that character: "ab" matches
  // "abba" but not "xbba".
  size_t j = last;
  for (size_t i = 0; i < m && ok; i++, j--) ok = text[j] == pattern[i];
  for (; j != 0 && ok; j--) ok = text[j] == pattern[m];
  if ((signed char)text[0] > (signed char)pattern[m]) return false;
  return ok;
}
