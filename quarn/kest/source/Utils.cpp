// Text-to-value conversions.
#include "Kest/Utils.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "Kest/Base.h"

bool ToBool(const std::string& s, bool* result) {
  if (s == "true" || s == "false") {
    *result = s == "true";
    return true;
  }
  return false;
}

// The quoted form comes first: '7' in quotes gives that character, a bare 7 the character with
// code 7.
bool ToChar(const std::string& s, char* result, bool allow_leading_zeros) {
  if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
    *result = s[1];
    return true;
  }
  int value;
  if (!ToInt(s, &value, 10, allow_leading_zeros) || value < 0 || value > 255) return false;
  *result = (char)value;
  return true;
}

// Letters count from 10 in either case: base 16 takes A to F, and up to base 10 both letter ranges
// are empty.
static int DigitValue(unsigned char c, int base) {
  if (c >= '0' && c <= '9' && c < '0' + base) return c - '0';
  if (c >= 'A' && c < 'A' + base - 10) return c - 'A' + 10;
  if (c >= 'a' && c < 'a' + base - 10) return c - 'a' + 10;
  return -1;
}

// Read as a C string: it ends at the first NUL character.
bool ToInt(const std::string& s, int* result, int base, bool allow_leading_zeros) {
  if (base < 2 || base > 36) return false;
  const char* c = s.c_str();
  bool negative = *c == '-';
  if (negative) c++;
  if (*c == 0) return false;
  // A lone 0 passes, 007 only with allow_leading_zeros; after a minus, -0 and -07 always fail.
  if (*c == '0' && (negative || (!allow_leading_zeros && c[1] != 0))) return false;
  int64_t magnitude = 0;
  for (; *c; c++) {
    int digit = DigitValue(*c, base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
    // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text. The
    // negative side reaches one further: -2147483648 passes, 2147483648 does not.
    if (magnitude > (negative ? 2147483648LL : 2147483647LL)) return false;
  }
  *result = (int)(negative ? -magnitude : magnitude);
  return true;
}

bool ToShort(const std::string& s, short* result, int base, bool allow_leading_zeros) {
  int value;
  if (!ToInt(s, &value, base, allow_leading_zeros) || value < -32768 || value > 32767) return false;
  *result = (short)value;
  return true;
}

// from_chars rather than atof: the C library's reading follows the locale.
bool ToDouble(const std::string& s, double* result) {
  if (s.empty()) return false;
  size_t start = s[0] == '-' ? 1 : 0;
  if (s.size() - start >= 2 && s[start] == '0' && s[start + 1] != '.') return false;
  int points = 0, digits = 0;
  // Keeps out exponents, and the inf and nan that from_chars would take.
  for (size_t i = start; i < s.size(); i++) {
    if (s[i] == '.')
      points++;
    else if (s[i] >= '0' && s[i] <= '9')
      digits++;
    else
      return false;
  }
  if (points > 1) return false;
  double value = 0;  // "." and "-" hold no digit: zero, as atof reads them
  if (digits > 0) {
    auto read = std::from_chars(s.data(), s.data() + s.size(), value);
    if (read.ec == std::errc::result_out_of_range) value = strtod(s.c_str(), nullptr);  // inf or 0
  }
  *result = value;
  // Negative zero equals 0 here, so -0.0 is refused.
  return !(value == 0 && s[0] == '-');
}

bool ToFloat(const std::string& s, float* result) {
  double value;
  if (!ToDouble(s, &value)) return false;
  *result = (float)value;
  return true;
}

bool ToPointer(const std::string& s, void** result) {
  // Two hex digits fill a byte, so no digit is shifted out below. Empty text gives address 0; a 0x
  // prefix fails at its x.
  if (s.size() > 2 * sizeof(void*)) return false;
  uintptr_t address = 0;
  for (unsigned char c : s) {
    int digit = DigitValue(c, 16);
    if (digit < 0) return false;
    address = address * 16 + digit;
  }
  *result = reinterpret_cast<void*>(address);
  return true;
}

bool ToBool(const std::string& s) {
  bool result;
  ASSERT(ToBool(s, &result));
  return result;
}

char ToChar(const std::string& s) {
  char result;
  ASSERT(ToChar(s, &result, true));
  return result;
}

int ToInt(const std::string& s, int base) {
  int result;
  ASSERT(ToInt(s, &result, base, true));
  return result;
}

void* ToPointer(const std::string& s) {
  void* result;
  ASSERT(ToPointer(s, &result));
  return result;
}

// Takes whatever atof can read: 1e3 gives 1000, text without a number 0.
double ToDouble(const std::string& s) { return atof(s.c_str()); }
