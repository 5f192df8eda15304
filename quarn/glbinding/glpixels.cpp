// Pixel functions: bitmaps, pixel rectangles, pixel maps and transfer, the polygon stipple.
#include "glpixels.h"

#include <cstdint>

#include "glargs.h"
#include "glfunctions.h"

namespace {

GLint pixelStore(GLenum pname, GLint fallback) {
  GLint value = fallback;
  glGetIntegerv(pname, &value);
  return value;
}

// Where OpenGL reads (unpack) or writes (pack) the rows of an image, as it takes the
// pixel-store state.
struct PixelLayout {
  GLint row_length;  // 0: the image's width
  GLint skip_rows, skip_pixels;
  GLint alignment;  // of each row's start: 1, 2, 4 or 8
};

PixelLayout pixelLayout(bool pack) {
  PixelLayout l;
  l.row_length = pixelStore(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, 0);
  l.skip_rows = pixelStore(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, 0);
  l.skip_pixels = pixelStore(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, 0);
  l.alignment = pixelStore(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, 4);
  if (l.row_length < 0) l.row_length = 0;
  if (l.skip_rows < 0) l.skip_rows = 0;
  if (l.skip_pixels < 0) l.skip_pixels = 0;
  if (l.alignment != 1 && l.alignment != 2 && l.alignment != 4) l.alignment = 8;
  return l;
}

size_t saturate(unsigned __int128 bytes) {
  return bytes > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(bytes);
}

// Bytes for a 32 × 32 stipple pattern under the current pixel-store state, at least 128.
size_t stippleBytes(const GlCall& c, bool pack) {
  size_t bytes = checkedImageBytes(c, pack, 32, 32, 1, 1, 0);
  return bytes < 128 ? 128 : bytes;
}

// The 32 × 32 pattern in source (stippleBytes of it) as OpenGL unpacks it under the current
// pixel-store state, laid out as the default state has it: rows of four bytes, each row's
// first pixel in the highest bit. Swapping bytes does not apply to bitmaps.
void unpackStipple(const GLubyte* source, GLubyte pattern[128]) {
  PixelLayout layout = pixelLayout(false);
  bool lsb_first = pixelStore(GL_UNPACK_LSB_FIRST, 0) != 0;
  size_t row_bits = static_cast<size_t>(layout.row_length > 0 ? layout.row_length : 32);
  size_t alignment = static_cast<size_t>(layout.alignment);
  size_t row_bytes = ((row_bits + 7) / 8 + alignment - 1) / alignment * alignment;
  for (size_t r = 0; r < 32; r++) {
    const GLubyte* row = source + (static_cast<size_t>(layout.skip_rows) + r) * row_bytes;
    for (size_t c = 0; c < 32; c++) {
      size_t bit = static_cast<size_t>(layout.skip_pixels) + c;
      unsigned shift = lsb_first ? bit % 8 : 7 - bit % 8;
      if ((row[bit / 8] >> shift) & 1) pattern[r * 4 + c / 8] |= 0x80 >> (c % 8);
    }
  }
}

// glPolygonStipple of a pattern in the default layout, under the default unpack state, which
// is put back after: Mesa writes a byte past a buffer of its own when it unpacks a pattern
// whose rows start inside a byte (a skip of pixels that is not a whole byte).
void stippleInDefaultLayout(const GLubyte pattern[128]) {
  const GLenum kStores[] = {GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST,   GL_UNPACK_ROW_LENGTH,
                            GL_UNPACK_SKIP_ROWS,  GL_UNPACK_SKIP_PIXELS, GL_UNPACK_ALIGNMENT};
  const GLint kDefaults[] = {0, 0, 0, 0, 0, 4};
  GLint saved[6];
  for (int i = 0; i < 6; i++) {
    saved[i] = pixelStore(kStores[i], kDefaults[i]);
    glPixelStorei(kStores[i], kDefaults[i]);
  }
  glPolygonStipple(pattern);
  for (int i = 0; i < 6; i++) glPixelStorei(kStores[i], saved[i]);
}

// N or B, as glPixelStore and glPixelTransfer take them.
GLfloat numberOrBoolean(const GlCall& c, int i) {
  if (lua_type(c.state(), i) == LUA_TBOOLEAN) return c.boolean(i) ? 1.0f : 0.0f;
  return static_cast<GLfloat>(c.number(i));
}

}  // namespace

