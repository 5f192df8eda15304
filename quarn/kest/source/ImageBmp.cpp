// BMP reader: OS/2 and Windows headers, 1 to 32 bits, uncompressed, bit fields, RLE8
// and RLE4.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ImageReaders.h"
#include "Kest/InputStream.h"

namespace {

enum { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct Channel {
  unsigned int mask = 0;
  int shift = 0;              // the mask's lowest set bit
  int bits = 0;               // the mask's width
  unsigned char scaled[256];  // for masks of 8 bits or fewer: value to 0..255
};

struct BmpHeader {
  int64_t start = 0;
  int data_offset = 0;
  int header_size = 0;
  long long width = 0;
  long long height = 0;
  int bits = 0;
  int compression = kRgb;
  int colors_used = 0;
  Channel channels[4];  // red, green, blue, alpha
};

template <class T>
bool Read(InputStream& input, T* value) {
  return input.ReadData(1, value) == 1;
}

// Narrow channels are widened by repeating their bits, so 0 stays 0 and the largest
// value becomes 255.
void SetMask(Channel* c, unsigned int mask) {
  c->mask = mask;
  c->shift = c->bits = 0;
  if (mask == 0) return;
  while (((mask >> c->shift) & 1) == 0) c->shift++;
  for (unsigned int m = mask >> c->shift; m != 0; m >>= 1) c->bits++;
  if (c->bits > 8) return;
  for (unsigned int v = 0; v < (1u << c->bits); v++) {
    unsigned int out = 0;
    int filled = 0;
    for (; filled < 8; filled += c->bits) out = out << c->bits | v;
    c->scaled[v] = (unsigned char)(out >> (filled - 8));
  }
}

bool ReadHeader(InputStream& input, BmpHeader* h) {
  h->start = input.GetPosition();
  unsigned char magic[2];
  if (input.ReadData(2, magic) != 2 || magic[0] != 'B' || magic[1] != 'M') return false;
  if (!input.SkipBytes(8) || !Read(input, &h->data_offset) || !Read(input, &h->header_size))
    return false;
  short bits;
  if (h->header_size == 12) {
    unsigned short width, height;
    if (!Read(input, &width) || !Read(input, &height) || !input.SkipBytes(2) || !Read(input, &bits))
      return false;
    h->width = width;
    h->height = height;
  } else {
    int width, height, colors_used;
    if (h->header_size < 40) return false;
    if (!Read(input, &width) || !Read(input, &height) || !input.SkipBytes(2) ||
        !Read(input, &bits) || !Read(input, &h->compression) || !input.SkipBytes(12) ||
        !Read(input, &colors_used) || !input.SkipBytes(4))
      return false;
    h->width = width;
    h->height = height;
    h->colors_used = colors_used;
  }
  h->bits = bits;
  return true;
}

// Uncompressed pictures keep their fixed layouts wherever their pixels start; bit-field
// pictures list their masks after the 40-byte header, the alpha mask only in the
// larger headers.
bool ReadMasks(InputStream& input, BmpHeader* h) {
  unsigned int masks[4] = {0, 0, 0, 0};
  if (h->compression == kBitFields || h->compression == kAlphaBitFields) {
    if (h->bits != 16 && h->bits != 32) return false;
    int count = h->header_size >= 56 || h->compression == kAlphaBitFields ? 4 : 3;
    if (input.ReadData(count, masks) != count) return false;
  } else if (h->bits == 24 || h->bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h->bits == 32) masks[3] = 0xFF000000u;
  } else if (h->bits == 15 || h->bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
  }
  for (int i = 0; i < 4; i++) SetMask(&h->channels[i], masks[i]);
  return true;
}

bool ReadPalette(InputStream& input, const BmpHeader& h, unsigned char palette[768]) {
  if (!SeekTo(input, (long long)h.start + h.header_size + 14)) return false;
  int count = 1 << h.bits;
  if (h.colors_used > 0 && h.colors_used < count) count = h.colors_used;
  int entry_size = h.header_size == 12 ? 3 : 4;
  std::vector<unsigned char> entries((size_t)count * entry_size);
  if (input.ReadData(count * entry_size, entries.data()) != count * entry_size) return false;
  for (int i = 0; i < count; i++) {
    const unsigned char* e = &entries[(size_t)i * entry_size];
    palette[3 * i] = e[2], palette[3 * i + 1] = e[1], palette[3 * i + 2] = e[0];
  }
  return true;
}

// A channel scaled from its mask's range to 0..255; wide ones keep their top 8 bits.
unsigned char Scale(const Channel& c, unsigned int v) {
  if (c.bits == 0) return 0;
  unsigned int value = (v & c.mask) >> c.shift;
  return c.bits <= 8 ? c.scaled[value] : (unsigned char)(value >> (c.bits - 8));
}

// Palette rows; 8 bits, the common depth, one index a byte.
void PaletteRow(const unsigned char* in, int width, int bits, const unsigned char* palette,
                unsigned char* out) {
  if (bits == 8) {
    for (int x = 0; x < width; x++, out += 3) memcpy(out, palette + 3 * in[x], 3);
    return;
  }
  int per_byte = 8 / bits, index_mask = (1 << bits) - 1;
  for (int x = 0; x < width; x++, out += 3) {
    int shift = bits * (per_byte - 1 - x % per_byte);
    int index = (in[x / per_byte] >> shift) & index_mask;
    memcpy(out, palette + 3 * index, 3);
  }
}

// Whether the channels are the plain byte layout: blue, green, red (and alpha) bytes.
bool IsPlainLayout(const BmpHeader& h) {
  const unsigned int plain[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
  for (int i = 0; i < 3; i++)
    if (h.channels[i].mask != plain[i]) return false;
  return h.channels[3].mask == 0 || h.channels[3].mask == plain[3];
}

// Rows of 16 to 32 bits: the plain 24- and 32-bit layouts byte by byte, others
// through the masks.
void MaskedRow(const unsigned char* in, int width, int bits, const BmpHeader& h, int out_size,
               unsigned char* out) {
  bool opaque = h.channels[3].mask == 0;
  if (IsPlainLayout(h) && bits == 24) {
    for (int x = 0; x < width; x++, in += 3, out += out_size)
      out[0] = in[2], out[1] = in[1], out[2] = in[0];
    return;
  }
  if (IsPlainLayout(h) && bits == 32 && out_size == 4) {
    for (int x = 0; x < width; x++, in += 4, out += 4)
      out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = opaque ? 255 : in[3];
    return;
  }
  int in_size = bits / 8;
  for (int x = 0; x < width; x++, in += in_size, out += out_size) {
    unsigned int v = 0;
    memcpy(&v, in, in_size);
    out[0] = Scale(h.channels[0], v);
    out[1] = Scale(h.channels[1], v);
    out[2] = Scale(h.channels[2], v);
    if (out_size == 4) out[3] = opaque ? 255 : Scale(h.channels[3], v);
  }
}

bool ReadRows(InputStream& input, const BmpHeader& h, const unsigned char* palette, Image* image) {
  int width = (int)h.width;
  int bits = h.bits == 15 ? 16 : h.bits;
  size_t row_bytes = ((size_t)width * bits + 31) / 32 * 4;
  std::vector<unsigned char> row(row_bytes);
  int out_size = image->GetBpp() / 8;
  for (int y = (int)h.height - 1; y >= 0; y--) {
    if (input.ReadData((int)row_bytes, row.data()) != (int)row_bytes) return false;
    if (bits <= 8) {
      PaletteRow(row.data(), width, bits, palette, image->GetPixel(0, y));
    } else {
      MaskedRow(row.data(), width, bits, h, out_size, image->GetPixel(0, y));
    }
  }
  return true;
}

// Run-length data, read from memory.
class RleBytes {
 public:
  RleBytes(const void* data, int length)
      : p_(static_cast<const unsigned char*>(data)), end_(p_ + length) {}
  bool Get(unsigned char* byte) {
    if (p_ == end_) return false;
    *byte = *p_++;
    return true;
  }
  const unsigned char* Take(int n) {
    if (end_ - p_ < n) return nullptr;
    p_ += n;
    return p_ - n;
  }

 private:
  const unsigned char *p_, *end_;
};

// Run-length pictures: writes outside the picture are dropped, a delta that leaves it
// refuses the file. The column stops at the row's end, so runs that never end a row
// cannot count it out of range. Without an image the data is only walked.
class RleWriter {
 public:
  RleWriter(int width, int height, Image* image, const unsigned char* palette)
      : width_(width), image_(image), palette_(palette), x_(0), y_(height - 1) {}
  // False at the row's end: the rest of the run is dropped.
  bool Put(int index) {
    if (x_ >= width_) return false;
    if (image_ != nullptr && y_ >= 0) memcpy(image_->GetPixel(x_, y_), palette_ + 3 * index, 3);
    x_++;
    return true;
  }
  void EndLine() {
    x_ = 0;
    if (y_ >= 0) y_--;
  }
  bool Move(int dx, int dy) {
    x_ += dx, y_ -= dy;
    return x_ < width_ && y_ >= 0;
  }

 private:
  int width_;
  Image* image_;
  const unsigned char* palette_;
  int x_, y_;
};

// True at the end-of-picture escape; false when the data ends first or a delta leaves
// the picture.
bool DecodeRle(RleBytes in, bool is_rle4, RleWriter* out) {
  unsigned char count, value;
  for (;;) {
    if (!in.Get(&count) || !in.Get(&value)) return false;
    if (count > 0) {
      for (int i = 0; i < count; i++)
        if (!out->Put(is_rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value)) break;
      continue;
    }
    if (value == 0) {
      out->EndLine();
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      unsigned char dx, dy;
      if (!in.Get(&dx) || !in.Get(&dy) || !out->Move(dx, dy)) return false;
    } else {
      int bytes = is_rle4 ? (value + 1) / 2 : value;
      const unsigned char* data = in.Take(bytes + bytes % 2);  // padded to a word
      if (data == nullptr) return false;
      for (int i = 0; i < value; i++)
        if (!out->Put(is_rle4 ? (i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 15) : data[i]))
          break;
    }
  }
}

// Uncompressed rows: a file too short for them is refused before the picture is made.
Image* LoadRows(InputStream& input, const BmpHeader& h, const unsigned char* palette) {
  long long row_bytes = (h.width * (h.bits == 15 ? 16 : h.bits) + 31) / 32 * 4;
  if (!MayHaveBytes(input, row_bytes * h.height)) return nullptr;
  Image* image = new Image((int)h.width, (int)h.height, h.bits == 32 ? 32 : 24);
  if (ReadRows(input, h, palette, image)) return image;
  delete image;
  return nullptr;
}

// Run-length data is walked once to learn that it is whole before the picture is made.
Image* LoadRle(InputStream& input, const BmpHeader& h, const unsigned char* palette) {
  void* data = nullptr;
  int length = input.ReadAllData(&data);
  std::unique_ptr<void, void (*)(void*)> owner(data, free);
  bool is_rle4 = h.compression == kRle4;
  int width = (int)h.width, height = (int)h.height;
  RleWriter walk(width, height, nullptr, palette);
  if (data == nullptr || !DecodeRle(RleBytes(data, length), is_rle4, &walk)) return nullptr;
  Image* image = new Image(width, height, 24);
  RleWriter writer(width, height, image, palette);
  DecodeRle(RleBytes(data, length), is_rle4, &writer);
  return image;
}

}  // namespace

bool IsBmp(InputStream& input) {
  unsigned char magic[2];
  return input.PeekData(0, 2, magic) == 2 && magic[0] == 'B' && magic[1] == 'M';
}

Image* LoadBmp(InputStream& input) {
  BmpHeader h;
  if (!ReadHeader(input, &h)) return nullptr;
  int b = h.bits;
  if (b != 1 && b != 4 && b != 8 && b != 15 && b != 16 && b != 24 && b != 32) return nullptr;
  bool is_rle = h.compression == kRle8 || h.compression == kRle4;
  if (is_rle && b > 8) return nullptr;  // no palette to index
  if (!ReadMasks(input, &h)) return nullptr;

  unsigned char palette[768] = {};
  if (b <= 8 && !ReadPalette(input, h, palette)) return nullptr;
  if (!SeekTo(input, (long long)h.start + h.data_offset)) return nullptr;
  if (!IsImageSizeReadable(h.width, h.height, b == 32 ? 32 : 24)) return nullptr;
  Image* image = is_rle ? LoadRle(input, h, palette) : LoadRows(input, h, palette);
  if (image != nullptr) image->RepeatEdges();
  return image;
}
