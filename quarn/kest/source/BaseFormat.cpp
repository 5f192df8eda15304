// Formatting into a fixed buffer, for the fatal paths: everything is done on the stack,
// so it runs in a signal handler and on a heap that is broken.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Kest/Base.h"

namespace {

// The caller's buffer: every character counts, those that fit are stored.
struct Output {
  // The buffer belongs to the caller, and nothing is written to it but characters that fit and the
  // final terminator.
  char* out;
  size_t size;
  // Characters produced so far, stored or not, so it can grow past size.
  size_t length;
  void Put(char c) {
    // The + 1 keeps the last byte free for the terminator: with size 8, indexes 0 to 6 take
    // characters. With size 0 the test fails at once, so out is not touched.
    if (length + 1 < size) out[length] = c;
    length++;
  }
  void Put(const char* text, size_t count) {
    for (size_t i = 0; i < count; i++) Put(text[i]);
  }
  void Repeat(char c, int count) {
    // A zero or negative count puts nothing, so PutField can pass a pad below zero when the text
    // is wider than the field.
    for (; count > 0; count--) Put(c);
  }
};

struct Conversion {
  // Flags as read from the format. They may contradict each other; the Put functions settle which
  // one counts.
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // none given
};

// prefix (sign, 0x), then zeros, then body, padded to the width as printf pads: zeros
// after the prefix when the zero flag counts, else blanks before it.
void PutField(Output* output, const Conversion& c, const char* prefix, int zeros, const char* body,
              size_t body_length, bool zero_flag_counts) {
  size_t prefix_length = strlen(prefix);
  // Blanks or zeros still needed to fill the width. Width 8 with prefix "-", two zeros and body
  // "42" gives 8 - (1 + 2 + 2) = 3.
  int pad = c.width - int(prefix_length + size_t(zeros) + body_length);
  if (!c.left && !(c.zero && zero_flag_counts)) output->Repeat(' ', pad);
  output->Put(prefix, prefix_length);
  // These zeros go after the sign: -42 with width 5 and the zero flag becomes "-0042". The left
  // flag overrides the zero flag, and then blanks follow the body instead.
  if (!c.left && c.zero && zero_flag_counts) output->Repeat('0', pad);
  output->Repeat('0', zeros);
  output->Put(body, body_length);
  if (c.left) output->Repeat(' ', pad);
}

// The digits of value in base, most significant first; their count.
int Digits(uint64_t value, unsigned base, bool upper, char* digits) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // The longest case is a 64-bit value in octal, 22 digits. Callers need the same room in digits,
  // and no terminator is added there.
  char reversed[24];
  int count = 0;
  // The body runs once even for 0, which therefore gives the single digit "0".
  do {
    reversed[count++] = set[value % base];
    value /= base;
  } while (value != 0);
  for (int i = 0; i < count; i++) digits[i] = reversed[count - 1 - i];
  return count;
}

// Takes sign and magnitude apart, so one path serves signed and unsigned kinds. The precision is a
// minimum number of digits: 42 with precision 5 gets 3 zeros and prints "00042".
void PutInteger(Output* output, const Conversion& c, char kind, uint64_t magnitude, bool negative) {
  unsigned base = kind == 'o' ? 8 : kind == 'x' || kind == 'X' ? 16 : 10;
  char digits[24];
  int count = Digits(magnitude, base, kind == 'X', digits);
  // As in printf, a zero with an explicit precision of 0 has no digits at all; the sign and the
  // padding may still appear.
  if (magnitude == 0 && c.precision == 0) count = 0;
  int zeros = c.precision > count ? c.precision - count : 0;
  const char* prefix = "";
  if (kind == 'd' || kind == 'i') prefix = negative ? "-" : c.plus ? "+" : c.space ? " " : "";
  if (c.alternate && magnitude != 0 && (kind == 'x' || kind == 'X'))
    prefix = kind == 'x' ? "0x" : "0X";
  // The alternate octal form must begin with a 0, so one is added only if none is there yet: 8
  // gives "010", plain 0 stays "0", and 0 with precision 0, which lost its digit above, gets it
  // back.
  if (c.alternate && kind == 'o' && zeros == 0 && (count == 0 || digits[0] != '0')) zeros = 1;
  // An explicit precision turns the zero flag off, and the field is then filled with blanks.
  PutField(output, c, prefix, zeros, digits, size_t(count), c.precision < 0);
}

// value * 10^exponent, in steps that stay inside the range of doubles.
double ScaleByTen(double value, int exponent) {
  // A single power could overflow by itself. Scaling a value near 1e-320 by 10^336 goes as 1e300
  // and then 10^36, and the product stays finite.
  for (; exponent > 300; exponent -= 300) value *= 1e300;
  for (; exponent < -300; exponent += 300) value /= 1e300;
  // Negative exponents divide by a positive power, because powers such as 10 are exact in a double
  // while 0.1 is not.
  return exponent >= 0 ? value * pow(10.0, exponent) : value / pow(10.0, -exponent);
}

