/*
 * Draws in immediate mode through the fixed-function pipeline, setting the matrices, colour and
 * texture state it relies on in each call, and turning texturing off again before the swap.
 */
#include "bare_gl_frame.h"

#include <GL/glx.h>

void drawBareGlFrame(int width, int height, GLuint texture, float tu, float tv,
                     const std::vector<FloorQuad>& quads) {
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Pixel (0, 0) lands on (-1, 1), the top left, and (width, height) on (1, -1); the negative y
  // scale makes y grow downwards.
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / width, -2.0f / height, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glBegin(GL_QUADS);
  for (const FloorQuad& q : quads) {
    glTexCoord2f(0, 0);
    glVertex2i(q.left, q.top);
    glTexCoord2f(tu, 0);
    glVertex2i(q.right, q.top);
    glTexCoord2f(tu, tv);
    glVertex2i(q.right, q.bottom);
    glTexCoord2f(0, tv);
    glVertex2i(q.left, q.bottom);
  }
  glEnd();
  // Wrapping is stored in the texture object, so GL_CLAMP would otherwise stay on for later draws
  // with this texture.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glDisable(GL_TEXTURE_2D);
  glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}
