// The strict conversions: a table of accepted and rejected texts for each.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "Kest/Utils.h"

namespace {

TEST(ToBool, OnlyTheTwoWords) {
  bool value = false;
  EXPECT_TRUE(ToBool("true", &value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(ToBool("false", &value));
  EXPECT_FALSE(value);
  for (const char* bad : {"True", "1", "", "true ", "FALSE"})
    EXPECT_FALSE(ToBool(bad, &value)) << bad;
}

// A quoted text holds exactly one character between its quotes, whatever that character is, so
// three quotes in a row mean the quote itself. An unquoted text is a decimal code from 0 to 255.
// The flag decides whether "065" passes as 65, which is 'A'.
TEST(ToChar, QuotedOrDecimalCode) {
  const struct {
    const char* text;
    bool leading_zeros, ok;
    char value;
  } cases[] = {
      {"'x'", false, true, 'x'},       {"'\\'", false, true, '\\'}, {"'''", false, true, '\''},
      {"'\n'", false, true, '\n'},     {"65", false, true, 'A'},    {"0", false, true, 0},
      {"255", false, true, (char)255}, {"256", false, false, 0},    {"-1", false, false, 0},
      {"065", false, false, 0},        {"065", true, true, 'A'},    {"'xy'", false, false, 0},
      {"", false, false, 0},
  };
  for (const auto& c : cases) {
    char value = '?';
    EXPECT_EQ(ToChar(c.text, &value, c.leading_zeros), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// Both limits of int are accepted and one step beyond each is refused, in base 16 as well as 10.
// Digits above 9 are letters of either case, even mixed. Bases 1 and 37 are refused even for the
// text "1", while base 36 works: "zz" is 35 * 36 + 35 = 1295.
TEST(ToInt, AcceptsExactlyTheIntegersThatFit) {
  const struct {
    const char* text;
    int base;
    bool leading_zeros, ok;
    int value;
  } cases[] = {
      {"0", 10, false, true, 0},
      {"007", 10, false, false, 0},
      {"007", 10, true, true, 7},
      {"-7", 10, false, true, -7},
      {"-", 10, false, false, 0},
      {"", 10, false, false, 0},
      {"-0", 10, true, false, 0},
      {"-05", 10, true, false, 0},
      {"2147483647", 10, false, true, INT_MAX},
      {"2147483648", 10, false, false, 0},
      {"-2147483648", 10, false, true, INT_MIN},
      {"-2147483649", 10, false, false, 0},
      {"99999999999999999999", 10, false, false, 0},
      {"12a", 10, false, false, 0},
      {" 12", 10, false, false, 0},
      {"+12", 10, false, false, 0},
      {"ff", 16, false, true, 255},
      {"FF", 16, false, true, 255},
      {"fF", 16, false, true, 255},
      {"7FFFFFFF", 16, false, true, INT_MAX},
      {"80000000", 16, false, false, 0},
      {"-80000000", 16, false, true, INT_MIN},
      {"g", 16, false, false, 0},
      {"101", 2, false, true, 5},
      {"2", 2, false, false, 0},
      {"zz", 36, false, true, 35 * 36 + 35},
      {"1", 1, false, false, 0},
      {"1", 37, false, false, 0},
  };
  for (const auto& c : cases) {
    // No case expects 12345, so a conversion that stores something before it fails is caught
    // below.
    int value = 12345;
    EXPECT_EQ(ToInt(c.text, &value, c.base, c.leading_zeros), c.ok) << c.text << " base " << c.base;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;  // untouched on failure
  }
  int value;
  // The explicit length keeps the zero byte and the x in the string. Without it the constructor
  // would stop at the zero byte and the case would test plain "12".
  EXPECT_TRUE(ToInt(std::string("12\0x", 4), &value, 10, false));  // ends at the NUL
  EXPECT_EQ(value, 12);
}

TEST(ToShort, SixteenBitRange) {
  short value;
  EXPECT_TRUE(ToShort("32767", &value, 10, false));
  EXPECT_EQ(value, 32767);
  EXPECT_TRUE(ToShort("-32768", &value, 10, false));
  EXPECT_EQ(value, -32768);
  EXPECT_FALSE(ToShort("32768", &value, 10, false));
  EXPECT_FALSE(ToShort("-32769", &value, 10, false));
  // 7fff is 32767, the top of the range, so the limit applies to the value and not to the number
  // of digits.
  EXPECT_TRUE(ToShort("7fff", &value, 16, false));
}

// Digits may be missing on either side of the point, and "." alone reads as 0. A minus sign needs
// a value other than zero: "-0.25" passes, "-0" and "-0.0" do not. Exponents, a plus sign, leading
// blanks and superfluous leading zeros are refused.
TEST(ToDouble, PlainDecimalsOnly) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"3.25", true, 3.25}, {"-0.25", true, -0.25}, {"0", true, 0},     {"0.5", true, 0.5},
      {".5", true, 0.5},    {"5.", true, 5},        {".", true, 0},     {"12", true, 12},
      {"1.2.3", false, 0},  {"1e3", false, 0},      {"+1", false, 0},   {" 1", false, 0},
      {"", false, 0},       {"00", false, 0},       {"05", false, 0},   {"-01", false, 0},
      {"-", false, 0},      {"-0", false, 0},       {"-0.0", false, 0}, {"-.", false, 0},
      {"1,5", false, 0},
  };
  for (const auto& c : cases) {
    double value = 99;
    EXPECT_EQ(ToDouble(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    float f = 99;
    EXPECT_EQ(ToFloat(c.text, &f), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(f, (float)c.value) << c.text;
    }
  }
  // The starting values differ from the expected results, so neither check can pass unless the
  // conversion stores something. The first text is 10 to the power 400, far above the largest
  // double; the second is 10 to the power -401, below the smallest one.
  double huge = 0, tiny = 1;
  EXPECT_TRUE(ToDouble("1" + std::string(400, '0'), &huge));  // beyond double: as atof reads it
  EXPECT_EQ(huge, HUGE_VAL);
  EXPECT_TRUE(ToDouble("0." + std::string(400, '0') + "1", &tiny));
  EXPECT_EQ(tiny, 0);
  EXPECT_EQ(ToDouble("2.5xyz"), 2.5);  // the unchecked form
}

// Sixteen digits fill a 64-bit pointer, and a seventeenth is refused even when the text is a one
// followed by zeros. The empty text is accepted and gives null.
TEST(ToPointer, HexDigitsUpToAPointersWidth) {
  void* p = nullptr;
  EXPECT_TRUE(ToPointer("1A2b3C4d", &p));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p), 0x1A2B3C4Du);
  EXPECT_TRUE(ToPointer("7ffd12345678", &p));  // a typical 64-bit address
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p), 0x7ffd12345678u);
  EXPECT_TRUE(ToPointer("ffffffffffffffff", &p));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p), UINTPTR_MAX);
  EXPECT_TRUE(ToPointer("", &p));
  EXPECT_EQ(p, nullptr);
  // A pointer printed and read back is the same pointer.
  int x;
  char text[32];
  // The lx format writes no 0x prefix, which ToPointer would refuse.
  snprintf(text, sizeof(text), "%lx", (unsigned long)reinterpret_cast<uintptr_t>(&x));
  EXPECT_EQ(ToPointer(text), &x);
  for (const char* bad : {"10000000000000000", "0x10", "12g4", "-1", " 1"}) {
    // Set again for each text, so that the check after the call shows the pointer was left alone.
    p = &x;
    EXPECT_FALSE(ToPointer(bad, &p)) << bad;
    EXPECT_EQ(p, &x) << bad;
  }
}

TEST(Conversions, AssertingForms) {
  EXPECT_TRUE(ToBool("true"));
  EXPECT_EQ(ToChar("065"), 'A');
  EXPECT_EQ(ToInt("007", 10), 7);
  EXPECT_EQ(ToInt("-ff", 16), -255);
  EXPECT_EQ(ToPointer("0"), nullptr);
  const auto fatal = testing::ExitedWithCode(255);
  // The patterns quote the source path and the text of the failing call, so moving Utils.cpp or
  // renaming an argument there breaks them. They also show that these forms pass true for leading
  // zeros, which is why "065" and "007" are accepted above.
  const std::string where = "of file quarn/kest/source/Utils.cpp:\n\n";
  EXPECT_EXIT(ToBool("yes"), fatal, where + "ToBool\\(s, &result\\)\\.");
  EXPECT_EXIT(ToChar("300"), fatal, where + "ToChar\\(s, &result, true\\)\\.");
  EXPECT_EXIT(ToInt("12x", 10), fatal, where + "ToInt\\(s, &result, base, true\\)\\.");
  EXPECT_EXIT(ToPointer("0x1"), fatal, where + "ToPointer\\(s, &result\\)\\.");
}

}  // namespace
