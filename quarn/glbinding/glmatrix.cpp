// The matrix stacks and the transformations.
#include "glargs.h"
#include "glfunctions.h"

namespace {

// A 4 × 4 matrix from a table of at least 16 numbers, column-major as OpenGL takes it.
void readMatrix16(const GlCall& c, GlArray<GLdouble>* m) {
  c.table(1);
  // glLoadMatrixd and glMultMatrixd read 16 doubles unconditionally, so a shorter table ends in
  // the argument error. In column-major order the translation sits in table entries 13, 14 and 15.
  if (toDoubleArray(c.state(), 1, m) < 16) c.argError();
}

}  // namespace

int luaGlMatrixMode(lua_State* L) {
  glMatrixMode(GlCall(L, "MatrixMode").enumArg(1));
  return 0;
}

int luaGlLoadIdentity(lua_State* L) {
  glLoadIdentity();
  return 0;
}

int luaGlLoadMatrix(lua_State* L) {
  GlArray<GLdouble> m;
  readMatrix16(GlCall(L, "LoadMatrix"), &m);
  glLoadMatrixd(m.data);
  return 0;
}

int luaGlMultMatrix(lua_State* L) {
  GlArray<GLdouble> m;
  readMatrix16(GlCall(L, "MultMatrix"), &m);
  // The new matrix is multiplied on the right of the current one, so it acts on vertices before
  // the transformations already there.
  glMultMatrixd(m.data);
  return 0;
}

int luaGlPushMatrix(lua_State* L) {
  glPushMatrix();
  return 0;
}

int luaGlPopMatrix(lua_State* L) {
  // With one matrix left on the current mode's stack, OpenGL records a stack underflow and keeps
  // that matrix.
  glPopMatrix();
  return 0;
}

int luaGlOrtho(lua_State* L) {
  GlCall c(L, "Ortho");
  // Reading into locals fixes the order of the argument checks; C++ leaves the evaluation order of
  // a call's arguments open.
  double left = c.numberS(1), right = c.numberS(2), bottom = c.numberS(3), top = c.numberS(4);
  double near_value = c.numberS(5), far_value = c.numberS(6);
  glOrtho(left, right, bottom, top, near_value, far_value);
  return 0;
}

int luaGlFrustum(lua_State* L) {
  GlCall c(L, "Frustum");
  double left = c.number(1), right = c.number(2), bottom = c.number(3), top = c.number(4);
  double near_value = c.number(5), far_value = c.number(6);
  // Near and far must both be positive here, unlike in glOrtho; otherwise OpenGL records an error
  // and leaves the matrix alone.
  glFrustum(left, right, bottom, top, near_value, far_value);
  return 0;
}

int luaGlRotate(lua_State* L) {
  GlCall c(L, "Rotate");
  double angle = c.number(1), x = c.number(2), y = c.number(3), z = c.number(4);
  // The angle is in degrees, and OpenGL normalizes the axis.
  glRotated(angle, x, y, z);
  return 0;
}

int luaGlScale(lua_State* L) {
  GlCall c(L, "Scale");
  double x = c.number(1), y = c.number(2), z = c.number(3);
  glScaled(x, y, z);
  return 0;
}

int luaGlTranslate(lua_State* L) {
  GlCall c(L, "Translate");
  double x = c.number(1), y = c.number(2), z = c.number(3);
  glTranslated(x, y, z);
  return 0;
}
