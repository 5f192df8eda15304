// Fixed-function state: capabilities, tests, blending, masks, rasterisation, buffers.
#include "glargs.h"
#include "glfunctions.h"

namespace {

// Lua numbers are doubles, while most of the calls below take GLfloat; the explicit cast marks the
// loss of precision as intended.
GLfloat toFloat(double value) { return static_cast<GLfloat>(value); }

}  // namespace

int luaGlAccum(lua_State* L) {
  GlCall c(L, "Accum");
  // Read in its own statement because C++ leaves the evaluation order of call arguments open: this
  // way argument 1 is always read before argument 2. The other functions here that keep a first
  // argument in a local get the same order from it.
  GLenum op = c.enumArg(1);
  glAccum(op, toFloat(c.number(2)));
  return 0;
}

int luaGlAlphaFunc(lua_State* L) {
  GlCall c(L, "AlphaFunc");
  GLenum func = c.enumArg(1);
  glAlphaFunc(func, toFloat(c.number(2)));
  return 0;
}

int luaGlBlendFunc(lua_State* L) {
  GlCall c(L, "BlendFunc");
  GLenum sfactor = c.enumArg(1);
  glBlendFunc(sfactor, c.enumArg(2));
  return 0;
}

int luaGlClear(lua_State* L) {
  // The buffer bits go through enumArg, as in PushAttrib, and not through mask, which the stencil,
  // index and stipple masks use.
  glClear(GlCall(L, "Clear").enumArg(1));
  return 0;
}

int luaGlClearAccum(lua_State* L) {
  GlCall c(L, "ClearAccum");
  // These four reads share one call, so they may run in any order; each names its own index, so
  // the values still reach the right parameters.
  glClearAccum(toFloat(c.number(1)), toFloat(c.number(2)), toFloat(c.number(3)),
               toFloat(c.number(4)));
  return 0;
}

int luaGlClearColor(lua_State* L) {
  GlCall c(L, "ClearColor");
  glClearColor(toFloat(c.number(1)), toFloat(c.number(2)), toFloat(c.number(3)),
               toFloat(c.number(4)));
  return 0;
}

int luaGlClearDepth(lua_State* L) {
  // glClearDepth takes a double, so the value is passed on without toFloat.
  glClearDepth(GlCall(L, "ClearDepth").number(1));
  return 0;
}

int luaGlClearIndex(lua_State* L) {
  glClearIndex(toFloat(GlCall(L, "ClearIndex").number(1)));
  return 0;
}

int luaGlClearStencil(lua_State* L) {
  glClearStencil(GlCall(L, "ClearStencil").integer(1));
  return 0;
}

int luaGlColorMask(lua_State* L) {
  GlCall c(L, "ColorMask");
  // Declarators in one declaration are initialised from left to right, so arguments 1 to 4 are
  // read in that order before OpenGL is called.
  bool r = c.boolean(1), g = c.boolean(2), b = c.boolean(3), a = c.boolean(4);
  glColorMask(r, g, b, a);
  return 0;
}

int luaGlColorMaterial(lua_State* L) {
  GlCall c(L, "ColorMaterial");
  GLenum face = c.enumArg(1);
  glColorMaterial(face, c.enumArg(2));
  return 0;
}

int luaGlCullFace(lua_State* L) {
  glCullFace(GlCall(L, "CullFace").enumArg(1));
  return 0;
}

int luaGlDepthFunc(lua_State* L) {
  glDepthFunc(GlCall(L, "DepthFunc").enumArg(1));
  return 0;
}

int luaGlDepthMask(lua_State* L) {
  glDepthMask(GlCall(L, "DepthMask").boolean(1));
  return 0;
}

int luaGlDepthRange(lua_State* L) {
  GlCall c(L, "DepthRange");
  // Both ends of the range stay doubles, and nothing here requires near to be below far: OpenGL
  // accepts a reversed range.
  double near_value = c.number(1);
  glDepthRange(near_value, c.number(2));
  return 0;
}

int luaGlDisable(lua_State* L) {
  glDisable(GlCall(L, "Disable").enumArg(1));
  return 0;
}

int luaGlDrawBuffer(lua_State* L) {
  glDrawBuffer(GlCall(L, "DrawBuffer").enumArg(1));
  return 0;
}

int luaGlEnable(lua_State* L) {
  glEnable(GlCall(L, "Enable").enumArg(1));
  return 0;
}

