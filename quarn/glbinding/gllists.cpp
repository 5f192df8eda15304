// Display lists. The list being made and the calls refused in it are kept by glbegin.cpp.
#include "glargs.h"
#include "glbegin.h"
#include "glfunctions.h"

// Pushes the first name of a consecutive run, or 0 when OpenGL made no lists.
int luaGlGenLists(lua_State* L) {
  lua_pushnumber(L, glGenLists(GlCall(L, "GenLists").count(1)));
  return 1;
}

int luaGlNewList(lua_State* L) {
  GlCall c(L, "NewList");
  GLuint list = c.name(1);
  newList(list, c.enumArg(2));
  return 0;
}

int luaGlEndList(lua_State*) {
  endList();
  return 0;
}

int luaGlCallList(lua_State* L) {
  GLuint list = static_cast<GLuint>(GlCall(L, "CallList").integer(1));
  CalledLists lists{list, nullptr, 0};
  // The check comes before ran and before OpenGL: a refused call returns no results and is not
  // recorded as run.
  if (refused(Guarded::kCallList, &lists)) return 0;
  ran(Guarded::kCallList);
  glCallList(list);
  return 0;
}

int luaGlCallLists(lua_State* L) {
  GlCall c(L, "CallLists");
  c.table(1);
  GlArray<GLfloat> lists;
  size_t n = toFloatArray(L, 1, &lists);
  // GLsizei is a signed 32-bit count, so a longer table is cut to its largest value instead of
  // turning negative.
  GLsizei count = static_cast<GLsizei>(n < 0x7fffffff ? n : 0x7fffffff);
  // Built from count, not n, so the check covers exactly the lists OpenGL will run.
  CalledLists called{0, lists.data, size_t(count)};
  if (refused(Guarded::kCallList, &called)) return 0;
  ran(Guarded::kCallList);
  glCallLists(count, GL_FLOAT, lists.data);
  return 0;
}

// Deletes consecutive names: a first list of 5 and a count of 3 remove 5, 6 and 7.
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
