// State queries. Every buffer OpenGL writes into is sized for the most it may write for
// the name asked, which is not always the number of values returned.
#include <algorithm>

#include "glargs.h"
#include "glerror.h"
#include "glfunctions.h"
#include "glheld.h"
#include "glpixels.h"
#include "lauxlib.h"

namespace {

// The number of values gl.Get, gl.GetArray and gl.GetConst return for a state.
int stateValueCount(GLenum pname) {
  // Callers read this many values from a buffer sized by stateWriteCount, so a count here must not
  // exceed that function's minimum of 16. A state not listed yields one value.
  switch (pname) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
      return 16;
    case GL_CURRENT_COLOR:
    case GL_CURRENT_TEXTURE_COORDS:
    case GL_CURRENT_RASTER_COLOR:
    case GL_CURRENT_RASTER_TEXTURE_COORDS:
    case GL_CURRENT_RASTER_POSITION:
    case GL_LIGHT_MODEL_AMBIENT:
    case GL_FOG_COLOR:
    case GL_ACCUM_CLEAR_VALUE:
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
    case GL_MAP2_GRID_DOMAIN:
    case GL_TEXTURE_ENV_COLOR:
      return 4;
    case GL_CURRENT_NORMAL:
      return 3;
    case GL_POINT_SIZE_RANGE:
    case GL_POLYGON_MODE:
    case GL_DEPTH_RANGE:
    case GL_MAX_VIEWPORT_DIMS:
    case GL_MAP1_GRID_DOMAIN:
    case GL_MAP2_GRID_SEGMENTS:
      return 2;
    default:
      return 1;
  }
}

// States whose value is a bit pattern. luaGlGet returns these as a string of bits; luaGlGetArray
// and luaGlGetConst do not make the distinction.
bool isMaskState(GLenum pname) {
  return pname == GL_LINE_STIPPLE_PATTERN || pname == GL_STENCIL_VALUE_MASK ||
         pname == GL_STENCIL_WRITEMASK || pname == GL_INDEX_WRITEMASK;
}

// Values OpenGL may write for a state: 16 covers every fixed-size state (LINE_WIDTH_RANGE
// writes 2 although one is returned); the format lists are as long as OpenGL says.
size_t stateWriteCount(GLenum pname) {
  // The length of these lists depends on the driver, so each has a second state that holds its
  // count, which must be asked first.
  GLenum count_name = 0;
  switch (pname) {
    case 0x86A3:
      count_name = 0x86A2;
      break;  // COMPRESSED_TEXTURE_FORMATS
    case 0x87FF:
      count_name = 0x87FE;
      break;  // PROGRAM_BINARY_FORMATS
    case 0x8DF8:
      count_name = 0x8DF9;
      break;  // SHADER_BINARY_FORMATS
    default:
      return 16;
  }
  // Starts at 0 because OpenGL leaves the variable untouched when it does not know the name.
  GLint count = 0;
  glGetIntegerv(count_name, &count);
  // A count of 40 gives 40; a count of 3, or no answer, gives 16. The sign test keeps a negative
  // count from becoming a huge size_t.
  return std::max<size_t>(16, count > 0 ? static_cast<size_t>(count) : 0);
}

// The count is in elements, so the double and integer queries share it.
template <class T>
void allocState(lua_State* L, GlArray<T>* values, GLenum pname) {
  allocArray(L, values, stateWriteCount(pname));
}

// Relies on the ten map names having consecutive values, from I_TO_I to A_TO_A.
bool isPixelMap(GLenum map) { return map >= GL_PIXEL_MAP_I_TO_I && map <= GL_PIXEL_MAP_A_TO_A; }

}  // namespace

