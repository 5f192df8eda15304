// JPEG reader over libjpeg: the whole file is held in memory behind our own source
// manager, and every libjpeg error jumps back here and gives null.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "ImageReaders.h"
#include "Kest/InputStream.h"

namespace {

// libjpeg's standard manager with the jump back right after it, where the error exit
// finds it.
struct ErrorManager {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void JpegOutputMessage(j_common_ptr) {}  // warnings and traces are dropped

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// Past the end of the data the decoder sees an end-of-image marker, so a cut-off file
// decodes up to where it ends.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}

// A skip past the end lands where skipping through one two-byte marker after another
// would, without walking them: a damaged length of 65535 costs nothing.
void JpegSkipInputData(j_decompress_ptr cinfo, long n) {
  if (n <= 0) return;
  if (n > (long)cinfo->src->bytes_in_buffer) {
    n -= (long)cinfo->src->bytes_in_buffer;
    JpegFillInputBuffer(cinfo);
    n = (n - 1) % 2 + 1;
  }
  cinfo->src->next_input_byte += n;
  cinfo->src->bytes_in_buffer -= n;
}

void SetSource(j_decompress_ptr cinfo, const void* data, size_t length) {
  jpeg_source_mgr* src = static_cast<jpeg_source_mgr*>(
      (*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
  src->next_input_byte = static_cast<const JOCTET*>(data);
  src->bytes_in_buffer = length;
  src->init_source = JpegInitSource;
  src->fill_input_buffer = JpegFillInputBuffer;
  src->skip_input_data = JpegSkipInputData;
  src->resync_to_restart = jpeg_resync_to_restart;
  src->term_source = JpegTermSource;
  cinfo->src = src;
}

// The decode proper; *image is set as soon as it exists so the caller can free it
// after an error jumped out of here.
bool Decode(jpeg_decompress_struct* cinfo, ErrorManager* errors, const void* data, int length,
            Image** image) {
  if (setjmp(errors->jump)) return false;
  SetSource(cinfo, data, length);
  jpeg_read_header(cinfo, TRUE);
  // The size is judged from the header, before the decoder sets up (and, for a
  // progressive file, reads the whole file into) its buffers for it.
  jpeg_calc_output_dimensions(cinfo);
  int bits = cinfo->output_components * 8;
  if (bits != 24 && bits != 32) return false;  // grey pictures are refused
  *image = NewReadableImage(cinfo->output_width, cinfo->output_height, bits);
  if (*image == nullptr) return false;
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = (*image)->GetPixel(0, cinfo->output_scanline);
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool IsJpeg(InputStream& input) {
  unsigned char bytes[3];
  return input.PeekData(0, 3, bytes) == 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 &&
         bytes[2] == 0xFF;
}

Image* LoadJpeg(InputStream& input) {
  jpeg_decompress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrorExit;
  errors.manager.output_message = JpegOutputMessage;
  if (setjmp(errors.jump)) return nullptr;  // creating the decompressor failed
  jpeg_create_decompress(&cinfo);           // passes this platform's record size

  void* data = nullptr;
  int length = input.ReadAllData(&data);
  Image* image = nullptr;
  bool ok = data != nullptr && Decode(&cinfo, &errors, data, length, &image);
  jpeg_destroy_decompress(&cinfo);
  free(data);
  if (!ok) {
    delete image;
    return nullptr;
  }
  image->RepeatEdges();
  return image;
}
