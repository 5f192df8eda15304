// Display lists. Mesa faults in glEndList when a call list, or a call list after an
// evaluator call, was compiled between Begin and End, so the binding keeps such calls from it and
// sets the error OpenGL gives for a call it does not allow there; a call list between a Begin and
// End that are executed goes on to OpenGL, which allows it.
#include "gllists.h"

#include "glargs.h"
#include "glerror.h"
#include "glfunctions.h"
#include "glheld.h"

namespace {

bool gBeginInList = false;  // a Begin compiled into the list being made, its End not yet

}  // namespace

bool refusedInBegin() {
  if (gBeginInList) recordGlError(GL_INVALID_OPERATION);
  return gBeginInList;
}

// OpenGL answers LIST_INDEX but inside an executed Begin/End (a Begin compiled in COMPILE
// mode is not executed); unanswered, for a Begin inside one, the note stays as it was.
void noteListBegin() {
  GLint list = 0;
  glGetIntegerv(GL_LIST_INDEX, &list);
  if (list != 0) gBeginInList = true;
}

void noteListEnd() { gBeginInList = false; }

int luaGlGenLists(lua_State* L) {
  lua_pushnumber(L, glGenLists(GlCall(L, "GenLists").count(1)));
  return 1;
}

int luaGlNewList(lua_State* L) {
  GlCall c(L, "NewList");
  GLuint list = c.name(1);
  glNewList(list, c.enumArg(2));
  return 0;
}

// A list that ends inside a Begin it compiled gets that Begin's End first: Mesa faults in
// glEndList on such a list once a call list was compiled into it.
int luaGlEndList(lua_State* L) {
  if (gBeginInList) {
    glEnd();
    noteEnd();
  }
  glEndList();
  noteListEnd();
  return 0;
}

int luaGlCallList(lua_State* L) {
  GLuint list = static_cast<GLuint>(GlCall(L, "CallList").integer(1));
  if (!refusedInBegin()) glCallList(list);
  return 0;
}

int luaGlCallLists(lua_State* L) {
  GlCall c(L, "CallLists");
  c.table(1);
  GlArray<GLfloat> lists;
  size_t n = toFloatArray(L, 1, &lists);
  if (!refusedInBegin())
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