int luaGlGet(lua_State* L) {
  GLenum pname = GlCall(L, "Get").enumArg(1);
  // Read as an integer to keep the bits, and returned as one string, so the path below never sees
  // a mask.
  if (isMaskState(pname)) {
    GLint mask = 0;
    glGetIntegerv(pname, &mask);
    lua_pushstring(L, maskToBitString(mask));
    return 1;
  }
  GlArray<GLdouble> values;
  allocState(L, &values, pname);
  glGetDoublev(pname, values.data);
  int n = stateValueCount(pname);
  // A matrix state pushes 16 results, so stack room is secured before the first push.
  luaL_checkstack(L, n, "too many results");
  for (int i = 0; i < n; i++) lua_pushnumber(L, values.data[i]);
  return n;
}

int luaGlGetArray(lua_State* L) {
  GLenum pname = GlCall(L, "GetArray").enumArg(1);
  GlArray<GLdouble> values;
  allocState(L, &values, pname);
  glGetDoublev(pname, values.data);
  pushNumberTable(L, values.data, stateValueCount(pname));
  return 1;
}

int luaGlGetConst(lua_State* L) {
  GLenum pname = GlCall(L, "GetConst").enumArg(1);
  GlArray<GLint> values;
  allocState(L, &values, pname);
  // The values are constants, so they are fetched as integers. POLYGON_MODE, for one, returns two
  // names, for front and back faces.
  glGetIntegerv(pname, values.data);
  int n = stateValueCount(pname);
  luaL_checkstack(L, n, "too many results");
  for (int i = 0; i < n; i++) pushConstantName(L, values.data[i]);
  return n;
}

int luaGlGetClipPlane(lua_State* L) {
  GLenum plane = GlCall(L, "GetClipPlane").enumArg(1);
  // OpenGL writes nothing for a plane it rejects, so the script then gets four zeros.
  GLdouble equation[4] = {0, 0, 0, 0};
  glGetClipPlane(plane, equation);
  pushNumberTable(L, equation, 4);
  return 1;
}

int luaGlGetError(lua_State* L) {
  GLenum error = takeGlError();
  // Named directly because 0 is also the value of other constants, such as POINTS and ZERO, and a
  // lookup by value could not tell them apart.
  if (error == GL_NO_ERROR)
    lua_pushstring(L, "NO_ERROR");
  else
    pushConstantName(L, static_cast<int>(error));
  return 1;
}

int luaGlGetLight(lua_State* L) {
  GlCall c(L, "GetLight");
  GLenum light = c.enumArg(1), pname = c.enumArg(2);
  // Four floats are the most glGetLightfv writes for a light parameter. The zeros are what a
  // script sees when OpenGL rejects a name.
  GLfloat values[4] = {0, 0, 0, 0};
  glGetLightfv(light, pname, values);
  int n = 1;
  if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_POSITION)
    n = 4;
  else if (pname == GL_SPOT_DIRECTION)
    n = 3;
  pushNumberTable(L, values, n);
  return 1;
}

int luaGlGetMaterial(lua_State* L) {
  GlCall c(L, "GetMaterial");
  GLenum face = c.enumArg(1), pname = c.enumArg(2);
  GLfloat values[4] = {0, 0, 0, 0};
  glGetMaterialfv(face, pname, values);
  // SHININESS is a single value; a name OpenGL rejects also gives a table of one number, 0.
  int n = 1;
  if (pname == GL_AMBIENT || pname == GL_DIFFUSE || pname == GL_SPECULAR || pname == GL_EMISSION)
    n = 4;
  else if (pname == GL_COLOR_INDEXES)
    n = 3;
  pushNumberTable(L, values, n);
  return 1;
}