int formatComponents(GLenum format) {
  switch (format) {
    case GL_RGB:
      return 3;
    case GL_RGBA:
      return 4;
    case GL_LUMINANCE_ALPHA:
      return 2;
    default:
      return 1;
  }
}

int formatMaxComponents(GLenum format) {
  switch (format) {
    case GL_COLOR_INDEX:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
    case GL_BGR_EXT:
      return 3;
    default:
      return 4;
  }
}

size_t imageBytes(bool pack, GLint width, GLint height, GLint depth, int components,
                  int value_bytes) {
  if (width <= 0 || height <= 0 || depth <= 0) return 0;
  using U = unsigned __int128;
  PixelLayout layout = pixelLayout(pack);
  U row_length = static_cast<U>(layout.row_length > 0 ? layout.row_length : width);
  U skip_rows = static_cast<U>(layout.skip_rows), skip_pixels = static_cast<U>(layout.skip_pixels);
  U alignment = static_cast<U>(layout.alignment);

  U row_bytes, last_row;
  if (value_bytes == 0) {
    row_bytes = (row_length + 7) / 8;
    last_row = (skip_pixels + width + 7) / 8;
  } else {
    U group = static_cast<U>(components) * value_bytes;
    row_bytes = row_length * group;
    last_row = (skip_pixels + width) * group;
  }
  row_bytes = (row_bytes + alignment - 1) / alignment * alignment;
  U bytes = row_bytes * (skip_rows + height - 1) + last_row;
  if (depth > 1) {
    GLint image_height = pixelStore(pack ? GL_PACK_IMAGE_HEIGHT : GL_UNPACK_IMAGE_HEIGHT, 0);
    GLint skip_images = pixelStore(pack ? GL_PACK_SKIP_IMAGES : GL_UNPACK_SKIP_IMAGES, 0);
    U rows = static_cast<U>(image_height > 0 ? image_height : height);
    bytes += row_bytes * rows * (static_cast<U>(skip_images > 0 ? skip_images : 0) + depth - 1);
  }
  return saturate(bytes);
}

size_t checkedImageBytes(const GlCall& c, bool pack, GLint width, GLint height, GLint depth,
                         int components, int value_bytes) {
  size_t bytes = imageBytes(pack, width, height, depth, components, value_bytes);
  if (bytes > kMaxValues * sizeof(GLfloat)) c.argError();
  return bytes;
}

void checkCopiedImage(const GlCall& c, GLint width, GLint height) {
  if (width <= 0 || height <= 0) return;
  if (static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4 >
      kMaxValues)
    c.argError();
}

int luaGlBitmap(lua_State* L) {
  GlCall c(L, "Bitmap");
  GLfloat xorig = static_cast<GLfloat>(c.number(1)), yorig = static_cast<GLfloat>(c.number(2));
  GLfloat xmove = static_cast<GLfloat>(c.number(3)), ymove = static_cast<GLfloat>(c.number(4));
  c.table(5);
  GlArray<GLubyte> bits;
  int width = 0;
  int height = toUbyteMatrix(L, 5, &bits, &width);
  if (height < 0) c.argError();
  padArray(L, &bits, checkedImageBytes(c, false, width, height, 1, 1, 0));
  glBitmap(width, height, xorig, yorig, xmove, ymove, bits.data);
  return 0;
}

int luaGlCopyPixels(lua_State* L) {
  GlCall c(L, "CopyPixels");
  GLint x = c.integer(1), y = c.integer(2), width = c.integer(3), height = c.integer(4);
  glCopyPixels(x, y, width, height, c.enumArg(5));
  return 0;
}

