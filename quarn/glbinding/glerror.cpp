// The binding's own error flag, one more beside OpenGL's: read and cleared by gl.GetError.
#include "glerror.h"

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
