// The record of Begin/End and of the list being made. It follows what OpenGL takes: a NewList
// is asked back from OpenGL; a Begin opens when OpenGL opens one (one of the ten primitives of
// OpenGL 1.1, no Begin open already), executed when no list is made, else compiled into the
// list; an End or the list's end closes it. Inside an executed Begin OpenGL refuses every
// change of the arrays (a call, or a list called there, that would make one), so the count of
// vertices taken at the Begin holds until its End. With no context, which answers nothing, a
// NewList is noted as asked.
//
// What the binding keeps from OpenGL, and where, is the table kRefusals below; besides it:
// - ArrayElement, DrawArrays and DrawElements beyond what every enabled array holds, or with an
//   enabled array the binding does not hold, get their argument error (glarrays.cpp), counted
//   against drawVertexLimit: else OpenGL reads past the arrays, or at 0.
// - An EndList while a Begin compiled into the list is open ends that Begin first: Mesa faults
//   in glEndList on such a list once a call list was compiled into it.
// - In a list, a Begin of one vertex, of a primitive that takes more, is padded to them with
//   copies of it at its End, as Mesa pads it when it compiles the list, and a draw from the
//   arrays of one such vertex is left out (oneVertexDraw), as the padded one draws nothing:
//   Mesa reserved three indices a vertex, and wrote the fourth of a padded QUADS or
//   QUAD_STRIP past the block.
// - What a call into the scripts left open, and once Lua has closed what a finaliser left, is
//   ended (endScriptGlCalls): else the engine's own drawing goes on inside it. While either is
//   open the engine is told (watchScriptGlCalls), so that it makes no OpenGL objects there.
#include "glbegin.h"

#include <string>

#include "glbinding.h"
#include "glerror.h"
#include "glheld.h"

namespace {

struct Phase {
  GLenum list_mode = 0;          // of the list being made: 0 (none), COMPILE or COMPILE_AND_EXECUTE
  GLuint list = 0;               // its name
  bool in_begin = false;         // a Begin is open: executed when no list is made, else in the list
  GLenum begin_mode = 0;         // its primitive
  long long begin_vertices = 0;  // what the arrays served at an executed Begin
  bool ran_mesh = false;         // in a list compiled and executed: an EvalMesh ran
  bool ran_call = false;         // and a call list ran
  // Of a Begin in the list: the vertices it was given and the last of them, and the vertex
  // array at its start (compiled and executed, the arrays cannot change in it).
  int vertices = 0;
  GLdouble last[4] = {0, 0, 0, 0};
  int last_size = 0;
  const HeldArray* vertex_array = nullptr;
  size_t vertex_offset = 0;
};

Phase gPhase;
void (*gWatcher)(bool is_open) = nullptr;

bool isOpen(const Phase& p) { return p.list_mode != 0 || p.in_begin; }
bool beginsInList(const Phase& p) { return p.list_mode != 0 && p.in_begin; }

// The vertices each of the ten primitives takes to draw anything.
const int kMinimumVertices[] = {1, 2, 2, 2, 3, 3, 3, 4, 4, 3};

void padOneVertexBegin() {
  const Phase& p = gPhase;
  if (p.vertices != 1) return;
  for (int i = 1; i < kMinimumVertices[p.begin_mode]; i++) {
    if (p.last_size == 2)
      glVertex2dv(p.last);
    else if (p.last_size == 3)
      glVertex3dv(p.last);
    else
      glVertex4dv(p.last);
  }
}

// Tells the watcher when the scripts' first Begin or list opens, or their last one ends.
class OpenWatch {
 public:
  OpenWatch() : was_open_(isOpen(gPhase)) {}
  ~OpenWatch() {
    if (gWatcher != nullptr && isOpen(gPhase) != was_open_) gWatcher(!was_open_);
  }

