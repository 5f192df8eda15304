// GIF reader: the first picture of the file, LZW, interlace and transparency.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ImageReaders.h"
#include "Kest/InputStream.h"

namespace {

// The decoder's stack: a code's string longer than this is damage.
constexpr int kStackSize = 8192;
// Every code takes at least one bit of the data and gives at most a stack of indices.
constexpr long long kMaxIndicesPerByte = 8LL * kStackSize;

bool ReadByte(InputStream& input, int* value) {
  unsigned char byte;
  if (input.ReadData(1, &byte) != 1) return false;
  *value = byte;
  return true;
}

// The LZW code stream, over the picture's data sub-blocks. The two newest bytes of a
// block stay at the front of the buffer, so a code may straddle two blocks.
class CodeReader {
 public:
  explicit CodeReader(InputStream& input) : input_(input) {}

  // The next code of code_size bits, least significant bit first; -1 at the end of the
  // data or of the stream.
  int Read(int code_size) {
    while (bit_position_ + code_size > last_bit_) {
      if (last_bit_ > 15) buffer_[0] = buffer_[last_bit_ / 8 - 2];
      if (last_bit_ > 7) buffer_[1] = buffer_[last_bit_ / 8 - 1];
      unsigned char size;
      if (input_.ReadData(1, &size) != 1 || size == 0) return -1;
      if (input_.ReadData(size, buffer_ + 2) != size) return -1;
      bit_position_ += 16 - last_bit_;
      last_bit_ = size * 8 + 16;
    }
    const unsigned char* p = buffer_ + bit_position_ / 8;
    unsigned int bits = p[0] | p[1] << 8 | p[2] << 16;
    int code = (int)((bits >> (bit_position_ % 8)) & ((1u << code_size) - 1));
    bit_position_ += code_size;
    return code;
  }

 private:
  InputStream& input_;
  unsigned char buffer_[280] = {};
  int bit_position_ = 16;
  int last_bit_ = 16;
};

// Turns the code stream into palette indices.
class LzwDecoder {
 public:
  LzwDecoder(InputStream& input, int min_code_size)
      : codes_(input), min_code_size_(min_code_size) {}

  // The next index, or -1 when the data ends, is damaged or loops.
  int Next() {
    if (stack_size_ > 0) return Pop();
    if (!started_) {
      started_ = true;
      return Clear() ? Pop() : -1;
    }
    int code = codes_.Read(code_size_);
    if (code < 0 || code == clear_code_ + 1) return -1;
    if (code == clear_code_) return Clear() ? Pop() : -1;
    int in = code;
    if (code >= next_code_) {
      Push(first_code_);
      code = old_code_;
    }
    while (code >= clear_code_ && Push(suffix_[code])) code = prefix_[code];
    if (overflow_) return -1;
    first_code_ = suffix_[code];
    if (!Push(first_code_)) return -1;
    if (next_code_ <= 4095) {
      prefix_[next_code_] = old_code_;
      suffix_[next_code_] = first_code_;
      next_code_++;
      if (next_code_ >= (1 << code_size_) && code_size_ <= 11) code_size_++;
    }
    old_code_ = in;
    return Pop();
  }

 private:
  // The first clear sets the whole table; later ones reset only the entries made since,
  // so a stream of clear codes costs no more than its length.
  bool Clear() {
    bool is_first = next_code_ == 0;
    int from = is_first ? 0 : clear_code_, to = is_first ? 4096 : next_code_;
    code_size_ = min_code_size_ + 1;
    clear_code_ = 1 << min_code_size_;
    next_code_ = clear_code_ + 2;
    stack_size_ = 0;
    for (int k = from; k < to; k++) {
      prefix_[k] = 0;
      suffix_[k] = k < clear_code_ ? k : 0;
    }
    int code;
    do {
      code = codes_.Read(code_size_);
    } while (code == clear_code_);
    if (code < 0 || code >= clear_code_) return false;  // needs a literal after a clear
    first_code_ = old_code_ = code;
    stack_[stack_size_++] = code;
    return true;
  }
  bool Push(int value) {
    if (stack_size_ == kStackSize) return !(overflow_ = true);
    stack_[stack_size_++] = value;
    return true;
  }
  int Pop() { return stack_[--stack_size_]; }

