// TGA reader: true-colour pictures, uncompressed (type 2) or run-length coded (type 10).
#include <algorithm>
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

// Turns one row in place into the picture's order: colour pixels from blue-green-red
// to red-green-blue, and a right-to-left row reversed. The common depths and the usual
// left-to-right order each get a loop of their own.
void FixRow(unsigned char* row, int width, int pixel_size, bool right_to_left) {
  if (right_to_left) {
    for (int a = 0, b = width - 1; a < b; a++, b--) {
      unsigned char t[4];
      memcpy(t, row + a * pixel_size, pixel_size);
      memcpy(row + a * pixel_size, row + b * pixel_size, pixel_size);
      memcpy(row + b * pixel_size, t, pixel_size);
    }
  }
  if (pixel_size == 3) {
    for (unsigned char* p = row; p < row + 3 * width; p += 3) std::swap(p[0], p[2]);
  } else if (pixel_size == 4) {
    for (unsigned char* p = row; p < row + 4 * width; p += 4) std::swap(p[0], p[2]);
  }
}

// The image row of the file's row: bottom-up unless the descriptor says top-down.
unsigned char* RowOf(const TgaHeader& h, Image* image, int row) {
  return image->GetPixel(0, (h.descriptor & kTopDown) ? row : h.height - 1 - row);
}

// Uncompressed rows go straight to their place in the picture.
bool ReadRows(InputStream& input, const TgaHeader& h, Image* image) {
  int pixel_size = h.depth / 8, row_bytes = h.width * pixel_size;
  for (int row = 0; row < h.height; row++) {
    unsigned char* out = RowOf(h, image, row);
    if (input.ReadData(row_bytes, out) != row_bytes) return false;
    FixRow(out, h.width, pixel_size, (h.descriptor & kRightToLeft) != 0);
  }
  return true;
}

void PlaceRows(const TgaHeader& h, const unsigned char* packed, Image* image) {
  int pixel_size = h.depth / 8;
  size_t row_bytes = (size_t)h.width * pixel_size;
  for (int row = 0; row < h.height; row++) {
    unsigned char* out = RowOf(h, image, row);
    memcpy(out, packed + row * row_bytes, row_bytes);
    FixRow(out, h.width, pixel_size, (h.descriptor & kRightToLeft) != 0);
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

// A file too short for its pixels is refused before the padded image is made where
// its length is known; run-length pixels are decoded whole before it is made.
Image* LoadTga(InputStream& input) {
  TgaHeader h = ReadHeader(input);
  if (h.depth != 8 && h.depth != 16 && h.depth != 24 && h.depth != 32) return nullptr;
  if (!IsImageSizeReadable(h.width, h.height, h.depth)) return nullptr;
  int pixel_size = h.depth / 8;
  size_t count = (size_t)h.width * h.height;
  if (!MayHold(input, h, (long long)count)) return nullptr;

  std::unique_ptr<Image> image;
  if (h.type == kRunLength) {
    std::unique_ptr<unsigned char[]> packed(new unsigned char[count * pixel_size]);  // all written
    if (!ReadRunLength(input, pixel_size, count, packed.get())) return nullptr;
    image.reset(new Image(h.width, h.height, h.depth));
    PlaceRows(h, packed.get(), image.get());
  } else {
    image.reset(new Image(h.width, h.height, h.depth));
    if (!ReadRows(input, h, image.get())) return nullptr;
  }
  image->RepeatEdges();
  return image.release();
}
