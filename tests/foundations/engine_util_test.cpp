// The engine's text and number routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "util.h"

namespace {

// Checks the engine's formatting, number and comparison helpers against tables of inputs and
// results. Where an argument breaks a precondition, the helper is expected to end the process with
// status 1 and print the failed condition. The patterns match the text of that condition, so
// rewording one in util.cpp means changing its pattern here. The death checks run their statement
// in a child process, so the test goes on afterwards.
const auto kEngineFatal = testing::ExitedWithCode(1);

TEST(StrPrintf, AnyLengthAndRepeatedGrowth) {
  EXPECT_EQ(strPrintf("%d", 7), "7");
  EXPECT_EQ(strPrintf("%s", ""), "");
  // Lengths around every doubling, each formatted from several arguments, which the
  // growth passes read again.
  for (int length : {1, 2, 3, 4, 7, 8, 15, 16, 63, 64, 255, 1000, 3000, 4094, 4095, 4096, 70000}) {
    std::string text(length, 'q');
    EXPECT_EQ(strPrintf("%s|%d|%s", text.c_str(), -12, "end"), text + "|-12|end") << length;
  }
  // 2.25 is exact in binary, so one decimal is a tie and rounds to the even digit, 2.2; zeros then
  // pad it to five characters.
  EXPECT_EQ(strPrintf("%05.1f %x %c", 2.25, 255u, 'z'), "002.2 ff z");
}

// Decimals shrink as the number grows: two below 10, one for 12.345, none from 100 up, where the
// fraction is cut and not rounded (999.99 gives 999). The sign must not count as a digit when
// commas are placed, hence -123 beside -123,456.
TEST(FormatNumber, DisplayForms) {
  const struct {
    float x;
    const char* text;
  } cases[] = {{0, "0.00"},        {1.5f, "1.50"},         {12.345f, "12.3"},   {999.99f, "999"},
               {1234.5f, "1,234"}, {1234567, "1,234,567"}, {100000, "100,000"}, {-1234, "-1,234"},
               {-123, "-123"},     {-123456, "-123,456"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.x), c.text) << c.x;
}

// The % operator takes the sign of its left operand: -7 % 3 is -1, and adding 3 gives the expected
// 2. The last two rows use operands near the limits of int, where a careless sum would overflow.
TEST(PositiveMod, NeverNegative) {
  const int cases[][3] = {{-7, 3, 2},
                          {-6, 3, 0},
                          {7, 3, 1},
                          {0, 5, 0},
                          {-1, 1, 0},
                          {-2147483647 - 1, 7, 5},
                          {-2000000000, 2000000001, 1}};
  for (const auto& c : cases) EXPECT_EQ(positiveMod(c[0], c[1]), c[2]) << c[0] << " mod " << c[1];
  EXPECT_EXIT(positiveMod(5, 0), kEngineFatal, "Error at quarn/util.cpp:[0-9]+ - b > 0");
}

TEST(RawFloat, ExactRoundTripAndStrictText) {
  EXPECT_TRUE(isLittleEndian());
  EXPECT_EQ(rawstrFromFloat(1.0f), "0000803f");
  EXPECT_EQ(floatFromRawstr("0000803f"), 1.0f);
  for (float f : {0.0f, -0.0f, 0.1f, -3.5e-38f, 1e38f, INFINITY}) {
    float back = floatFromRawstr(rawstrFromFloat(f));
    // Compares bytes because == treats 0.0 and -0.0 as equal and would miss a lost sign.
    EXPECT_EQ(memcmp(&back, &f, 4), 0) << f;
  }
  // Different checks catch different texts. Uppercase digits parse, but the value is written back
  // in lowercase and no longer matches. Eight blanks make sscanf return EOF, which is not zero, so
  // the range check on v has to stop them. A single leading blank is skipped by sscanf and shows
  // up only in the final comparison.
  const struct {
    const char *text, *expression;
  } bad[] = {{"0000803F", "rawstrFromFloat\\(rv\\) == x"},
             {"0000803", "x.size\\(\\) == 8"},
             {"0000803f0", "x.size\\(\\) == 8"},
             {"zz00803f", "sscanf\\(x.c_str\\(\\) \\+ i \\* 2, \"%2x\", &v\\)"},
             {"        ", "v >= 0 && v < 256"},
             {" 000803f", "rawstrFromFloat\\(rv\\) == x"}};
  for (const auto& b : bad)
    EXPECT_EXIT(floatFromRawstr(b.text), kEngineFatal,
                std::string("quarn/util.cpp:[0-9]+ - ") + b.expression)
        << b.text;
}

TEST(RomanNumeral, OneToThirtyNine) {
  const struct {
    int rid;
    const char* text;
  } cases[] = {{0, "I"}, {3, "IV"}, {4, "V"}, {8, "IX"}, {13, "XIV"}, {18, "XIX"}, {38, "XXXIX"}};
  for (const auto& c : cases) EXPECT_EQ(romanNumeral(c.rid), c.text);
  EXPECT_EQ(romanNumeralCount(), 38);
  EXPECT_EXIT(romanNumeral(39), kEngineFatal, "rid < 40");
  EXPECT_EXIT(romanNumeral(-1), kEngineFatal, "rid >= 0");
}

// The order of the two numbers does not matter: 105 to 100 is 1.05, within 1.06 either way.
// Opposite signs, or a single zero, fail even with a tolerance of 10.
TEST(RatioClose, ToleranceBoundsTheRatio) {
  EXPECT_TRUE(ratioClose(3, 3, 0));
  EXPECT_TRUE(ratioClose(100, 105, 0.06f));
  EXPECT_TRUE(ratioClose(105, 100, 0.06f));
  EXPECT_FALSE(ratioClose(100, 120, 0.05f));
  EXPECT_TRUE(ratioClose(-2, -2.1f, 0.1f));
  EXPECT_FALSE(ratioClose(2, -2, 10));
  EXPECT_FALSE(ratioClose(0, 1, 10));
  EXPECT_FALSE(ratioClose(1, 0, 10));
  EXPECT_EXIT(ratioClose(1, 1, -0.5f), kEngineFatal, "e >= 0");
  // Comparisons with NaN are false, so this condition rejects it too; written as !(e < 0) it would
  // let NaN through.
  EXPECT_EXIT(ratioClose(1, 1, NAN), kEngineFatal, "e >= 0");
}

TEST(SmallRoutines, LerpStringFromRealMatchesBackward) {
  EXPECT_EQ(lerp(2, 4, 0.5f), 3);
  // A factor beyond 1 is not clamped: 2 + 2 * (4 - 2) = 6.
  EXPECT_EQ(lerp(2, 4, 2), 6);
  EXPECT_EQ(stringFromReal(0.1L), "0.1");
  EXPECT_EQ(stringFromReal(1234567.0L), "1.23457e+06");
  // The pattern is given last character first, so "cba" describes a text that ends in "abc".
  EXPECT_TRUE(matchesBackward("cba", 3, "abc"));
  EXPECT_FALSE(matchesBackward("cxa", 3, "abc"));
  EXPECT_TRUE(matchesBackward("cb", 2, "bbbc"));  // the rest repeats the last one used
  EXPECT_FALSE(matchesBackward("cb", 2, "bxbc"));
  EXPECT_FALSE(matchesBackward("cb", 2, "cbbc"));  // first character above it
  EXPECT_FALSE(matchesBackward("a", 1, ""));
  EXPECT_FALSE(matchesBackward("a", 0, "a"));
}

}  // namespace
