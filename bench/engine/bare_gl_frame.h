// A frame drawn with OpenGL alone in the current context: the floor the engine's
// frame is measured against. Apart from the engine's headers: GLX's pull in Xlib's.
#ifndef QUARN_BENCH_BARE_GL_FRAME_H
#define QUARN_BENCH_BARE_GL_FRAME_H

#include <GL/gl.h>

#include <vector>

struct FloorQuad {
  int left, top, right, bottom;  // right and bottom exclusive
};

// Clears, sets the window's pixel projection, draws every quad in one glBegin with the
// texture's corner (tu, tv) stretched over it, and swaps.
void drawBareGlFrame(int width, int height, GLuint texture, float tu, float tv,
                     const std::vector<FloorQuad>& quads);

#endif  // QUARN_BENCH_BARE_GL_FRAME_H
