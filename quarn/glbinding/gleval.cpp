// Evaluators: maps, grids and evaluation.
#include <algorithm>
#include <limits>

#include "glargs.h"
#include "glbegin.h"
#include "glfunctions.h"

namespace {

// Values a control point of an evaluator target has.
int mapComponents(GLenum target) {
  switch (target) {
    case GL_MAP1_COLOR_4:
    case GL_MAP1_TEXTURE_COORD_4:
    case GL_MAP1_VERTEX_4:
    case GL_MAP2_COLOR_4:
    case GL_MAP2_TEXTURE_COORD_4:
    case GL_MAP2_VERTEX_4:
      return 4;
    case GL_MAP1_NORMAL:
    case GL_MAP1_TEXTURE_COORD_3:
    case GL_MAP1_VERTEX_3:
    case GL_MAP2_NORMAL:
    case GL_MAP2_TEXTURE_COORD_3:
    case GL_MAP2_VERTEX_3:
      return 3;
    case GL_MAP1_TEXTURE_COORD_2:
    case GL_MAP2_TEXTURE_COORD_2:
      return 2;
    default:
      return 1;
  }
}

// The steps OpenGL takes over a grid's points first to last: one a point, and one for the
// line itself, which it walks also when it is empty. Its counter must pass last, which it
// never does for the largest GLint: then the steps are counted as too many.
long long gridSteps(GLint first, GLint last) {
  if (last == std::numeric_limits<GLint>::max()) return kMaxCount + 1;
  return (last < first ? 0 : static_cast<long long>(last) - first + 1) + 1;
}

}  // namespace

int luaGlMap(lua_State* L) {
  GlCall c(L, "Map");
  GLenum target = c.enumArg(1);
  double u1 = c.number(2), u2 = c.number(3);
  int components = mapComponents(target);
  if (c.top() > 5) {
    double v1 = c.number(4), v2 = c.number(5);
    c.table(6);
    GlArray<GLdouble> points;
    int width = 0;
    int rows = toDoubleMatrix(L, 6, &points, &width);
    if (rows < 0) c.argError();
    int uorder = width / components;
    glMap2d(target, u1, u2, components, uorder, v1, v2, components * uorder, rows, points.data);
  } else {
    c.table(4);
    GlArray<GLdouble> points;
    size_t n = toDoubleArray(L, 4, &points);
    GLint order = static_cast<GLint>(std::min<size_t>(n / components, 0x7fffffff));
    glMap1d(target, u1, u2, components, order, points.data);
  }
  return 0;
}

int luaGlMapGrid(lua_State* L) {
  GlCall c(L, "MapGrid");
  GLint un = c.integer(1);
  double u1 = c.number(2), u2 = c.number(3);
  if (c.top() <= 5) {
    glMapGrid1d(un, u1, u2);
  } else {
    GLint vn = c.integer(4);
    double v1 = c.number(5), v2 = c.number(6);
    glMapGrid2d(un, u1, u2, vn, v1, v2);
  }
  return 0;
}

int luaGlEvalCoord(lua_State* L) {
  GlCall c(L, "EvalCoord");
  if (c.isTable(1)) {
    GlArray<GLdouble> u;
    size_t n = toDoubleArray(L, 1, &u, 2);
    if (refused(Guarded::kEvaluate)) return 0;
    if (n == 1)
      glEvalCoord1dv(u.data);
    else
      glEvalCoord2dv(u.data);
    return 0;
  }
  int n = c.top();
  double u = n >= 1 ? c.number(1) : 0, v = n >= 2 ? c.number(2) : 0;
  if (n == 0 || refused(Guarded::kEvaluate)) return 0;
  if (n >= 2)
    glEvalCoord2d(u, v);
  else
    glEvalCoord1d(u);
  return 0;
}

int luaGlEvalMesh(lua_State* L) {
  GlCall c(L, "EvalMesh");
  GLenum mode = c.enumArg(1);
  int n = c.top();
  if (n < 3) c.argError();
  for (int i = 2; i <= n; i++) c.number(i);
  GLint i1 = c.integer(2), i2 = c.integer(3);
  bool two = n > 4;
  GLint j1 = two ? c.integer(4) : 0, j2 = two ? c.integer(5) : 0;
  c.checkCount(two ? gridSteps(i1, i2) * gridSteps(j1, j2) : gridSteps(i1, i2));
  if (refused(Guarded::kEvalMesh)) return 0;
  ran(Guarded::kEvalMesh);
  if (two)
    glEvalMesh2(mode, i1, i2, j1, j2);
  else
    glEvalMesh1(mode, i1, i2);
  return 0;
}

int luaGlEvalPoint(lua_State* L) {
  GlCall c(L, "EvalPoint");
  int n = c.top();
  GLint i = n >= 1 ? c.integer(1) : 0;
  GLint j = n >= 2 ? c.integer(2) : 0;
  if (refused(Guarded::kEvaluate)) return 0;
  if (n == 1)
    glEvalPoint1(i);
  else
    glEvalPoint2(i, j);
  return 0;
}

// The order comes first, so the buffer holds every value OpenGL writes for any query.
int luaGlGetMap(lua_State* L) {
  GlCall c(L, "GetMap");
  GLenum target = c.enumArg(1), query = c.enumArg(2);
  GLint order[2] = {1, 1};
  glGetMapiv(target, GL_ORDER, order);
  size_t n = static_cast<size_t>(mapComponents(target)) *
             static_cast<size_t>(std::max(order[0], 0)) *
             static_cast<size_t>(std::max(order[1], 0));
  GlArray<GLdouble> values;
  allocArray(L, &values, std::max<size_t>(n, 4));
  glGetMapdv(target, query, values.data);
  pushNumberTable(L, values.data, n);
  return 1;
}
