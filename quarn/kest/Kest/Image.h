// Image: the library's in-memory picture, padded to powers of two so that it can go
// to OpenGL 1.1 as a texture unchanged.
//
// Pixel formats, bytes in order: 8 bits alpha; 16 bits grey, alpha; 24 bits red,
// green, blue; 32 bits red, green, blue, alpha. Rows run top-down; the picture sits in
// the top-left width x height pixels of an internal width x internal height buffer.
// The padding is zero except one column and one row that repeat the picture's right
// and bottom edges, so linear filtering at those edges blends with the picture.
#ifndef KEST_IMAGE_H
#define KEST_IMAGE_H

#include <cstddef>

#include "Kest/Color.h"

class InputStream;

class Image {
 public:
  Image(int width, int height, int bpp);  // all zero
  // data: width x height pixels in the format of bpp, rows packed top-down.
  Image(const unsigned char* data, int width, int height, int bpp);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetInternalWidth() const { return internal_width_; }
  int GetInternalHeight() const { return internal_height_; }
  int GetBpp() const { return bpp_; }
  unsigned char* GetPixels() { return pixels_; }
  const unsigned char* GetPixels() const { return pixels_; }
  // No bounds check.
  unsigned char* GetPixel(int x, int y) {
    return pixels_ + (x + (size_t)y * internal_width_) * (bpp_ / 8);
  }
  const unsigned char* GetPixel(int x, int y) const {
    return pixels_ + (x + (size_t)y * internal_width_) * (bpp_ / 8);
  }

  // Recognises BMP, GIF, JPEG, TGA and PNG by content; null when the stream is not
  // open, the format is unknown or the reader refuses the file.
  static Image* Load(InputStream input);
  // A 24-bit picture turned 32-bit, with every pixel within bg_tolerance (sum of the
  // channel distances) of bg_color transparent.
  static Image* LoadWithColorKey(InputStream input, const Color& bg_color, int bg_tolerance);

  // A new image resampled (nearest pixel) and converted; the caller owns it.
  Image* Convert(int width, int height, int bpp) const;
  // Gives every fully transparent pixel the average colour around it.
  void FillTransparentColors();
  // For code that writes the picture straight into the buffer: repeats the last
  // column and row into the padding, as the data constructor does.
  void RepeatEdges();

  // The smallest of 4, 8, 16, ... that is not below n.
  static int GetInternalSize(unsigned int n);

 private:
  unsigned char* pixels_;
  int width_;
  int height_;
  int internal_width_;
  int internal_height_;
  int bpp_;
};

#endif  // KEST_IMAGE_H
