// Begin/End and the list being made, as OpenGL took them: the binding's one record of both,
// the calls that change them, and the calls it keeps from OpenGL in them (glbegin.cpp holds
// the table of what is refused where).
#ifndef QUARN_GLBEGIN_H
#define QUARN_GLBEGIN_H

#include <GL/gl.h>

#include <cstddef>

// glBegin, glEnd, glNewList and glEndList, each noted as OpenGL takes it; a Begin or End that
// the table refuses is not made.
void beginPrimitive(GLenum mode);
void endPrimitive();
void newList(GLuint list, GLenum mode);
void endList();

// Call after gl.Vertex hands OpenGL a vertex of size values, and after ArrayElement: in a list,
// a Begin that ends with one vertex, of a primitive that takes more, is padded with copies.
void madeVertex(const GLdouble* v, int size);
void madeArrayElement(GLint i);

// True for a draw from the arrays, in a list outside its Begin, of one vertex of a primitive
// that takes more, which draws nothing: the caller leaves it out.
bool oneVertexDraw(GLenum mode, long long count);

// The vertices a draw may read from the arrays: inside a Begin that OpenGL executes, where it
// takes no change of the arrays and answers no queries, the count taken at the Begin;
// elsewhere the count the arrays serve now (heldVertexLimit, glheld.h).
long long drawVertexLimit();

// The calls a refusal applies to.
enum class Guarded { kBegin, kEnd, kCallList, kEvaluate, kEvalMesh, kDraw };

// The lists a CallList or CallLists runs: one list (values null), or count values that OpenGL
// offsets by the list base.
struct CalledLists {
  GLuint list;
  const GLfloat* values;
  size_t count;
};

// True, with the error OpenGL gives there recorded for gl.GetError, when the table keeps the
// call from OpenGL in the current state; lists for a call list, mode for a Begin.
bool refused(Guarded call, const CalledLists* lists = nullptr, GLenum mode = 0);

// Call for a call list or an EvalMesh that the table let through, as it goes to OpenGL.
void ran(Guarded call);

#endif
