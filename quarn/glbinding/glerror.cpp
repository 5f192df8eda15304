// The binding's own error flag, one more beside OpenGL's: read and cleared by gl.GetError.
#include "glerror.h"

#include "glbinding.h"

namespace {

GLenum gError = GL_NO_ERROR;

}  // namespace

void recordGlError(GLenum error) {
  if (gError == GL_NO_ERROR) gError = error;
}

GLenum takeGlError() {
  GLenum error = gError;
  gError = GL_NO_ERROR;
  return error != GL_NO_ERROR ? error : glGetError();
}

// OpenGL keeps one flag for each kind of error, at most: a few reads take them all, and a
// driver that kept answering cannot hold the loop.
void clearGlErrors() {
  gError = GL_NO_ERROR;
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
  }
}
