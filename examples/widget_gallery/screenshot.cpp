/*
 * Copies the drawn window out of OpenGL as RGB rows, then writes that copy as a PNG through
 * libpng; Save has a picture only after an armed Render.
 */
#include "screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"

void ScreenshotFrame::Render() {
  if (!is_armed_) return;
  is_armed_ = false;
  width_ = window()->GetWidth();
  height_ = window()->GetHeight();
  std::vector<unsigned char> bottom_up(size_t(width_) * height_ * 3);
  // At the default alignment of 4, a 1023-pixel row of 3069 bytes would take 3072 and overrun the
  // buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
  rgb_.resize(bottom_up.size());
  size_t row = size_t(width_) * 3;
  // OpenGL gives the bottom row first: at height 768, row 0 comes from row 767.
  for (int y = 0; y < height_; y++)
    std::copy_n(&bottom_up[(height_ - 1 - y) * row], row, &rgb_[y * row]);
}

bool ScreenshotFrame::Save(const std::string& path) const {
  if (rgb_.empty()) {
    fprintf(stderr, "widget_gallery: no picture was drawn to save\n");
    return false;
  }
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) {
    perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool is_written = false;  // kept across a longjmp from libpng
  // A libpng error returns here with a non-zero value, skipping the block for the cleanup below.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, width_, height_, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; y++)
      png_write_row(png, const_cast<png_bytep>(&rgb_[size_t(y) * width_ * 3]));
    png_write_end(png, nullptr);
    is_written = true;
  }
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only at the close, so a full disk can first show here.
  if (fclose(file) != 0) is_written = false;
  if (!is_written) fprintf(stderr, "widget_gallery: %s could not be written\n", path.c_str());
  return is_written;
}