// The map's size name is the map's value plus the distance between the two groups.
int luaGlGetPixelMap(lua_State* L) {
  GLenum map = GlCall(L, "GetPixelMap").enumArg(1);
  // R_TO_R lies six past I_TO_I, so its size name lies six past I_TO_I_SIZE. A name that is no map
  // borrows the size of R_TO_R, and the error for it comes from glGetPixelMapfv.
  GLenum size_name = isPixelMap(map) ? map - GL_PIXEL_MAP_I_TO_I + GL_PIXEL_MAP_I_TO_I_SIZE
                                     : GL_PIXEL_MAP_R_TO_R_SIZE;
  GLint size = 0;
  glGetIntegerv(size_name, &size);
  // OpenGL writes as many floats as the map has entries, so this one count sizes both the buffer
  // and the returned table.
  size_t n = size > 0 ? static_cast<size_t>(size) : 0;
  GlArray<GLfloat> values;
  allocArray(L, &values, n);
  glGetPixelMapfv(map, values.data);
  pushNumberTable(L, values.data, n);
  return 1;
}

// Reads through the pointer only within memory this binding handed to OpenGL, in that
// memory's own element type; a pointer to anything else returns nothing.
int luaGlGetPointer(lua_State* L) {
  GlCall c(L, "GetPointer");
  GLenum pname = c.enumArg(1);
  long long wanted = truncToInt64(c.number(2));
  void* p = nullptr;
  glGetPointerv(pname, &p);
  size_t offset = 0;
  const HeldArray* held = findHeld(p, &offset);
  // Also taken for a null pointer, which findHeld answers with null. The script gets no result at
  // all, not an empty table.
  if (held == nullptr) return 0;
  // Cannot wrap around: findHeld reports an offset below the array's count. In an array of 12
  // elements with the pointer at offset 4, 8 remain, so a request for 100 returns 8.
  size_t available = held->count - offset;
  // Zero or a negative request gives an empty table. The sign is tested first because the cast
  // would turn a negative number into a huge one.
  size_t n = wanted > 0 ? std::min<size_t>(available, static_cast<unsigned long long>(wanted)) : 0;
  lua_createtable(L, tablePresize(n), 0);
  for (size_t i = 0; i < n && i < 0x7fffffff; i++) {
    size_t at = offset + i;
    double value = 0;
    switch (held->type) {
      case HeldType::kDouble:
        value = static_cast<const GLdouble*>(held->data)[at];
        break;
      case HeldType::kBoolean:
        value = static_cast<const GLboolean*>(held->data)[at];
        break;
      case HeldType::kUint:
        value = static_cast<const GLuint*>(held->data)[at];
        break;
      case HeldType::kFloat:
        value = static_cast<const GLfloat*>(held->data)[at];
        break;
    }
    setTableNumber(L, static_cast<int>(i + 1), value);
  }
  return 1;
}

int luaGlGetString(lua_State* L) {
  // OpenGL returns null for a name it does not know, which becomes nil. The text stays OpenGL's
  // property; lua_pushstring makes its own copy.
  const GLubyte* text = glGetString(GlCall(L, "GetString").enumArg(1));
  if (text != nullptr)
    lua_pushstring(L, reinterpret_cast<const char*>(text));
  else
    lua_pushnil(L);
  return 1;
}

int luaGlGetTexEnv(lua_State* L) {
  GlCall c(L, "GetTexEnv");
  GLenum pname = c.enumArg(1);
  if (pname == GL_TEXTURE_ENV_MODE) {
    GLint mode[4] = {0, 0, 0, 0};
    glGetTexEnviv(GL_TEXTURE_ENV, pname, mode);
    pushConstantName(L, mode[0]);
  } else if (pname == GL_TEXTURE_ENV_COLOR) {
    GLfloat color[4] = {0, 0, 0, 0};
    glGetTexEnvfv(GL_TEXTURE_ENV, pname, color);
    // The color is returned as one table, while the mode above is returned as a constant's name.
    pushNumberTable(L, color, 4);
  } else {
    c.stringError();
  }
  return 1;
}

