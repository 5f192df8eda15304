// Image::Load on arbitrary bytes: every reader must refuse or decode, never touch
// memory outside a buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Kest/Image.h"
#include "Kest/InputStream.h"

// Inputs that take a reader's deliberate fatal exit (a TGA whose header is cut short)
// would end the fuzzer; the tests cover that path. A damaged PNG, fatal in the shipped
// program, gives null in the fuzz build, so PNG is fuzzed with the rest.
static bool EndsInFatalExit(const uint8_t* d, size_t size) {
  bool other = (size >= 2 && d[0] == 'B' && d[1] == 'M') ||
               (size >= 6 && (memcmp(d, "GIF87a", 6) == 0 || memcmp(d, "GIF89a", 6) == 0)) ||
               (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF);
  bool tga = size >= 3 && d[1] == 0 && (d[2] == 2 || d[2] == 10);
  return !other && tga && size < 18;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20) || EndsInFatalExit(data, size)) return 0;
  // The fuzzer's own buffer is exactly size bytes, so a read past it is caught.
  void* bytes = const_cast<uint8_t*>(data);
  Image* image = Image::Load(InputStream(new MemoryInputStreamController(bytes, (int)size, false)));
  if (image == nullptr) return 0;
  int bpp = image->GetBpp();
  if (image->GetWidth() < 1 || image->GetHeight() < 1 ||
      (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
    abort();
  // Touch the far corner of the padded buffer.
  volatile unsigned char last =
      image->GetPixel(image->GetInternalWidth() - 1, image->GetInternalHeight() - 1)[bpp / 8 - 1];
  (void)last;
  delete image;
  return 0;
}