int luaGlDrawPixels(lua_State* L) {
  GlCall c(L, "DrawPixels");
  GLint width = c.integer(1), height = c.integer(2);
  GLenum format = c.enumArg(3);
  c.table(4);
  GlArray<GLfloat> pixels;
  toFloatArray(L, 4, &pixels);
  size_t bytes =
      checkedImageBytes(c, false, width, height, 1, formatMaxComponents(format), sizeof(GLfloat));
  padArray(L, &pixels, bytes / sizeof(GLfloat) + 1);
  glDrawPixels(width, height, format, GL_FLOAT, pixels.data);
  return 0;
}

// The pixels go into the table argument (its old content stays where OpenGL writes
// nothing), so scripts get what they read.
int luaGlReadPixels(lua_State* L) {
  GlCall c(L, "ReadPixels");
  GLint x = c.integer(1), y = c.integer(2), width = c.integer(3), height = c.integer(4);
  GLenum format = c.enumArg(5);
  c.table(6);
  GlArray<GLfloat> pixels;
  toFloatArray(L, 6, &pixels);
  size_t bytes =
      checkedImageBytes(c, true, width, height, 1, formatMaxComponents(format), sizeof(GLfloat));
  padArray(L, &pixels, bytes / sizeof(GLfloat) + 1);
  glReadPixels(x, y, width, height, format, GL_FLOAT, pixels.data);
  size_t written = bytes / sizeof(GLfloat);
  lua_pushvalue(L, 6);
  for (size_t i = 0; i < written && i < 0x7fffffff; i++)
    setTableNumber(L, static_cast<int>(i + 1), pixels.data[i]);
  lua_pop(L, 1);
  return 0;
}

int luaGlPixelMap(lua_State* L) {
  GlCall c(L, "PixelMap");
  GLenum map = c.enumArg(1);
  c.table(2);
  GlArray<GLfloat> values;
  size_t n = toFloatArray(L, 2, &values);
  glPixelMapfv(map, static_cast<GLsizei>(n < 0x7fffffff ? n : 0x7fffffff), values.data);
  return 0;
}

int luaGlPixelStore(lua_State* L) {
  GlCall c(L, "PixelStore");
  GLenum pname = c.enumArg(1);
  glPixelStoref(pname, numberOrBoolean(c, 2));
  return 0;
}

int luaGlPixelTransfer(lua_State* L) {
  GlCall c(L, "PixelTransfer");
  GLenum pname = c.enumArg(1);
  glPixelTransferf(pname, numberOrBoolean(c, 2));
  return 0;
}

int luaGlPixelZoom(lua_State* L) {
  GlCall c(L, "PixelZoom");
  GLfloat x = static_cast<GLfloat>(c.numberS(1));
  glPixelZoom(x, static_cast<GLfloat>(c.numberS(2)));
  return 0;
}

// OpenGL reads the whole 32 × 32 pattern whatever shape the table had: shorter tables are
// padded with zeros. The binding unpacks it as OpenGL would (unpackStipple).
int luaGlPolygonStipple(lua_State* L) {
  GlCall c(L, "PolygonStipple");
  c.table(1);
  GlArray<GLubyte> pattern;
  int width = 0;
  int rows = toUbyteMatrix(L, 1, &pattern, &width);
  if (rows >= 0) {
    if (rows != 32 && width != 32) c.argError();
  } else if (toUbyteArray(L, 1, &pattern) != 32) {
    c.argError();
  }
  padArray(L, &pattern, stippleBytes(c, false));
  GLubyte unpacked[128] = {};
  unpackStipple(pattern.data, unpacked);
  stippleInDefaultLayout(unpacked);
  return 0;
}

int luaGlGetPolygonStipple(lua_State* L) {
  GlArray<GLubyte> pattern;
  allocArray(L, &pattern, stippleBytes(GlCall(L, "GetPolygonStipple"), true));
  glGetPolygonStipple(pattern.data);
  pushNumberTable(L, pattern.data, 128);
  return 1;
}