 private:
  bool was_open_;
};

// What a refusal may depend on besides the state.
struct Facts {
  GLenum mode;
  const CalledLists* lists;
};

bool executedBegin(const Phase& p) { return p.in_begin && p.list_mode == 0; }

// A call list that runs nothing: a name that is no list (0, the list itself while new), or a
// value that is no integer. Asked only while a list is made, so outside any executed Begin.
bool runsNothing(const CalledLists& lists) {
  if (lists.values == nullptr) return !glIsList(lists.list);
  GLint base = 0;
  glGetIntegerv(GL_LIST_BASE, &base);
  for (size_t i = 0; i < lists.count; i++) {
    double value = lists.values[i];
    bool is_integer = value > -2147483649.0 && value < 2147483648.0;
    if (!is_integer || !glIsList(GLuint(base) + GLuint(GLint(value)))) return true;
  }
  return false;
}

bool notAPrimitive(const Phase&, const Facts& f) { return f.mode > GL_POLYGON; }
bool beginInList(const Phase& p, const Facts&) { return p.list_mode != 0 && p.in_begin; }
bool listWithoutBegin(const Phase& p, const Facts&) { return p.list_mode != 0 && !p.in_begin; }
bool meshRanInExecutedList(const Phase& p, const Facts&) {
  return p.list_mode == GL_COMPILE_AND_EXECUTE && p.ran_mesh;
}
bool callRanInExecutedList(const Phase& p, const Facts&) {
  return p.list_mode == GL_COMPILE_AND_EXECUTE && p.ran_call;
}
bool callOfNothingInExecutedList(const Phase& p, const Facts& f) {
  return p.list_mode == GL_COMPILE_AND_EXECUTE && runsNothing(*f.lists);
}

// Each refusal: the call, the state it is refused in, the error recorded for it (what OpenGL
// gives a call it does not allow there), and above it the fault it prevents. Rows are asked in
// order, so a row's queries are made only where the rows before it let the call through.
struct Refusal {
  Guarded call;
  bool (*in)(const Phase&, const Facts&);
  GLenum error;
};

const Refusal kRefusals[] = {
    // OpenGL after 1.1 takes some other numbers (adjacency) and refuses others (patches): the
    // record could not follow, and a Begin it got wrong let a draw read an array at 0.
    {Guarded::kBegin, notAPrimitive, GL_INVALID_ENUM},
    // Mesa faults in glEndList on a list with a call list between a Begin and its End,
    {Guarded::kCallList, beginInList, GL_INVALID_OPERATION},
    // and on one with an evaluator call there once a call list follows it.
    {Guarded::kEvaluate, beginInList, GL_INVALID_OPERATION},
    // An End of no Begin of the list ends the executed Begin the list is called in, unseen:
    // OpenGL then takes changes of the arrays, and a draw read an array at 0.
    {Guarded::kEnd, listWithoutBegin, GL_INVALID_OPERATION},
    // Mesa faults in glEndList on a list compiled and executed where an evaluated mesh ran and
    // a call list ran nothing, itself or in a list it called: there a mesh and call lists do
    // not mix, and a call list that runs nothing is refused.
    {Guarded::kCallList, meshRanInExecutedList, GL_INVALID_OPERATION},
    {Guarded::kEvalMesh, callRanInExecutedList, GL_INVALID_OPERATION},
    {Guarded::kCallList, callOfNothingInExecutedList, GL_INVALID_OPERATION},
    // Mesa compiles a draw from the arrays between a Begin and its End as a primitive of its
    // own there, and wrote past its index buffer for one of one vertex of QUADS or QUAD_STRIP.
    {Guarded::kDraw, beginInList, GL_INVALID_OPERATION},
};

}  // namespace

bool refused(Guarded call, const CalledLists* lists, GLenum mode) {
  const Facts facts{mode, lists};
  for (const Refusal& r : kRefusals) {
    if (r.call != call || !r.in(gPhase, facts)) continue;
    recordGlError(r.error);
    return true;
  }
  return false;
}

void ran(Guarded call) {
  if (gPhase.list_mode != GL_COMPILE_AND_EXECUTE) return;
  if (call == Guarded::kCallList) gPhase.ran_call = true;
  if (call == Guarded::kEvalMesh) gPhase.ran_mesh = true;
}

// OpenGL refuses a Begin inside a Begin; the one open goes on.
void beginPrimitive(GLenum mode) {
  if (refused(Guarded::kBegin, nullptr, mode)) return;
  OpenWatch watch;
  bool opens = !gPhase.in_begin;
  if (opens && gPhase.list_mode == 0) gPhase.begin_vertices = heldVertexLimit();
  if (opens && gPhase.list_mode != 0)
    gPhase.vertex_array = enabledVertexArray(&gPhase.vertex_offset);
  glBegin(mode);
  if (!opens) return;
  gPhase.in_begin = true;
  gPhase.begin_mode = mode;
  gPhase.vertices = 0;
}

