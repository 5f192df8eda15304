// A window with an OpenGL context of the program's own, on the X server DISPLAY names.
#ifndef QUARN_TESTS_GL_CONTEXT_H
#define QUARN_TESTS_GL_CONTEXT_H

// One double-buffered 64 × 64 RGBA window with depth and stencil, made current for the
// whole program; false when there is none.
constexpr int kSide = 64;
bool makeGlContextCurrent();

// Every client array off and pointing nowhere, as in a new context.
void resetClientArrays();

#endif
