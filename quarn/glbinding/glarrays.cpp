// Vertex arrays: the six pointer functions, client state, and drawing from the arrays.
// Every array handed over is held (glheld.h) while OpenGL may still read it, and draws are
// checked against the enabled arrays' lengths so OpenGL never reads past them, nor reads
// an enabled array that is not one of them.
#include "glargs.h"
#include "glbegin.h"
#include "glfunctions.h"
#include "glheld.h"

namespace {

template <class T>
HeldArray* hold(lua_State* L, GlArray<T>* values, HeldType type, int components) {
  void* data = values->data;
  values->data = nullptr;  // owned by the held array from here on
  return newHeldArray(L, data, values->count, type, components);
}

// "T values and N size, or M values": a flat table with its size, or a matrix whose row
// width is the size.
HeldArray* readSizedArray(const GlCall& c, GLint* size) {
  lua_State* L = c.state();
  c.table(1);
  GlArray<GLdouble> values;
  if (c.isNumber(2)) {
    *size = c.integer(2);
    toDoubleArray(L, 1, &values);
  } else {
    int width = 0;
    if (toDoubleMatrix(L, 1, &values, &width) < 0) c.argError();
    *size = width;
  }
  return hold(L, &values, HeldType::kDouble, *size);
}

// The vertices that may be drawn: first + count of them, or ArrayElement's index + 1.
// With no array enabled nothing is read, but OpenGL still goes through every vertex.
void checkVertices(const GlCall& c, long long first, long long count, long long limit) {
  if (count <= 0) return;
  if (limit == kNoArrayEnabled) limit = kMaxCount;
  if (first < 0 || first + count > limit) c.argError();
}

// The six arrays of OpenGL 1.1; any other number reaches OpenGL as a name it does not know.
// Mesa takes more here, among them an array of point sizes that it answers no query about, so
// the draws could not count it, and that it reads at 0 once enabled.
GLenum clientArray(GLenum array) {
  switch (array) {
    case GL_VERTEX_ARRAY:
    case GL_NORMAL_ARRAY:
    case GL_COLOR_ARRAY:
    case GL_INDEX_ARRAY:
    case GL_TEXTURE_COORD_ARRAY:
    case GL_EDGE_FLAG_ARRAY:
      return array;
    default:
      return kUnknownEnum;
  }
}

}  // namespace

int luaGlColorPointer(lua_State* L) {
  GLint size = 0;
  HeldArray* array = readSizedArray(GlCall(L, "ColorPointer"), &size);
  glColorPointer(size, GL_DOUBLE, 0, array->data);
  settleHeld(kColorSlot, array);
  return 0;
}

int luaGlTexCoordPointer(lua_State* L) {
  GLint size = 0;
  HeldArray* array = readSizedArray(GlCall(L, "TexCoordPointer"), &size);
  glTexCoordPointer(size, GL_DOUBLE, 0, array->data);
  settleHeld(kTexCoordSlot, array);
  return 0;
}

int luaGlVertexPointer(lua_State* L) {
  GLint size = 0;
  HeldArray* array = readSizedArray(GlCall(L, "VertexPointer"), &size);
  glVertexPointer(size, GL_DOUBLE, 0, array->data);
  settleHeld(kVertexSlot, array);
  return 0;
}

int luaGlNormalPointer(lua_State* L) {
  GlCall c(L, "NormalPointer");
  c.table(1);
  GlArray<GLdouble> values;
  int width = 0;
  if (toDoubleMatrix(L, 1, &values, &width) < 0) toDoubleArray(L, 1, &values);
  HeldArray* array = hold(L, &values, HeldType::kDouble, 3);
  glNormalPointer(GL_DOUBLE, 0, array->data);
  settleHeld(kNormalSlot, array);
  return 0;
}

int luaGlIndexPointer(lua_State* L) {
  GlCall c(L, "IndexPointer");
  c.table(1);
  GlArray<GLdouble> values;
  toDoubleArray(L, 1, &values);
  HeldArray* array = hold(L, &values, HeldType::kDouble, 1);
  glIndexPointer(GL_DOUBLE, 0, array->data);
  settleHeld(kIndexSlot, array);
  return 0;
}

int luaGlEdgeFlagPointer(lua_State* L) {
  GlCall c(L, "EdgeFlagPointer");
  c.table(1);
  GlArray<GLboolean> flags;
  toBooleanArray(L, 1, &flags);
  HeldArray* array = hold(L, &flags, HeldType::kBoolean, 1);
  glEdgeFlagPointer(0, array->data);
  settleHeld(kEdgeFlagSlot, array);
  return 0;
}

int luaGlEnableClientState(lua_State* L) {
  glEnableClientState(clientArray(GlCall(L, "EnableClientState").enumArg(1)));
  return 0;
}

int luaGlDisableClientState(lua_State* L) {
  glDisableClientState(GlCall(L, "DisableClientState").enumArg(1));
  return 0;
}

int luaGlPushClientAttrib(lua_State* L) {
  glPushClientAttrib(GlCall(L, "PushClientAttrib").enumArg(1));
  return 0;
}

int luaGlPopClientAttrib(lua_State* L) {
  glPopClientAttrib();
  settleVertexSlots();
  return 0;
}

int luaGlArrayElement(lua_State* L) {
  GlCall c(L, "ArrayElement");
  GLint i = c.integer(1);
  checkVertices(c, i, 1, drawVertexLimit());
  glArrayElement(i);
  madeArrayElement(i);
  return 0;
}

int luaGlDrawArrays(lua_State* L) {
  GlCall c(L, "DrawArrays");
  GLenum mode = c.enumArg(1);
  GLint first = c.integer(2), count = c.integer(3);
  checkVertices(c, first, count, drawVertexLimit());
  if (!refused(Guarded::kDraw) && !oneVertexDraw(mode, count)) glDrawArrays(mode, first, count);
  return 0;
}

int luaGlDrawElements(lua_State* L) {
  GlCall c(L, "DrawElements");
  GLenum mode = c.enumArg(1);
  c.table(2);
  GlArray<GLint> indices;
  size_t n = toIntArray(L, 2, &indices);
  long long limit = drawVertexLimit();
  for (size_t i = 0; i < n; i++) checkVertices(c, static_cast<GLuint>(indices.data[i]), 1, limit);
  if (refused(Guarded::kDraw) || oneVertexDraw(mode, static_cast<long long>(n))) return 0;
  glDrawElements(mode, static_cast<GLsizei>(n < 0x7fffffff ? n : 0x7fffffff), GL_UNSIGNED_INT,
                 indices.data);
  return 0;
}
