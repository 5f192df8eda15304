// Pixel formats and how much memory OpenGL touches for an image.
#ifndef QUARN_GLPIXELS_H
#define QUARN_GLPIXELS_H

#include <GL/gl.h>

#include <cstddef>

// Components of a pixel format as the scripts see them: 3 for RGB, 4 for RGBA, 2 for
// LUMINANCE_ALPHA, 1 for every other format.
int formatComponents(GLenum format);

// The most components OpenGL may read or write per pixel of the format: buffers are sized
// with it, whatever format a script names.
int formatMaxComponents(GLenum format);

// Bytes OpenGL reads (unpack) or writes (pack) for a width × height × depth image of
// `components` values of value_bytes each (0: one bit a value, as in bitmaps), under the
// current pixel-store state. 0 for an empty image; SIZE_MAX when it cannot be held.
size_t imageBytes(bool pack, GLint width, GLint height, GLint depth, int components,
                  int value_bytes);

// imageBytes for a gl call: an image that spans more bytes than kMaxValues floats is
// refused with the call's argument error. That also keeps it within what a GLsizei
// counts, the range in which OpenGL computes its row strides (Mesa overflows past it and
// reads or writes far outside the buffer).
class GlCall;
size_t checkedImageBytes(const GlCall& c, bool pack, GLint width, GLint height, GLint depth,
                         int components, int value_bytes);

// A texture image OpenGL makes from the frame buffer: refused with the call's argument
// error when it would hold more than kMaxValues values as RGBA.
void checkCopiedImage(const GlCall& c, GLint width, GLint height);

#endif
