// Texture objects, images and parameters, and texture coordinate generation.
#include <algorithm>

#include "glargs.h"
#include "glfunctions.h"
#include "glpixels.h"

namespace {

// The longest vectors these calls take have four values: a border or environment colour, or the
// coefficients of a texture generation plane.
constexpr size_t kMaxParamValues = 4;

// Caps a length at the largest positive GLsizei, since a plain cast of 0x80000000 would turn
// negative.
GLsizei countOf(size_t n) { return static_cast<GLsizei>(std::min<size_t>(n, 0x7fffffff)); }

// Pads pixels to what OpenGL unpacks for the image, whatever format the script named.
void padPixels(const GlCall& c, GlArray<GLfloat>* pixels, GLint width, GLint height,
               GLenum format) {
  // OpenGL reads as many values as the size and format call for, however few the table held, so
  // the array is lengthened before each upload. The division rounds down; the + 1 covers a partial
  // float and still asks for one value when the byte count is 0.
  size_t bytes =
      checkedImageBytes(c, false, width, height, 1, formatMaxComponents(format), sizeof(GLfloat));
  padArray(c.state(), pixels, bytes / sizeof(GLfloat) + 1);
}

}  // namespace

// OpenGL makes an object for each name.
int luaGlGenTextures(lua_State* L) {
  GlCall c(L, "GenTextures");
  GLint n = c.count(1);
  // A negative n would allocate nothing here, yet it goes to OpenGL unchanged, which refuses it
  // and writes no names.
  size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  GlArray<GLuint> names;
  allocArray(L, &names, count);
  glGenTextures(n, names.data);
  pushNumberTable(L, names.data, count);
  return 1;
}

int luaGlDeleteTextures(lua_State* L) {
  GlCall c(L, "DeleteTextures");
  c.table(1);
  GlArray<GLint> names;
  size_t n = toIntArray(L, 1, &names);
  // GLint and GLuint have the same size, so the cast only rereads the bits: -1 becomes 0xffffffff.
  // OpenGL skips 0 and names that are not textures.
  glDeleteTextures(countOf(n), reinterpret_cast<GLuint*>(names.data));
  return 0;
}

int luaGlBindTexture(lua_State* L) {
  GlCall c(L, "BindTexture");
  GLenum target = c.enumArg(1);
  glBindTexture(target, c.name(2));
  return 0;
}

int luaGlIsTexture(lua_State* L) {
  // A name from GenTextures gives false until it is first bound, since binding is what creates the
  // texture.
  lua_pushboolean(L, glIsTexture(static_cast<GLuint>(GlCall(L, "IsTexture").integer(1))));
  return 1;
}

// OpenGL leaves the flags alone when every texture is resident, so they start as resident.
int luaGlAreTexturesResident(lua_State* L) {
  GlCall c(L, "AreTexturesResident");
  c.table(1);
  GlArray<GLint> names;
  size_t n = toIntArray(L, 1, &names);
  GlArray<GLboolean> flags;
  allocArray(L, &flags, n);
  std::fill(flags.data, flags.data + n, GL_TRUE);
  glAreTexturesResident(countOf(n), reinterpret_cast<GLuint*>(names.data), flags.data);
  // The flags reach the script as numbers, and Lua treats 0 as true, so a script must compare them
  // with 1.
  pushNumberTable(L, flags.data, n);
  return 1;
}

int luaGlPrioritizeTextures(lua_State* L) {
  GlCall c(L, "PrioritizeTextures");
  c.table(1);
  c.table(2);
  GlArray<GLint> names;
  GlArray<GLfloat> priorities;
  // The shorter table sets the count, so OpenGL reads past the end of neither array: three names
  // with two priorities change only the first two textures.
  size_t n = std::min(toIntArray(L, 1, &names), toFloatArray(L, 2, &priorities));
  glPrioritizeTextures(countOf(n), reinterpret_cast<GLuint*>(names.data), priorities.data);
  return 0;
}

int luaGlTexImage(lua_State* L) {
  GlCall c(L, "TexImage");
  GLint level = c.integer(1), components = c.integer(2);
  GLenum format = c.enumArg(3);
  c.table(4);
  GlArray<GLfloat> pixels;
  int row_width = 0;
  // A negative result means the table is not made of rows; it is then read again as a flat list
  // and becomes a 1D image.
  int rows = toFloatMatrix(L, 4, &pixels, &row_width);
  // A components value of 0 is refused by OpenGL; it must not divide here.
  if (rows >= 0) {
    // The row width counts values, not pixels: 12 values with 3 components make 4 pixels, and a
    // remainder is dropped.
    GLint width = components != 0 ? row_width / components : 0;
    // The script's components and the format may disagree: a row of 4 values with components 1 is
    // 4 pixels wide, but GL_RGBA makes OpenGL read 16 values for it.
    padPixels(c, &pixels, width, rows, format);
    glTexImage2D(GL_TEXTURE_2D, level, components, width, rows, 0, format, GL_FLOAT, pixels.data);
  } else {
    size_t n = toFloatArray(L, 4, &pixels);
    // Signed, so that a negative components gives a negative width, as 6 / -2 = -3, and not a huge
    // unsigned quotient.
    long long count = static_cast<long long>(std::min<size_t>(n, 0x7fffffff));
    GLint width = components != 0 ? static_cast<GLint>(count / components) : 0;
    padPixels(c, &pixels, width, 1, format);
    glTexImage1D(GL_TEXTURE_1D, level, components, width, 0, format, GL_FLOAT, pixels.data);
  }
  return 0;
}

