// Immediate mode: Begin/End and the per-vertex values.
#include "glargs.h"
#include "glbegin.h"
#include "glfunctions.h"

namespace {

// The values of a variable form: the table at 1, or the numeric arguments from 1, of which
// the first max_checked must be numbers and the first four are kept in args. Returns how
// many values there are (all of the table, or the count of arguments).
size_t readValues(const GlCall& c, GlArray<GLdouble>* table, double args[4], int max_checked) {
  // A table is converted whole and args stays untouched, so callers pick their pointer by the same
  // isTable(1) test.
  if (c.isTable(1)) return toDoubleArray(c.state(), 1, table);
  int n = c.top();
  // Arguments past max_checked are counted but not checked: Color(1, 0, 0, 1, 'x') returns 5 with
  // four values kept, and the caller takes its four-value branch.
  for (int i = 1; i <= n && i <= max_checked; i++) {
    double value = c.number(i);
    if (i <= 4) args[i - 1] = value;
  }
  return static_cast<size_t>(n);
}

}  // namespace

int luaGlBegin(lua_State* L) {
  beginPrimitive(GlCall(L, "Begin").enumArg(1));
  return 0;
}

int luaGlEnd(lua_State*) {
  endPrimitive();
  return 0;
}

int luaGlColor(lua_State* L) {
  GlCall c(L, "Color");
  GlArray<GLdouble> table;
  double args[4] = {0, 0, 0, 0};
  size_t n = readValues(c, &table, args, 4);
  // v may point into table, so the array has to live in this function until the OpenGL call has
  // read it.
  const double* v = c.isTable(1) ? table.data : args;
  if (n == 3)
    glColor3dv(v);
  else if (n >= 4)
    glColor4dv(v);
  return 0;
}

int luaGlRasterPos(lua_State* L) {
  GlCall c(L, "RasterPos");
  GlArray<GLdouble> table;
  double args[4] = {0, 0, 0, 0};
  size_t n = readValues(c, &table, args, 4);
  const double* v = c.isTable(1) ? table.data : args;
  if (n == 2)
    glRasterPos2dv(v);
  else if (n == 3)
    glRasterPos3dv(v);
  else if (n >= 4)
    glRasterPos4dv(v);
  return 0;
}

int luaGlVertex(lua_State* L) {
  GlCall c(L, "Vertex");
  int top = c.top();
  if (top == 0) c.argError();
  GlArray<GLdouble> table;
  double args[4] = {0, 0, 0, 0};
  // A lone number is an argument error, while a table of one value passes here and then makes no
  // vertex.
  if (!c.isTable(1) && top == 1) c.argError();
  size_t n = readValues(c, &table, args, top);
  const double* v = c.isTable(1) ? table.data : args;
  if (n == 2)
    glVertex2dv(v);
  else if (n == 3)
    glVertex3dv(v);
  else if (n >= 4)
    glVertex4dv(v);
  // Follows the OpenGL call with the size that call used, six values giving 4, so that the copies
  // endPrimitive pads with match what the list holds.
  if (n >= 2) madeVertex(v, n < 4 ? int(n) : 4);
  return 0;
}

int luaGlTexCoord(lua_State* L) {
  GlCall c(L, "TexCoord");
  if (c.top() == 0) c.argError();
  GlArray<GLdouble> table;
  double args[4] = {0, 0, 0, 0};
  size_t n = readValues(c, &table, args, 4);
  const double* v = c.isTable(1) ? table.data : args;
  // Tables and arguments differ past four: a table of five sets nothing, five arguments set the
  // first four.
  if (c.isTable(1) && n > 4) return 0;
  switch (n < 4 ? n : 4) {
    case 1:
      glTexCoord1dv(v);
      break;
    case 2:
      glTexCoord2dv(v);
      break;
    case 3:
      glTexCoord3dv(v);
      break;
    case 4:
      glTexCoord4dv(v);
      break;
    default:
      break;
  }
  return 0;
}

int luaGlNormal(lua_State* L) {
  GlCall c(L, "Normal");
  if (c.isTable(1)) {
    GlArray<GLdouble> v;
    // glNormal3dv reads three values, so a shorter table must not reach it; of a longer one the
    // rest is ignored.
    if (toDoubleArray(L, 1, &v) < 3) c.argError();
    glNormal3dv(v.data);
  } else {
    double nx = c.number(1), ny = c.number(2), nz = c.number(3);
    glNormal3d(nx, ny, nz);
  }
  return 0;
}

int luaGlRect(lua_State* L) {
  GlCall c(L, "Rect");
  if (c.isTable(1)) {
    c.table(2);
    GlArray<GLdouble> v1, v2;
    toDoubleArray(L, 1, &v1, 2);
    toDoubleArray(L, 2, &v2, 2);
    glRectdv(v1.data, v2.data);
  } else {
    // Read in declarations, which run left to right, so the arguments are checked in order; inside
    // the call C++ would leave that order open.
    double x1 = c.number(1), y1 = c.number(2), x2 = c.number(3), y2 = c.number(4);
    glRectd(x1, y1, x2, y2);
  }
  return 0;
}

int luaGlIndex(lua_State* L) {
  GlCall c(L, "Index");
  if (c.isTable(1)) {
    GlArray<GLdouble> v;
    toDoubleArray(L, 1, &v, 1);
    glIndexdv(v.data);
  } else {
    glIndexd(c.number(1));
  }
  return 0;
}

int luaGlEdgeFlag(lua_State* L) {
  GlCall c(L, "EdgeFlag");
  if (c.isTable(1)) {
    GlArray<GLboolean> v;
    toBooleanArray(L, 1, &v, 1);
    glEdgeFlagv(v.data);
  } else {
    glEdgeFlag(c.boolean(1));
  }
  return 0;
}
