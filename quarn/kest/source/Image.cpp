// The pixel model, format detection, colour keys and conversion.
#include "Kest/Image.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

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

Image* Image::Convert(int width, int height, int bpp) const {
  Image* result = new Image(width, height, bpp);
  unsigned char rgba[4];
  for (int y = 0; y < height; y++) {
    int source_y = (int)((long long)y * height_ / height);
    for (int x = 0; x < width; x++) {
      int source_x = (int)((long long)x * width_ / width);
      ReadRgba(GetPixel(source_x, source_y), bpp_, rgba);
      WriteRgba(rgba, bpp, result->GetPixel(x, y));
    }
  }
  result->RepeatEdges();
  if (bpp_ == 24 && bpp != 24) result->FillTransparentColors();
  return result;
}

void Image::FillTransparentColors() {
  ASSERT(bpp_ == 16 || bpp_ == 32);
  int pixel_size = bpp_ / 8;
  int colors = pixel_size - 1;
  for (int y = 0; y < internal_height_; y++) {
    for (int x = 0; x < internal_width_; x++) {
      unsigned char* p = GetPixel(x, y);
      if (p[colors] != 0) continue;
      for (int c = 0; c < colors; c++) {
        int sum = 0;
        for (int dy = -1; dy <= 1; dy++) {
          int ny = (y + dy + internal_height_) % internal_height_;
          for (int dx = -1; dx <= 1; dx++) {
            int nx = (x + dx + internal_width_) % internal_width_;
            sum += GetPixel(nx, ny)[c];
          }
        }
        p[c] = (unsigned char)(sum / 9);
      }
    }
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

bool SeekTo(InputStream& input, long long position) {
  if (position < 0 || position > INT_MAX) return false;  // offsets come from the file
  return input.SkipBytes((int)(position - input.GetPosition()));
}

bool MayHaveBytes(InputStream& input, long long n) {
  int length = input.GetLength();
  return length < 0 || length - input.GetPosition() >= n;
}
