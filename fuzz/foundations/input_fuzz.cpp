// Any bytes as text for the conversions, and as a stream for the raw and string
// reads: no read past a buffer, and the conversions agree with a plain reference.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Kest/InputStream.h"
#include "Kest/Utils.h"

static void Check(bool ok) {
  if (!ok) abort();
}

// Canonical decimal: what printf gives for some int.
static bool IsCanonicalInt(const std::string& s, int* value) {
  if (s.empty()) return false;
  errno = 0;
  char* end;
  long long v = strtoll(s.c_str(), &end, 10);
  if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
  if (std::to_string(v) != s) return false;
  *value = (int)v;
  return true;
}

static void Conversions(const std::string& s) {
  const std::string c_text = s.c_str();  // the integer forms read up to a NUL
  int value = 0, reference = 0;
  Check(ToInt(s, &value, 10, false) == IsCanonicalInt(c_text, &reference));
  Check(value == reference);
  for (int base : {2, 16, 36}) ToInt(s, &value, base, true);
  short small;
  if (ToShort(s, &small, 10, false)) Check(std::to_string(small) == c_text);
  char c;
  ToChar(s, &c, true);
  double d;
  if (ToDouble(s, &d)) Check(d == strtod(s.c_str(), nullptr));
  void* p;
  bool hex = s.size() <= 16 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  Check(ToPointer(s, &p) == hex);
}

// The bytes drive a sequence of reads over a stream of the same bytes.
static void Reads(const uint8_t* data, size_t size) {
  void* block = malloc(size ? size : 1);
  memcpy(block, data, size);
  InputStream in(new MemoryInputStreamController(block, (int)size, true));
  char buffer[64];
  std::string text;
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    int arg = (int8_t)data[i + 1];
    switch (data[i] % 6) {
      case 0:
        Check(in.ReadData(arg & 63, buffer) <= 64);
        break;
      case 1:
        Check(in.PeekData(arg, (arg & 15) + 1, reinterpret_cast<int*>(buffer)) <= 16);
        break;
      case 2:
        in.SkipBytes(arg);
        break;
      case 3:
        in.TryReadString(&text);
        break;
      case 4:
        in.TryPeekString(arg, &text);
        break;
      case 5: {
        void* rest = nullptr;
        int n = in.ReadAllData(&rest);
        Check(n >= 0 && n <= (int)size);
        free(rest);
        break;
      }
    }
    Check(in.GetPosition() >= 0 && in.GetPosition() <= (int)size);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Conversions(std::string(reinterpret_cast<const char*>(data), size));
  Reads(data, size);
  return 0;
}