int luaGlGetTexGen(lua_State* L) {
  GlCall c(L, "GetTexGen");
  GLenum coord = c.enumArg(1), pname = c.enumArg(2);
  if (pname == GL_TEXTURE_GEN_MODE) {
    GLint mode[4] = {0, 0, 0, 0};
    glGetTexGeniv(coord, pname, mode);
    pushConstantName(L, mode[0]);
  } else {
    // Any name but the mode is read as a plane of four coefficients, in doubles. When OpenGL
    // rejects the name, the table holds four zeros.
    GLdouble plane[4] = {0, 0, 0, 0};
    glGetTexGendv(coord, pname, plane);
    pushNumberTable(L, plane, 4);
  }
  return 1;
}

int luaGlGetTexImage(lua_State* L) {
  GlCall c(L, "GetTexImage");
  GLenum target = c.enumArg(1);
  GLint level = c.integer(2);
  GLenum format = c.enumArg(3);
  // Only formats that formatComponents counts exactly may pass, since the buffer is sized with it.
  // BGR would count as 1 component while OpenGL writes 3.
  switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_RGB:
    case GL_RGBA:
    case GL_LUMINANCE:
    case GL_LUMINANCE_ALPHA:
      break;
    default:
      c.stringError();
  }
  // The starting values stand when OpenGL does not answer: no width or height means an empty
  // image, and depth 1 a flat one.
  GLint width = 0, height = 0, depth = 1;
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(target, level, 0x8071 /* TEXTURE_DEPTH */, &depth);
  int components = formatComponents(format);
  // Sized under the pack state, so skipped pixels and row padding are included. Depth is raised to
  // at least 1 because imageBytes returns 0 for a depth of 0, whatever the width and height.
  size_t bytes =
      checkedImageBytes(c, true, width, height, std::max(depth, 1), components, sizeof(GLfloat));
  GlArray<GLfloat> pixels;
  // The extra element keeps the buffer from being empty. A 2 × 2 RGB image under the default pack
  // state takes 48 bytes, so 13 floats are allocated and 12 returned.
  allocArray(L, &pixels, bytes / sizeof(GLfloat) + 1);
  glGetTexImage(target, level, format, GL_FLOAT, pixels.data);
  size_t n = width > 0 && height > 0 ? static_cast<size_t>(components) *
                                           static_cast<size_t>(width) * static_cast<size_t>(height)
                                     : 0;
  // The count n comes from the image's size and the buffer from the pack state; the smaller one
  // bounds the read.
  pushNumberTable(L, pixels.data, std::min(n, pixels.count));
  return 1;
}

int luaGlGetTexLevelParameter(lua_State* L) {
  GlCall c(L, "GetTexLevelParameter");
  GLenum target = c.uncheckedEnum(1);
  GLint level = c.integer(2);
  GLenum pname = c.uncheckedEnum(3);
  // One number is returned, and it is 0 when OpenGL rejects the target, level or name.
  GLfloat values[4] = {0, 0, 0, 0};
  glGetTexLevelParameterfv(target, level, pname, values);
  lua_pushnumber(L, values[0]);
  return 1;
}

int luaGlGetTexParameter(lua_State* L) {
  GlCall c(L, "GetTexParameter");
  GLenum target = c.uncheckedEnum(1), pname = c.uncheckedEnum(2);
  // The result's form follows the name: a table for the border color, a number for the priority
  // and a constant's name for the rest, such as the filters and wrap modes.
  if (pname == GL_TEXTURE_BORDER_COLOR) {
    GLfloat color[4] = {0, 0, 0, 0};
    glGetTexParameterfv(target, pname, color);
    pushNumberTable(L, color, 4);
  } else if (pname == GL_TEXTURE_PRIORITY) {
    GLfloat priority[4] = {0, 0, 0, 0};
    glGetTexParameterfv(target, pname, priority);
    lua_pushnumber(L, priority[0]);
  } else {
    // Fetched as an integer because the value is looked up as a constant.
    GLint value[4] = {0, 0, 0, 0};
    glGetTexParameteriv(target, pname, value);
    pushConstantName(L, value[0]);
  }
  return 1;
}
