// The pixel model, format detection, colour keys and conversion.
#include "Kest/Image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "ImageReaders.h"
#include "Kest/Base.h"
#include "Kest/InputStream.h"

int Image::GetInternalSize(unsigned int n) {
  unsigned int size = 4;
  while (size < n && size < (1u << 30)) size <<= 1;
  return (int)size;
}

Image::Image(int width, int height, int bpp) : width_(width), height_(height), bpp_(bpp) {
  ASSERT(bpp_ > 0 && bpp_ <= 32 && bpp % 8 == 0);
  ASSERT(width >= 0 && height >= 0 && width <= 65536 && height <= 65536);
  internal_width_ = GetInternalSize(width);
  internal_height_ = GetInternalSize(height);
  // calloc: large buffers come zeroed from the system, untouched until written.
  pixels_ = static_cast<unsigned char*>(
      calloc((size_t)internal_width_ * internal_height_, (size_t)(bpp / 8)));
  if (pixels_ == nullptr) throw std::bad_alloc();
}

Image::Image(const unsigned char* data, int width, int height, int bpp)
    : Image(width, height, bpp) {
  size_t n = (size_t)width * (bpp / 8);
  for (int y = 0; y < height; y++) memcpy(GetPixel(0, y), data + y * n, n);
  RepeatEdges();
}

Image::~Image() { free(pixels_); }

void Image::RepeatEdges() {
  if (width_ == 0 || height_ == 0) return;  // no edge to repeat
  int pixel_size = bpp_ / 8;
  if (width_ < internal_width_) {
    for (int y = 0; y < height_; y++)
      memcpy(GetPixel(width_, y), GetPixel(width_ - 1, y), pixel_size);
  }
  if (height_ < internal_height_) {
    memcpy(GetPixel(0, height_), GetPixel(0, height_ - 1), (size_t)internal_width_ * pixel_size);
  }
}

Image* Image::Load(InputStream input) {
  if (!input.IsValid()) return nullptr;
  if (IsBmp(input)) return LoadBmp(input);
  if (IsGif(input)) return LoadGif(input);
  if (IsJpeg(input)) return LoadJpeg(input);
  if (IsTga(input)) return LoadTga(input);
  if (IsPng(input)) return LoadPng(input);
  return nullptr;
}

Image* Image::LoadWithColorKey(InputStream input, const Color& bg_color, int bg_tolerance) {
  Image* result = Load(input);
  if (result == nullptr) return nullptr;
  ASSERT(result->GetBpp() == 24);
  Image* image = result->Convert(result->GetWidth(), result->GetHeight(), 32);
  delete result;

  int key[3] = {(int)(bg_color.r * 255), (int)(bg_color.g * 255), (int)(bg_color.b * 255)};
  for (int y = 0; y < image->GetHeight(); y++) {
    for (int x = 0; x < image->GetWidth(); x++) {
      unsigned char* p = image->GetPixel(x, y);
      int d = abs(p[0] - key[0]) + abs(p[1] - key[1]) + abs(p[2] - key[2]);
      p[3] = d > bg_tolerance ? 255 : 0;
    }
  }
  image->FillTransparentColors();
  return image;
}

// (red, green, blue, alpha) of one pixel of any format.
static void ReadRgba(const unsigned char* p, int bpp, unsigned char rgba[4]) {
  switch (bpp) {
    case 8:
      rgba[0] = rgba[1] = rgba[2] = 255;
      rgba[3] = p[0];
      break;
    case 16:
      rgba[0] = rgba[1] = rgba[2] = p[0];
      rgba[3] = p[1];
      break;
    case 24:
      memcpy(rgba, p, 3);
      rgba[3] = 255;
      break;
    default:
      memcpy(rgba, p, 4);
      break;
  }
}

static void WriteRgba(const unsigned char rgba[4], int bpp, unsigned char* p) {
  switch (bpp) {
    case 8:
      p[0] = rgba[3];
      break;
    case 16:
      p[0] = (unsigned char)((rgba[0] + rgba[1] + rgba[2]) / 3);
      p[1] = rgba[3];
      break;
    case 24:
      memcpy(p, rgba, 3);
      break;
    default:
      memcpy(p, rgba, 4);
      break;
  }
}

// Rows of the common same-size case in one tight pass each: the format unchanged, or
// 24 bits gaining an opaque alpha channel.
static bool ConvertRowsDirectly(const Image& from, Image* to) {
  int width = from.GetWidth(), height = from.GetHeight();
  if (to->GetWidth() != width || to->GetHeight() != height) return false;
  if (from.GetBpp() == to->GetBpp()) {
    for (int y = 0; y < height; y++)
      memcpy(to->GetPixel(0, y), from.GetPixel(0, y), (size_t)width * (from.GetBpp() / 8));
    return true;
  }
  if (from.GetBpp() != 24 || to->GetBpp() != 32) return false;
  for (int y = 0; y < height; y++) {
    const unsigned char* in = from.GetPixel(0, y);
    unsigned char* out = to->GetPixel(0, y);
    for (int x = 0; x < width; x++, in += 3, out += 4)
      out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
  }
  return true;
}

