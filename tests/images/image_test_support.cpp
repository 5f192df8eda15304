/*
 * Gives image tests their input, a reference to compare with and a measure of memory. Pictures
 * come from a computed pattern, from raw bytes or from ImageMagick run as a separate process, and
 * ToRgba brings the 8, 16, 24 and 32-bit formats to one layout so that results can be compared
 * byte by byte. The memory measure relies on Linux's /proc.
 */
#include "image_test_support.h"

#include <cstdlib>
#include <cstring>

#include "Kest/InputStream.h"
#include "support/process.h"

bool RunMagick(const std::vector<std::string>& argv) {
  ProcessOptions options;
  options.environment = {"MAGICK_THREAD_LIMIT=1"};
  return RunProcess(argv, options) == 0;
}

Image* LoadFile(const std::string& path) { return Image::Load(InputStream(path)); }

Image* LoadBytes(const Bytes& bytes) {
  // A copy of its own, so that reads past the end land outside any other buffer.
  void* copy = malloc(bytes.size() ? bytes.size() : 1);
  // For empty input data() may be null, which memcpy must not be given even for a size of 0.
  if (!bytes.empty()) memcpy(copy, bytes.data(), bytes.size());
  return Image::Load(InputStream(new MemoryInputStreamController(copy, (int)bytes.size(), true)));
}

Bytes MakePattern(int width, int height, bool with_alpha, bool few_colors) {
  Bytes b;
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      if (few_colors) {
        // Red takes 3 values, green 2 and blue 2, so there are at most 12 colours before alpha.
        b.push_back((unsigned char)((x / 3 % 3) * 127));
        b.push_back((unsigned char)((y / 2 % 2) * 255));
        b.push_back((unsigned char)(((x + y) % 2) * 200));
      } else {
        b.push_back((unsigned char)(x * 7 + y));
        b.push_back((unsigned char)(y * 11 + x * 3));
        b.push_back((unsigned char)(x * y));
      }
      // Alpha is 0 where x + 2y divides by 7, and elsewhere runs from 55 to 255 in steps of 40.
      b.push_back(with_alpha ? (unsigned char)((x + 2 * y) % 7 == 0 ? 0 : 40 * ((x + y) % 6) + 55)
                             : 255);
    }
  }
  return b;
}

Bytes DecodeWithMagick(const std::string& path, const std::string& format) {
  std::string out = path + ".reference.rgba";
  // ImageMagick keeps a TGA's rows in file order and only notes the origin;
  // -auto-orient applies it.
  if (!RunMagick({"convert", format + path, "-auto-orient", "-depth", "8", "rgba:" + out}))
    return Bytes();
  return ReadBytes(out);
}

Bytes ToRgba(const Image& image) {
  Bytes b;
  // GetWidth and GetHeight leave out the padding, so the result is packed, with 4 bytes a pixel.
  for (int y = 0; y < image.GetHeight(); y++) {
    for (int x = 0; x < image.GetWidth(); x++) {
      const unsigned char* p = image.GetPixel(x, y);
      switch (image.GetBpp()) {
        case 8:
          b.insert(b.end(), {255, 255, 255, p[0]});
          break;
        case 16:
          b.insert(b.end(), {p[0], p[0], p[0], p[1]});
          break;
        case 24:
          b.insert(b.end(), {p[0], p[1], p[2], 255});
          break;
        default:
          b.insert(b.end(), p, p + 4);
          break;
      }
    }
  }
  return b;
}

void Put16(Bytes* b, int v) {
  // Low byte first: 0x1234 is written as 34 12. Put32 keeps that order by sending its low half
  // first.
  b->push_back((unsigned char)v);
  b->push_back((unsigned char)(v >> 8));
}

void Put32(Bytes* b, long long v) {
  Put16(b, (int)(v & 0xFFFF));
  Put16(b, (int)((v >> 16) & 0xFFFF));
}

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
static long long StatusBytes(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long long kb = -1;
  while (fgets(line, sizeof line, f) != nullptr)
    if (strncmp(line, field, strlen(field)) == 0) kb = atoll(line + strlen(field));
  fclose(f);
  return kb * 1024;
}

long long PeakMemoryGrowth(const std::function<void()>& work) {
  FILE* f = fopen("/proc/self/clear_refs", "w");  // "5" sets the peak to what is held now
  if (f == nullptr) return -1;
  bool reset = fputs("5", f) >= 0;
  // The write is buffered and may reach the kernel only in fclose, so its result counts as well.
  if (fclose(f) != 0 || !reset) return -1;
  // Read after the reset and before the work. Memory that the work frees again still counts, since
  // the peak is compared.
  long long before = StatusBytes("VmRSS:");
  work();
  return StatusBytes("VmHWM:") - before;
}
