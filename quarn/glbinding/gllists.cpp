// Display lists. Mesa faults in glEndList when a call list, or a call list after an
// evaluator call, was compiled between Begin and End, so the binding keeps such calls from it and
// sets the error OpenGL gives for a call it does not allow there; a call list between a Begin and
// End that are executed goes on to OpenGL, which allows it. It faults there too on a list
// compiled with COMPILE_AND_EXECUTE where an evaluated mesh ran and a call list ran nothing
// (a name that is no list, 0, the list itself while new), itself or in a list it called: in
// such a list a mesh and call lists do not mix, and a call list that runs nothing is kept
// from it, the same way.
#include "gllists.h"

#include "glargs.h"
#include "glerror.h"
#include "glfunctions.h"
#include "glheld.h"

namespace {

bool gBeginInList = false;  // a Begin compiled into the list being made, its End not yet
GLint gListMode = 0;        // the mode of the list being made, 0 when none
bool gListRanMesh = false;  // while it is compiled and executed: an EvalMesh ran
bool gListRanCall = false;  // a call list ran

// A call kept from OpenGL, with the error OpenGL gives where it does not allow a call.
bool refuse() {
  recordGlError(GL_INVALID_OPERATION);
  return true;
}

// A call list after a mesh ran, or one that runs nothing, while a list is compiled and
// executed. Asked after refusedInBegin: an executed Begin while a list is compiled is one
// the list holds, so the queries are never made inside an executed Begin/End, where
// OpenGL refuses them but allows a call list.
bool refusedAsNoList(GLuint list) {
  if (gListMode != GL_COMPILE_AND_EXECUTE) return false;
  return (gListRanMesh || !glIsList(list)) && refuse();
}

// CallLists' names as OpenGL makes them: the list base plus each value as an integer.
bool refusedAsNoList(const GLfloat* values, size_t n) {
  if (gListMode != GL_COMPILE_AND_EXECUTE) return false;
  if (gListRanMesh) return refuse();
  GLint base = 0;
  glGetIntegerv(GL_LIST_BASE, &base);
  for (size_t i = 0; i < n; i++) {
    double value = values[i];
    bool is_integer = value > -2147483649.0 && value < 2147483648.0;
    if (!is_integer) return refuse();
    if (refusedAsNoList(GLuint(base) + GLuint(GLint(value)))) return true;
  }
  return false;
}

}  // namespace

bool refusedMeshAfterCall() {
  if (gListMode != GL_COMPILE_AND_EXECUTE) return false;
  if (gListRanCall) return refuse();
  gListRanMesh = true;
  return false;
}

bool refusedInBegin() { return gBeginInList && refuse(); }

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
  // A NewList that failed inside an executed Begin/End has set the error these add to.
  GLint index = 0, mode = 0;
  glGetIntegerv(GL_LIST_INDEX, &index);
  if (index != 0) glGetIntegerv(GL_LIST_MODE, &mode);
  if (gListMode == 0) {  // a NewList inside a list fails, and the list goes on
    gListMode = mode;
    gListRanMesh = gListRanCall = false;
  }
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
  gListMode = 0;
  gListRanMesh = gListRanCall = false;
  return 0;
}

int luaGlCallList(lua_State* L) {
  GLuint list = static_cast<GLuint>(GlCall(L, "CallList").integer(1));
  if (refusedInBegin() || refusedAsNoList(list)) return 0;
  gListRanCall = gListMode == GL_COMPILE_AND_EXECUTE;
  glCallList(list);
  return 0;
}

int luaGlCallLists(lua_State* L) {
  GlCall c(L, "CallLists");
  c.table(1);
  GlArray<GLfloat> lists;
  size_t n = toFloatArray(L, 1, &lists);
  GLsizei count = static_cast<GLsizei>(n < 0x7fffffff ? n : 0x7fffffff);
  if (refusedInBegin() || refusedAsNoList(lists.data, size_t(count))) return 0;
  gListRanCall = gListMode == GL_COMPILE_AND_EXECUTE;
  glCallLists(count, GL_FLOAT, lists.data);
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