Image* Image::Convert(int width, int height, int bpp) const {
  Image* result = new Image(width, height, bpp);
  if (!ConvertRowsDirectly(*this, result)) {
    std::vector<int> source_x(width);
    for (int x = 0; x < width; x++) source_x[x] = (int)((long long)x * width_ / width);
    unsigned char rgba[4];
    for (int y = 0; y < height; y++) {
      const unsigned char* row = GetPixel(0, (int)((long long)y * height_ / height));
      unsigned char* out = result->GetPixel(0, y);
      for (int x = 0; x < width; x++, out += bpp / 8) {
        ReadRgba(row + (size_t)source_x[x] * (bpp_ / 8), bpp_, rgba);
        WriteRgba(rgba, bpp, out);
      }
    }
  }
  result->RepeatEdges();
  if (bpp_ == 24 && bpp != 24) result->FillTransparentColors();
  return result;
}

namespace {

// The fill over one pixel format, in the order the definition gives (row by row, left
// to right, filled pixels counting with their new colours), without its cost: opaque
// pixels are passed over, and a row whose neighbourhood is all zero is left as it is,
// since every average there is 0. That keeps the wide zero padding of a picture cheap.
template <int kPixelSize>
class TransparentFill {
 public:
  explicit TransparentFill(Image* image)
      : image_(image), width_(image->GetInternalWidth()), height_(image->GetInternalHeight()) {}

  void Run() {
    bool up_zero = IsZeroRow(height_ - 1), zero = IsZeroRow(0);
    for (int y = 0; y < height_; y++) {
      int down = y + 1 == height_ ? 0 : y + 1;
      bool down_zero = IsZeroRow(down);  // row 0 again at the end: as filled by then
      if (!(up_zero && zero && down_zero)) zero = FillRow(y);
      up_zero = zero, zero = down_zero;
    }
  }

 private:
  static constexpr int kColors = kPixelSize - 1;

  const unsigned char* Row(int y) const { return image_->GetPixel(0, y); }

  // In blocks of 64 bytes: a picture's row answers at its first block, the padding's
  // at memory speed.
  bool IsZeroRow(int y) const {
    const unsigned char* p = Row(y);
    size_t bytes = (size_t)width_ * kPixelSize;
    for (size_t i = 0; i < bytes; i += 64) {
      size_t end = std::min(bytes, i + 64);
      unsigned char any = 0;
      for (size_t k = i; k < end; k++) any |= p[k];
      if (any != 0) return false;
    }
    return true;
  }

  static unsigned int Word(const unsigned char* p) {
    unsigned int word = 0;
    memcpy(&word, p, kPixelSize);
    return word;
  }

  // Whether the row is still all zero afterwards. A transparent pixel whose 3 x 3
  // block is all zero keeps its zero colour without the sums.
  bool FillRow(int y) {
    const unsigned char* up = Row(y == 0 ? height_ - 1 : y - 1);
    unsigned char* mid = image_->GetPixel(0, y);
    const unsigned char* down = Row(y + 1 == height_ ? 0 : y + 1);
    unsigned int any = 0;
    for (int x = 0; x < width_; x++) {
      unsigned char* p = mid + x * kPixelSize;
      if (p[kColors] == 0) {
        int left = (x == 0 ? width_ - 1 : x - 1) * kPixelSize, here = x * kPixelSize;
        int right = (x + 1 == width_ ? 0 : x + 1) * kPixelSize;
        unsigned int around = Word(up + left) | Word(up + here) | Word(up + right) |
                              Word(mid + left) | Word(mid + here) | Word(mid + right) |
                              Word(down + left) | Word(down + here) | Word(down + right);
        for (int c = 0; c < kColors && around != 0; c++) {
          int sum = up[left + c] + up[here + c] + up[right + c] + mid[left + c] + mid[here + c] +
                    mid[right + c] + down[left + c] + down[here + c] + down[right + c];
          p[c] = (unsigned char)(sum / 9);
        }
      }
      any |= Word(p);
    }
    return any == 0;
  }

  Image* image_;
  int width_, height_;
};

}  // namespace

void Image::FillTransparentColors() {
  ASSERT(bpp_ == 16 || bpp_ == 32);
  if (bpp_ == 16) {
    TransparentFill<2>(this).Run();
  } else {
    TransparentFill<4>(this).Run();
  }
}

bool IsImageSizeReadable(long long width, long long height, int bpp) {
  if (width < 1 || height < 1 || width > 65536 || height > 65536) return false;
  long long bytes = (long long)Image::GetInternalSize((unsigned)width) *
                    Image::GetInternalSize((unsigned)height) * (bpp / 8);
  return bytes <= kMaxImageBytes;
}

Image* NewReadableImage(long long width, long long height, int bpp) {
  if (!IsImageSizeReadable(width, height, bpp)) return nullptr;
  return new Image((int)width, (int)height, bpp);
}

// Offsets come from the file: one that is negative or too far for one skip fails.
bool SeekTo(InputStream& input, long long position) {
  long long offset = position - input.GetPosition();
  if (position < 0 || offset < INT_MIN || offset > INT_MAX) return false;
  return input.SkipBytes((int)offset);
}

bool MayHaveBytes(InputStream& input, long long n) {
  int64_t length = input.GetLength();
  return length < 0 || length - input.GetPosition() >= n;
}