void endPrimitive() {
  if (refused(Guarded::kEnd)) return;
  OpenWatch watch;
  if (beginsInList(gPhase)) padOneVertexBegin();
  glEnd();
  gPhase.in_begin = false;
}

void madeVertex(const GLdouble* v, int size) {
  if (!beginsInList(gPhase)) return;
  gPhase.vertices++;
  gPhase.last_size = size;
  for (int i = 0; i < size; i++) gPhase.last[i] = v[i];
}

// The vertex the element gave, read from the array the binding holds; none when the vertex
// array is off.
void madeArrayElement(GLint i) {
  if (!beginsInList(gPhase)) return;
  size_t offset = gPhase.vertex_offset;
  const HeldArray* a = gPhase.vertex_array;
  if (gPhase.list_mode == GL_COMPILE) a = enabledVertexArray(&offset);
  if (a == nullptr) return;
  int size = a->components < 4 ? a->components : 4;
  madeVertex(static_cast<const GLdouble*>(a->data) + offset + size_t(i) * a->components, size);
}

bool oneVertexDraw(GLenum mode, long long count) {
  return gPhase.list_mode != 0 && !gPhase.in_begin && mode <= GL_POLYGON && count == 1 &&
         kMinimumVertices[mode] > 1;
}

// With no context current, OpenGL writes no answer.
bool contextAnswers() {
  GLint nesting = 0;
  glGetIntegerv(GL_MAX_LIST_NESTING, &nesting);
  return nesting > 0;
}

// OpenGL refuses a NewList while a list is made (that list goes on) and inside an executed
// Begin; otherwise it is asked whether it took the list. With no context current (the
// window has gone, at the end) it takes nothing and answers nothing: the list is noted as
// one would have taken it, so that what the scripts leave open there is named all the same.
void newList(GLuint list, GLenum mode) {
  glNewList(list, mode);
  if (gPhase.list_mode != 0 || gPhase.in_begin) return;
  OpenWatch watch;
  GLint index = 0, made = 0;
  if (contextAnswers()) {
    glGetIntegerv(GL_LIST_INDEX, &index);
    if (index != 0) glGetIntegerv(GL_LIST_MODE, &made);
  } else if (list != 0 && (mode == GL_COMPILE || mode == GL_COMPILE_AND_EXECUTE)) {
    index = static_cast<GLint>(list);
    made = static_cast<GLint>(mode);
  }
  gPhase = Phase{};
  gPhase.list_mode = static_cast<GLenum>(made);
  gPhase.list = static_cast<GLuint>(index);
}

void endList() {
  OpenWatch watch;
  if (gPhase.list_mode != 0 && gPhase.in_begin) endPrimitive();
  glEndList();
  if (gPhase.list_mode != 0) gPhase = Phase{};
}

long long drawVertexLimit() {
  return executedBegin(gPhase) ? gPhase.begin_vertices : heldVertexLimit();
}

void endScriptGlCalls() {
  if (gPhase.list_mode != 0)
    endList();
  else if (gPhase.in_begin)
    endPrimitive();
}

void watchScriptGlCalls(void (*changed)(bool is_open)) { gWatcher = changed; }

namespace {

const char* const kPrimitives[] = {"POINTS",     "LINES",          "LINE_LOOP",    "LINE_STRIP",
                                   "TRIANGLES",  "TRIANGLE_STRIP", "TRIANGLE_FAN", "QUADS",
                                   "QUAD_STRIP", "POLYGON"};

}  // namespace

bool openScriptGlCalls(std::string* opened, std::string* ending) {
  if (!isOpen(gPhase)) return false;
  std::string list = "gl.NewList(" + std::to_string(gPhase.list) + ")";
  std::string begin = std::string("gl.Begin('") + kPrimitives[gPhase.begin_mode] + "')";
  bool both = gPhase.list_mode != 0 && gPhase.in_begin;
  if (opened) *opened = both ? list + " and " + begin : gPhase.in_begin ? begin : list;
  if (ending) *ending = both ? "gl.End and gl.EndList" : gPhase.in_begin ? "gl.End" : "gl.EndList";
  return true;
}
