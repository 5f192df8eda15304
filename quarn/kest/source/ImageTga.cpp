// TGA reader: true-colour pictures, uncompressed (type 2) or run-length coded (type 10).
#include <cstring>
#include <memory>

#include "ImageReaders.h"
#include "Kest/InputStream.h"

namespace {

enum { kRunLength = 10 };
enum { kRightToLeft = 0x10, kTopDown = 0x20 };

struct TgaHeader {
  int type;
  int width;
  int height;
  int depth;
  int descriptor;
};

// A stream that ends inside the header is fatal (the typed reads).
TgaHeader ReadHeader(InputStream& input) {
  TgaHeader h;
  int id_length = (unsigned char)input.ReadChar();
  input.SkipBytes(1);  // colour-map type
  h.type = (unsigned char)input.ReadChar();
  input.SkipBytes(9);  // colour-map specification, origin
  h.width = input.ReadShort();
  h.height = input.ReadShort();
  h.depth = (unsigned char)input.ReadChar();
  h.descriptor = (unsigned char)input.ReadChar();
  input.SkipBytes(id_length);
  return h;
}

bool ReadRunLength(InputStream& input, int pixel_size, size_t count, unsigned char* out) {
  unsigned char pixel[4];
  for (size_t done = 0; done < count;) {
    unsigned char header;
    if (input.ReadData(1, &header) != 1) return false;
    size_t n = (header & 0x7F) + 1;
    if (n > count - done) n = count - done;  // a packet past the last pixel is cut off
    if (header & 0x80) {
      if (input.ReadData(pixel_size, pixel) != pixel_size) return false;
      for (size_t i = 0; i < n; i++) memcpy(out + (done + i) * pixel_size, pixel, pixel_size);
    } else {
      int bytes = (int)n * pixel_size;
      if (input.ReadData(bytes, out + done * pixel_size) != bytes) return false;
    }
    done += n;
  }
  return true;
}

// Rows go where the descriptor's origin puts them; colour pixels turn from
// blue-green-red to red-green-blue.
void PlaceRows(const TgaHeader& h, const unsigned char* packed, Image* image) {
  int pixel_size = h.depth / 8;
  size_t row_bytes = (size_t)h.width * pixel_size;
  bool swap = pixel_size >= 3;
  for (int row = 0; row < h.height; row++) {
    int y = (h.descriptor & kTopDown) ? row : h.height - 1 - row;
    const unsigned char* in = packed + row * row_bytes;
    unsigned char* out = image->GetPixel(0, y);
    for (int x = 0; x < h.width; x++, in += pixel_size) {
      int out_x = (h.descriptor & kRightToLeft) ? h.width - 1 - x : x;
      unsigned char* p = out + out_x * pixel_size;
      memcpy(p, in, pixel_size);
      if (swap) p[0] = in[2], p[2] = in[0];
    }
  }
}

// Whether the rest of the file can hold count pixels: stored whole, or in run-length
// packets of at most 128 pixels that take at least a header byte and one pixel each.
bool MayHold(InputStream& input, const TgaHeader& h, long long count) {
  int pixel_size = h.depth / 8;
  if (h.type != kRunLength) return MayHaveBytes(input, count * pixel_size);
  return MayHaveBytes(input, (count + 127) / 128 * (1 + pixel_size));
}

}  // namespace

bool IsTga(InputStream& input) {
  unsigned char bytes[3];
  return input.PeekData(0, 3, bytes) == 3 && bytes[1] == 0 && (bytes[2] == 2 || bytes[2] == 10);
}

// The pixels are decoded before the padded image is made: a file that ends early never
// has it made.
Image* LoadTga(InputStream& input) {
  TgaHeader h = ReadHeader(input);
  if (h.depth != 8 && h.depth != 16 && h.depth != 24 && h.depth != 32) return nullptr;
  if (!IsImageSizeReadable(h.width, h.height, h.depth)) return nullptr;
  int pixel_size = h.depth / 8;
  size_t count = (size_t)h.width * h.height;
  if (!MayHold(input, h, (long long)count)) return nullptr;

  std::unique_ptr<unsigned char[]> packed(new unsigned char[count * pixel_size]);  // all written
  bool ok;
  if (h.type == kRunLength) {
    ok = ReadRunLength(input, pixel_size, count, packed.get());
  } else {
    int bytes = (int)(count * pixel_size);
    ok = input.ReadData(bytes, packed.get()) == bytes;
  }
  if (!ok) return nullptr;
  Image* image = new Image(h.width, h.height, h.depth);
  PlaceRows(h, packed.get(), image);
  image->RepeatEdges();
  return image;
}