// The whole number nearest to value (>= 0), ties to the even one.
uint64_t RoundToInteger(double value) {
  // The value must be below 2^64, or the conversion to an integer is undefined. 2.5 leaves a rest
  // of 0.5 on an even 2 and stays 2; 3.5 goes up to 4.
  double whole = floor(value);
  double rest = value - whole;
  uint64_t result = uint64_t(whole);
  if (rest > 0.5 || (rest == 0.5 && result % 2 == 1)) result++;
  return result;
}

constexpr int kMaxDigits = 17;  // what a double holds, and what fits 64 bits scaled

// Exact in integers up to exponent 19; 10^20 no longer fits 64 bits.
uint64_t PowerOfTen(int exponent) {
  uint64_t power = 1;
  for (int i = 0; i < exponent; i++) power *= 10;
  return power;
}

// The first count significant digits of value (> 0, finite), rounded, and the decimal
// exponent of the first one.
void SignificantDigits(double value, int count, char* digits, int* exponent) {
  // A first guess: log10 can land just beside a whole number near a power of ten, and rounding can
  // add a digit. The loop below corrects both.
  int e = int(floor(log10(value)));
  uint64_t scaled = 0;
  for (int tries = 0; tries < 3; tries++) {
    // Scales so that exactly count digits stand before the point. For 9.996 and count 3, e is 0
    // and 999.6 rounds to 1000, one digit too many; e becomes 1, and 99.96 rounds to 100, which is
    // accepted as 1.00e1.
    scaled = RoundToInteger(ScaleByTen(value, count - 1 - e));
    if (scaled >= PowerOfTen(count)) {
      e++;
    } else if (scaled < PowerOfTen(count - 1)) {
      e--;
    } else {
      break;
    }
  }
  char text[24];
  int length = Digits(scaled, 10, false, text);
  // The caller gets exactly count characters, whatever length the last try had.
  for (int i = 0; i < count; i++) digits[i] = i < length ? text[i] : '0';
  *exponent = e;
}

// A float's text without its sign, into body: returns its length. fixed: %f; else %e.
// precision digits after the point; the point also when alternate.
size_t FixedText(double value, int precision, bool alternate, char* body, size_t body_size) {
  size_t length = 0;
  auto put = [&](char c) {
    // Unlike Output, this drops what does not fit without counting it, so the returned length is
    // the number of characters stored in body.
    if (length < body_size) body[length++] = c;
  };
  // Digits past the 17th are not computed but filled with zeros at the end.
  int exact = precision < kMaxDigits ? precision : kMaxDigits;
  char digits[24];
  // 1e19 is below 2^64, about 1.8e19, so the whole part fits and can be printed exactly.
  if (value < 1e19) {
    uint64_t whole = uint64_t(value);
    double scaled = (value - double(whole)) * double(PowerOfTen(exact));
    uint64_t fraction = uint64_t(floor(scaled));
    double rest = scaled - double(fraction);
    // Ties go to the even neighbour of the last printed digit, which with no fraction digits is
    // that of the whole part: 2.5 gives "2" and 3.5 gives "4".
    bool odd = exact > 0 ? fraction % 2 == 1 : whole % 2 == 1;
    if (rest > 0.5 || (rest == 0.5 && odd)) fraction++;
    // Rounding can carry into the whole part: 1.999 with 2 digits makes the fraction 99 and then
    // 100, which leaves 0 and raises whole to 2, for "2.00".
    if (fraction >= PowerOfTen(exact)) {
      fraction -= PowerOfTen(exact);
      whole++;
    }
    int count = Digits(whole, 10, false, digits);
    for (int i = 0; i < count; i++) put(digits[i]);
    if (precision > 0 || alternate) put('.');
    if (exact > 0) {
      count = Digits(fraction, 10, false, digits);
      // Digits drops leading zeros, and they matter after the point: 1.05 with 2 digits has
      // fraction 5 and needs "05".
      for (int i = count; i < exact; i++) put('0');
      for (int i = 0; i < count; i++) put(digits[i]);
    }
  } else {  // beyond 64 bits: the significant digits, then zeros
    int exponent = 0;
    SignificantDigits(value, kMaxDigits, digits, &exponent);
    for (int i = 0; i <= exponent; i++) put(i < kMaxDigits ? digits[i] : '0');
    if (precision > 0 || alternate) put('.');
    // No fraction digit was written on this path, so the loop below supplies the whole precision
    // as zeros.
    exact = 0;
  }
  for (int i = exact; i < precision; i++) put('0');
  return length;
}