int luaGlFinish(lua_State* L) {
  glFinish();
  return 0;
}

int luaGlFlush(lua_State* L) {
  glFlush();
  return 0;
}

int luaGlFrontFace(lua_State* L) {
  glFrontFace(GlCall(L, "FrontFace").enumArg(1));
  return 0;
}

int luaGlHint(lua_State* L) {
  GlCall c(L, "Hint");
  GLenum target = c.enumArg(1);
  glHint(target, c.enumArg(2));
  return 0;
}

int luaGlIndexMask(lua_State* L) {
  glIndexMask(GlCall(L, "IndexMask").mask(1));
  return 0;
}

int luaGlIsEnabled(lua_State* L) {
  // The GLboolean becomes a Lua boolean, so a script can test it directly; a number 0 would count
  // as true in Lua.
  lua_pushboolean(L, glIsEnabled(GlCall(L, "IsEnabled").enumArg(1)));
  return 1;
}

int luaGlLineStipple(lua_State* L) {
  GlCall c(L, "LineStipple");
  GLint factor = c.integer(1);
  // The stipple pattern is 16 bits wide, so higher bits are dropped before the cast: 0x1f0f0
  // becomes 0xf0f0.
  glLineStipple(factor, static_cast<GLushort>(c.mask(2) & 0xffff));
  return 0;
}

int luaGlLineWidth(lua_State* L) {
  glLineWidth(toFloat(GlCall(L, "LineWidth").number(1)));
  return 0;
}

int luaGlLogicOp(lua_State* L) {
  glLogicOp(GlCall(L, "LogicOp").enumArg(1));
  return 0;
}

int luaGlPointSize(lua_State* L) {
  glPointSize(toFloat(GlCall(L, "PointSize").numberS(1)));
  return 0;
}

int luaGlPolygonMode(lua_State* L) {
  GlCall c(L, "PolygonMode");
  GLenum face = c.enumArg(1);
  glPolygonMode(face, c.enumArg(2));
  return 0;
}

int luaGlPolygonOffset(lua_State* L) {
  GlCall c(L, "PolygonOffset");
  GLfloat factor = toFloat(c.numberS(1));
  glPolygonOffset(factor, toFloat(c.numberS(2)));
  return 0;
}

// With no arguments to read, no GlCall is built, and extra ones from the script are ignored.
int luaGlPopAttrib(lua_State* L) {
  glPopAttrib();
  return 0;
}

int luaGlPushAttrib(lua_State* L) {
  glPushAttrib(GlCall(L, "PushAttrib").enumArg(1));
  return 0;
}

int luaGlReadBuffer(lua_State* L) {
  glReadBuffer(GlCall(L, "ReadBuffer").enumArg(1));
  return 0;
}

int luaGlScissor(lua_State* L) {
  GlCall c(L, "Scissor");
  // A negative width or height is not caught in this function; OpenGL refuses it with
  // GL_INVALID_VALUE and keeps the old box. Viewport works the same way.
  GLint x = c.integer(1), y = c.integer(2), width = c.integer(3), height = c.integer(4);
  glScissor(x, y, width, height);
  return 0;
}

int luaGlShadeModel(lua_State* L) {
  glShadeModel(GlCall(L, "ShadeModel").enumArg(1));
  return 0;
}

int luaGlStencilFunc(lua_State* L) {
  GlCall c(L, "StencilFunc");
  GLenum func = c.enumArg(1);
  // The reference value is read as a signed integer and the mask as bits, matching the differing
  // parameter types of glStencilFunc.
  GLint ref = c.integer(2);
  glStencilFunc(func, ref, c.mask(3));
  return 0;
}

int luaGlStencilMask(lua_State* L) {
  glStencilMask(GlCall(L, "StencilMask").mask(1));
  return 0;
}

int luaGlStencilOp(lua_State* L) {
  GlCall c(L, "StencilOp");
  // The order is that of glStencilOp: stencil test failed, depth test failed, both passed.
  GLenum fail = c.enumArg(1), zfail = c.enumArg(2), zpass = c.enumArg(3);
  glStencilOp(fail, zfail, zpass);
  return 0;
}

int luaGlViewport(lua_State* L) {
  GlCall c(L, "Viewport");
  GLint x = c.integer(1), y = c.integer(2), width = c.integer(3), height = c.integer(4);
  glViewport(x, y, width, height);
  return 0;
}