  CodeReader codes_;
  int min_code_size_;
  bool started_ = false;
  bool overflow_ = false;
  int code_size_ = 0, clear_code_ = 0, next_code_ = 0, old_code_ = 0, first_code_ = 0;
  int prefix_[4096], suffix_[4096];
  int stack_[kStackSize];
  int stack_size_ = 0;
};

// Skips sub-blocks up to and including the empty one.
bool SkipSubBlocks(InputStream& input) {
  int size;
  do {
    if (!ReadByte(input, &size) || !input.SkipBytes(size)) return false;
  } while (size != 0);
  return true;
}

bool ReadColorTable(InputStream& input, int flags, unsigned char palette[768]) {
  if ((flags & 0x80) == 0) return true;
  int bytes = 3 << ((flags & 7) + 1);
  return input.ReadData(bytes, palette) == bytes;
}

// Up to the image descriptor; the transparent index starts as the background index.
bool ReadBlocksBefore(InputStream& input, int* transparent) {
  for (;;) {
    int introducer, label;
    if (!ReadByte(input, &introducer)) return false;
    if (introducer == 0x2C) return true;
    if (introducer != 0x21 || !ReadByte(input, &label)) return false;
    if (label == 0xF9) {
      int size;
      unsigned char data[256];
      if (!ReadByte(input, &size) || input.ReadData(size, data) != size) return false;
      if (size >= 4 && (data[0] & 1)) *transparent = data[3];
    }
    if (!SkipSubBlocks(input)) return false;
  }
}

// Rows in file order: top-down, or the four interlace passes.
class RowOrder {
 public:
  RowOrder(int height, bool interlaced) : height_(height), interlaced_(interlaced) {}
  int y() const { return y_; }
  bool done() const { return done_; }
  void NextRow() {
    static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    if (!interlaced_) {
      done_ = ++y_ >= height_;
      return;
    }
    y_ += kStep[pass_];
    while (y_ >= height_) {
      if (++pass_ == 4) {
        done_ = true;
        return;
      }
      y_ = kStart[pass_];
    }
  }

 private:
  int height_;
  bool interlaced_;
  int y_ = 0, pass_ = 0;
  bool done_ = false;
};

// The picture's palette indices in file order, count of them; false when the data ends,
// is damaged or loops first. The buffer grows with what the data gives, so a damaged
// file costs what it held, not what it claimed.
bool DecodeIndices(InputStream& input, size_t count, std::vector<unsigned char>* indices) {
  int min_code_size;
  if (!ReadByte(input, &min_code_size) || min_code_size > 11) return false;
  auto lzw = std::make_unique<LzwDecoder>(input, min_code_size);
  indices->reserve(std::min(count, (size_t)1 << 16));
  while (indices->size() < count) {
    int index = lzw->Next();
    if (index < 0 || index > 255) return false;
    indices->push_back((unsigned char)index);
  }
  return true;
}

// Pixels by whole palette entries, alpha included at 32 bits; whether any pixel is
// transparent.
bool PlacePixels(const std::vector<unsigned char>& indices, const unsigned char* palette,
                 int transparent, bool interlaced, Image* image) {
  unsigned char entries[256][4];
  for (int i = 0; i < 256; i++) {
    memcpy(entries[i], palette + 3 * i, 3);
    entries[i][3] = i == transparent ? 0 : 255;
  }
  RowOrder rows(image->GetHeight(), interlaced);
  int width = image->GetWidth(), pixel_size = image->GetBpp() / 8;
  const unsigned char* in = indices.data();
  bool any_transparent = false;
  while (!rows.done()) {
    unsigned char* out = image->GetPixel(0, rows.y());
    if (pixel_size == 4) {
      for (int x = 0; x < width; x++, out += 4) {
        any_transparent |= in[x] == transparent;
        memcpy(out, entries[in[x]], 4);
      }
    } else {
      for (int x = 0; x < width; x++, out += 3) memcpy(out, entries[in[x]], 3);
    }
    in += width;
    rows.NextRow();
  }
  return any_transparent;
}

}  // namespace

bool IsGif(InputStream& input) {
  char magic[6];
  return input.PeekData(0, 6, magic) == 6 &&
         (memcmp(magic, "GIF87a", 6) == 0 || memcmp(magic, "GIF89a", 6) == 0);
}

Image* LoadGif(InputStream& input) {
  char magic[6];
  if (input.ReadData(6, magic) != 6 || memcmp(magic, "GIF", 3) != 0) return nullptr;
  int flags, transparent;
  unsigned char palette[768] = {};
  if (!input.SkipBytes(4) || !ReadByte(input, &flags) || !ReadByte(input, &transparent) ||
      !input.SkipBytes(1) || !ReadColorTable(input, flags, palette) ||
      !ReadBlocksBefore(input, &transparent))
    return nullptr;

  unsigned short width, height;
  int image_flags;
  if (!input.SkipBytes(4) || input.ReadData(1, &width) != 1 || input.ReadData(1, &height) != 1 ||
      !ReadByte(input, &image_flags) || !ReadColorTable(input, image_flags, palette))
    return nullptr;

  // The background index always names a transparent colour, so every GIF has alpha.
  int bpp = transparent < 0 ? 24 : 32;
  long long count = (long long)width * height;  // a file too short to code them is refused now
  if (!IsImageSizeReadable(width, height, bpp) ||
      !MayHaveBytes(input, (count + kMaxIndicesPerByte - 1) / kMaxIndicesPerByte))
    return nullptr;
  std::vector<unsigned char> indices;
  if (!DecodeIndices(input, (size_t)count, &indices)) return nullptr;
  Image* image = new Image(width, height, bpp);
  bool any_transparent =
      PlacePixels(indices, palette, transparent, (image_flags & 0x40) != 0, image);
  image->RepeatEdges();
  // The fill also colours the zero padding, so only an opaque picture without
  // padding can go without it.
  bool padded = width < image->GetInternalWidth() || height < image->GetInternalHeight();
  if (bpp == 32 && (any_transparent || padded)) image->FillTransparentColors();
  return image;
}