size_t ExponentText(double value, int precision, bool alternate, bool upper, char* body,
                    size_t body_size) {
  size_t length = 0;
  auto put = [&](char c) {
    if (length < body_size) body[length++] = c;
  };
  // One digit stands before the point, hence precision + 1 significant digits, capped at
  // kMaxDigits.
  int count = precision + 1 < kMaxDigits ? precision + 1 : kMaxDigits;
  char digits[24];
  int exponent = 0;
  // Zero has no logarithm, so it must not reach SignificantDigits; its exponent stays 0.
  if (value == 0) {
    for (int i = 0; i < count; i++) digits[i] = '0';
  } else {
    SignificantDigits(value, count, digits, &exponent);
  }
  put(digits[0]);
  if (precision > 0 || alternate) put('.');
  for (int i = 1; i <= precision; i++) put(i < count ? digits[i] : '0');
  put(upper ? 'E' : 'e');
  put(exponent < 0 ? '-' : '+');
  char exponent_digits[24];
  int exponent_count =
      Digits(uint64_t(exponent < 0 ? -exponent : exponent), 10, false, exponent_digits);
  // The exponent has at least two digits, as in "e+05"; three-digit ones are printed in full.
  if (exponent_count < 2) put('0');
  for (int i = 0; i < exponent_count; i++) put(exponent_digits[i]);
  return length;
}

// %g: %e or %f by the exponent, trailing zeros of the fraction dropped unless alternate.
size_t GeneralText(double value, int precision, bool alternate, bool upper, char* body,
                   size_t body_size) {
  int significant = precision < 0 ? 6 : precision == 0 ? 1 : precision;
  int exponent = 0;
  if (value != 0) {
    char digits[24];
    // The form is chosen by the exponent after rounding. 999999.5 with 6 digits rounds to 1000000,
    // so the exponent is 6, not 5, and the result is "1e+06".
    SignificantDigits(value, significant < kMaxDigits ? significant : kMaxDigits, digits,
                      &exponent);
  }
  bool fixed = significant > exponent && exponent >= -4;
  // Both calls ask for the same number of significant digits. 123.456 with 6 has exponent 2 and
  // gets 3 digits after the point; 0.0001 has exponent -4 and gets 9.
  size_t length = fixed ? FixedText(value, significant - 1 - exponent, alternate, body, body_size)
                        : ExponentText(value, significant - 1, alternate, upper, body, body_size);
  if (alternate) return length;
  size_t mantissa_end = length;
  if (!fixed)
    while (body[mantissa_end - 1] != 'e' && body[mantissa_end - 1] != 'E') mantissa_end--;
  size_t end = fixed ? length : mantissa_end - 1;
  // Without a point the trailing zeros belong to the number itself: 100 must not become 1.
  if (memchr(body, '.', end) == nullptr) return length;
  size_t kept = end;
  while (body[kept - 1] == '0') kept--;
  if (body[kept - 1] == '.') kept--;
  // Slides the exponent down over the dropped zeros, "1.50000e+10" to "1.5e+10". The ranges may
  // overlap, hence memmove; in fixed form nothing is left to move.
  memmove(body + kept, body + end, length - end);
  return kept + (length - end);
}

void PutFloat(Output* output, const Conversion& c, char kind, double value) {
  bool upper = kind == 'F' || kind == 'E' || kind == 'G' || kind == 'A';
  // signbit also sees the sign of -0.0, which a comparison with 0 would miss.
  const char* sign = std::signbit(value) ? "-" : c.plus ? "+" : c.space ? " " : "";
  value = fabs(value);
  if (!std::isfinite(value)) {
    const char* text = std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    // Infinities and NaNs are padded with blanks even under the zero flag.
    PutField(output, c, sign, 0, text, 3, false);
    return;
  }
  char body[400];
  int precision = c.precision;
  size_t length;
  if (kind == 'f' || kind == 'F') {
    length = FixedText(value, precision < 0 ? 6 : precision, c.alternate, body, sizeof(body));
  } else if (kind == 'g' || kind == 'G') {
    length = GeneralText(value, precision, c.alternate, upper, body, sizeof(body));
  } else {
    length =
        ExponentText(value, precision < 0 ? 6 : precision, c.alternate, upper, body, sizeof(body));
  }
  PutField(output, c, sign, 0, body, length, true);
}

void PutText(Output* output, const Conversion& c, const char* text) {
  // A null string prints as the whole word or, when the precision is too short for it, as nothing.
  if (text == nullptr) text = c.precision < 0 || c.precision >= 6 ? "(null)" : "";
  size_t length = 0;
  while (text[length] != 0 && (c.precision < 0 || length < size_t(c.precision))) length++;
  PutField(output, c, "", 0, text, length, false);
}

}  // namespace

