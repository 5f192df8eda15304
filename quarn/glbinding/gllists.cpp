// Display lists.
#include "glargs.h"
#include "glfunctions.h"

int luaGlGenLists(lua_State* L) {
  lua_pushnumber(L, glGenLists(GlCall(L, "GenLists").count(1)));
  return 1;
}

int luaGlNewList(lua_State* L) {
  GlCall c(L, "NewList");
  GLuint list = static_cast<GLuint>(c.integer(1));
  glNewList(list, c.enumArg(2));
  return 0;
}

int luaGlEndList(lua_State* L) {
  glEndList();
  return 0;
}

int luaGlCallList(lua_State* L) {
  glCallList(static_cast<GLuint>(GlCall(L, "CallList").integer(1)));
  return 0;
}

int luaGlCallLists(lua_State* L) {
  GlCall c(L, "CallLists");
  c.table(1);
  GlArray<GLfloat> lists;
  size_t n = toFloatArray(L, 1, &lists);
  glCallLists(static_cast<GLsizei>(n < 0x7fffffff ? n : 0x7fffffff), GL_FLOAT, lists.data);
  return 0;
}

int luaGlDeleteLists(lua_State* L) {
  GlCall c(L, "DeleteLists");
  GLuint list = static_cast<GLuint>(c.integer(1));
  glDeleteLists(list, c.count(2));
  return 0;
}

int luaGlIsList(lua_State* L) {
  lua_pushboolean(L, glIsList(static_cast<GLuint>(GlCall(L, "IsList").integer(1))));
  return 1;
}

int luaGlListBase(lua_State* L) {
  glListBase(static_cast<GLuint>(GlCall(L, "ListBase").integer(1)));
  return 0;
}
