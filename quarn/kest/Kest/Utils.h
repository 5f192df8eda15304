// Strict, locale-free text-to-value conversions. The checking forms return whether
// the whole text was valid and write the value through the pointer; the asserting
// forms return the value and stop the program on invalid text.
#ifndef KEST_UTILS_H
#define KEST_UTILS_H

#include <string>

// Exactly "true" or "false".
bool ToBool(const std::string& s, bool* result);
// A quoted character ('x') or a decimal code 0..255.
bool ToChar(const std::string& s, char* result, bool allow_leading_zeros);
// An optionally negative integer in base 2..36 that fits 32 bits; digits above 9 in
// either case. "-0" and, unless allowed, leading zeros are invalid.
bool ToInt(const std::string& s, int* result, int base, bool allow_leading_zeros);
bool ToShort(const std::string& s, short* result, int base, bool allow_leading_zeros);
// Digits with at most one point and an optional leading '-': no exponent, no '+',
// no blanks, no leading zeros, no negative zero.
bool ToDouble(const std::string& s, double* result);
bool ToFloat(const std::string& s, float* result);
// Up to 16 hexadecimal digits without a prefix; the empty text is the null pointer.
bool ToPointer(const std::string& s, void** result);

bool ToBool(const std::string& s);
char ToChar(const std::string& s);          // leading zeros allowed
int ToInt(const std::string& s, int base);  // leading zeros allowed
void* ToPointer(const std::string& s);
double ToDouble(const std::string& s);  // unchecked: atof

#endif  // KEST_UTILS_H