size_t FormatToV(char* out, size_t size, const char* fmt, va_list args) {
  Output output = {out, size, 0};
  for (const char* at = fmt; *at != 0; at++) {
    if (*at != '%') {
      output.Put(*at);
      continue;
    }
    Conversion c;
    // Looks one character ahead, so at rests on the last flag, or on the % if there is none, and
    // the step after the loop reaches the width.
    for (;; at++) {
      char flag = at[1];
      if (flag == '-') {
        c.left = true;
      } else if (flag == '+') {
        c.plus = true;
      } else if (flag == ' ') {
        c.space = true;
      } else if (flag == '#') {
        c.alternate = true;
      } else if (flag == '0') {
        c.zero = true;
      } else {
        break;
      }
    }
    at++;
    if (*at == '*') {
      c.width = va_arg(args, int);
      // A negative width argument means left-aligned in its absolute value.
      if (c.width < 0) {
        c.left = true;
        c.width = -c.width;
      }
      at++;
    }
    for (; *at >= '0' && *at <= '9'; at++) c.width = c.width * 10 + (*at - '0');
    if (*at == '.') {
      at++;
      // A point with no number after it means precision 0, which differs from no precision.
      c.precision = 0;
      if (*at == '*') {
        c.precision = va_arg(args, int);
        if (c.precision < 0) c.precision = -1;
        at++;
      }
      for (; *at >= '0' && *at <= '9'; at++) c.precision = c.precision * 10 + (*at - '0');
    }
    // The argument's size: char, short, int, long, long long; intmax_t, size_t and
    // ptrdiff_t are long here. L marks a long double.
    int size_class = 2;
    bool long_double = false;
    for (;; at++) {
      if (*at == 'h') {
        size_class--;
      } else if (*at == 'l' || *at == 'q') {
        size_class += *at == 'q' ? 2 : 1;
      } else if (*at == 'j' || *at == 'z' || *at == 't') {
        size_class = 3;
      } else if (*at == 'L') {
        long_double = true;
      } else {
        break;
      }
    }
    char kind = *at;
    // The format ended inside a conversion. Leaving the loop here keeps its at++ from stepping
    // past the terminator.
    if (kind == 0) break;
    switch (kind) {
      case 'd':
      case 'i': {
        // The type read must match what the caller passed. char and short arrive promoted to int,
        // so they are read as int and narrowed below.
        long long value = size_class >= 4   ? va_arg(args, long long)
                          : size_class == 3 ? va_arg(args, long)
                                            : va_arg(args, int);
        if (size_class == 1) value = short(value);
        if (size_class <= 0) value = static_cast<signed char>(value);
        // Negating in unsigned arithmetic also works for the most negative value, whose magnitude
        // does not fit a signed type.
        uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        PutInteger(&output, c, kind, magnitude, value < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        unsigned long long value = size_class >= 4   ? va_arg(args, unsigned long long)
                                   : size_class == 3 ? va_arg(args, unsigned long)
                                                     : va_arg(args, unsigned);
        if (size_class == 1) value = static_cast<unsigned short>(value);
        if (size_class <= 0) value = static_cast<unsigned char>(value);
        PutInteger(&output, c, kind, value, false);
        break;
      }
      case 'c': {
        char ch = char(va_arg(args, int));
        PutField(&output, c, "", 0, &ch, 1, false);
        break;
      }
      case 's':
        PutText(&output, c, va_arg(args, const char*));
        break;
      case 'p': {
        void* pointer = va_arg(args, void*);
        if (pointer == nullptr) {
          // A precision would otherwise cut "(nil)" short.
          c.precision = -1;
          PutText(&output, c, "(nil)");
        } else {
          c.alternate = true;
          PutInteger(&output, c, 'x', uint64_t(uintptr_t(pointer)), false);
        }
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        PutFloat(&output, c,
                 kind == 'a'   ? 'e'
                 : kind == 'A' ? 'E'
                               : kind,
                 long_double ? double(va_arg(args, long double)) : va_arg(args, double));
        break;
      // Nothing is stored through the pointer, but it is still taken so that later conversions
      // read their own arguments.
      case 'n':
        (void)va_arg(args, void*);
        break;
      default:  // %% and what is no conversion: the character itself
        output.Put(kind);
    }
  }
  // With size 8, a length of 3 puts the terminator at 3 and a length of 20 puts it at 7.
  if (size > 0) out[output.length < size ? output.length : size - 1] = 0;
  // The full length without the terminator; a result of size or more tells the caller the text was
  // cut.
  return output.length;
}

size_t FormatTo(char* out, size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  size_t length = FormatToV(out, size, fmt, args);
  va_end(args);
  return length;
}
