// PNG reader over libpng: every picture comes out 32-bit. A damaged or truncated PNG is
// fatal; libpng's own message goes to standard error first, and everything the reader
// holds is freed before the program stops.
#include <png.h>

#include <vector>

#include "ImageReaders.h"
#include "Kest/Base.h"
#include "Kest/InputStream.h"

namespace {

void PngReadData(png_structp png, png_bytep data, png_size_t length) {
  InputStream* input = static_cast<InputStream*>(png_get_io_ptr(png));
  if (input->ReadData((int)length, data) != (int)length) png_error(png, "unexpected EOF");
}

// Asks libpng for 8-bit red, green, blue and alpha whatever the file holds.
void RequestRgba(png_structp png, png_infop info) {
  int color_type = png_get_color_type(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_strip_16(png);
  if (bit_depth < 8) png_set_packing(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  if ((color_type & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 255, PNG_FILLER_AFTER);
}

// The decode proper; *image is set as soon as it exists, so that the caller can free
// it after libpng jumped out of here.
bool Decode(png_structp png, png_infop info, InputStream* input, Image** image,
            std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, input, PngReadData);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  png_set_crc_action(png, PNG_CRC_QUIET_USE,
                     PNG_CRC_QUIET_USE);  // mutations get past the checksums
#endif
  png_read_info(png, info);
  RequestRgba(png, info);
  png_read_update_info(png, info);
  ASSERT(png_get_bit_depth(png, info) == 8);
  ASSERT(png_get_channels(png, info) == 4);
  *image = NewReadableImage(png_get_image_width(png, info), png_get_image_height(png, info), 32);
  if (*image == nullptr) png_error(png, "picture too large");
  rows->resize((*image)->GetHeight());
  for (size_t y = 0; y < rows->size(); y++) (*rows)[y] = (*image)->GetPixel(0, (int)y);
  png_read_image(png, rows->data());
  return true;
}

}  // namespace

bool IsPng(InputStream& input) {
  unsigned char bytes[8];
  return input.PeekData(0, 8, bytes) == 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

Image* LoadPng(InputStream& input) {
  png_structp png_ptr = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  ASSERT(png_ptr);
  png_infop info_ptr = png_create_info_struct(png_ptr);
  ASSERT(info_ptr);

  Image* image = nullptr;
  std::vector<png_bytep> rows;
  bool ok = Decode(png_ptr, info_ptr, &input, &image, &rows);
  png_destroy_read_struct(&png_ptr, &info_ptr, nullptr);
  if (!ok) {
    delete image;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    return nullptr;  // the fuzzer reaches everything above and goes on
#endif
    ASSERT(0);
  }
  image->RepeatEdges();
  return image;
}