int luaGlTexSubImage(lua_State* L) {
  GlCall c(L, "TexSubImage");
  GLint level = c.integer(1);
  GLenum format = c.enumArg(2);
  c.table(3);
  GLint xoffset = c.integer(4);
  // The script passes no component count here, so the format supplies the number of values per
  // pixel.
  int components = formatComponents(format);
  GlArray<GLfloat> pixels;
  int row_width = 0;
  int rows = toFloatMatrix(L, 3, &pixels, &row_width);
  if (rows >= 0) {
    // Read only for a 2D image, so a script may leave argument 5 out when it updates a 1D one.
    GLint yoffset = c.integer(5);
    GLint width = row_width / components;
    padPixels(c, &pixels, width, rows, format);
    glTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, width, rows, format, GL_FLOAT,
                    pixels.data);
  } else {
    size_t n = toFloatArray(L, 3, &pixels);
    GLint width = static_cast<GLint>(std::min<size_t>(n, 0x7fffffff) / components);
    padPixels(c, &pixels, width, 1, format);
    glTexSubImage1D(GL_TEXTURE_1D, level, xoffset, width, format, GL_FLOAT, pixels.data);
  }
  return 0;
}

int luaGlTexParameter(lua_State* L) {
  GlCall c(L, "TexParameter");
  GLenum target = c.enumArg(1), pname = c.enumArg(2);
  // The form of argument 3 picks the OpenGL call: the vector one for a table, the float one for a
  // number, the integer one for an enum.
  switch (paramForm(c, 3, true)) {
    case ParamForm::kTable: {
      GlArray<GLfloat> values;
      toFloatArray(L, 3, &values, kMaxParamValues);
      glTexParameterfv(target, pname, values.data);
      break;
    }
    case ParamForm::kNumber:
      glTexParameterf(target, pname, static_cast<GLfloat>(c.number(3)));
      break;
    case ParamForm::kEnum:
      glTexParameteri(target, pname, static_cast<GLint>(c.uncheckedEnum(3)));
      break;
  }
  return 0;
}

int luaGlTexEnv(lua_State* L) {
  GlCall c(L, "TexEnv");
  GLenum pname = c.enumArg(1);
  // The target is fixed to GL_TEXTURE_ENV, so the value is argument 2 here, not 3 as in
  // TexParameter.
  switch (paramForm(c, 2, true)) {
    case ParamForm::kTable: {
      GlArray<GLfloat> values;
      toFloatArray(L, 2, &values, kMaxParamValues);
      glTexEnvfv(GL_TEXTURE_ENV, pname, values.data);
      break;
    }
    case ParamForm::kNumber:
      glTexEnvf(GL_TEXTURE_ENV, pname, static_cast<GLfloat>(c.number(2)));
      break;
    case ParamForm::kEnum:
      glTexEnvi(GL_TEXTURE_ENV, pname, static_cast<GLint>(c.uncheckedEnum(2)));
      break;
  }
  return 0;
}

int luaGlTexGen(lua_State* L) {
  GlCall c(L, "TexGen");
  GLenum coord = c.enumArg(1), pname = c.enumArg(2);
  // A table holds plane coefficients, kept as doubles; anything else is read as an enum, so there
  // is no plain number form.
  if (c.isTable(3)) {
    GlArray<GLdouble> values;
    toDoubleArray(L, 3, &values, kMaxParamValues);
    glTexGendv(coord, pname, values.data);
  } else {
    glTexGeni(coord, pname, static_cast<GLint>(c.uncheckedEnum(3)));
  }
  return 0;
}

// The border comes third, before x.
int luaGlCopyTexImage(lua_State* L) {
  GlCall c(L, "CopyTexImage");
  GLint level = c.integer(1);
  GLenum internal_format = c.enumArg(2);
  GLint border = c.integer(3), x = c.integer(4), y = c.integer(5), width = c.integer(6);
  // A seventh argument that is a number is the height and selects the 2D copy; without one the
  // copy is 1D and is checked as an image one pixel high.
  if (c.top() > 6 && c.isNumber(7)) {
    GLint height = c.integer(7);
    checkCopiedImage(c, width, height);
    glCopyTexImage2D(GL_TEXTURE_2D, level, internal_format, x, y, width, height, border);
  } else {
    checkCopiedImage(c, width, 1);
    glCopyTexImage1D(GL_TEXTURE_1D, level, internal_format, x, y, width, border);
  }
  return 0;
}

int luaGlCopyTexSubImage(lua_State* L) {
  GlCall c(L, "CopyTexSubImage");
  int n = c.top();
  if (n < 5) c.argError();
  // The results are dropped: this pass puts every argument through number, even those past the
  // seventh, before any OpenGL call.
  for (int i = 1; i <= n; i++) c.number(i);
  GLint level = c.integer(1), x = c.integer(2), y = c.integer(3), xoffset = c.integer(4);
  GLint width = c.integer(5);
  // The 2D copy needs both a y offset (6) and a height (7); with exactly six arguments the copy is
  // 1D and the sixth is unused.
  if (n < 7) {
    glCopyTexSubImage1D(GL_TEXTURE_1D, level, xoffset, x, y, width);
  } else {
    glCopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, c.integer(6), x, y, width, c.integer(7));
  }
  return 0;
}
