// OpenGL errors for calls the binding keeps from OpenGL where OpenGL itself would refuse
// them but its driver would fault: gl.GetError reports them as OpenGL's own.
#ifndef QUARN_GLERROR_H
#define QUARN_GLERROR_H

#include <GL/gl.h>

// Sets the binding's error flag unless it is set already, as OpenGL keeps the first error.
void recordGlError(GLenum error);

// The binding's error if one is set (then clears it), else glGetError.
GLenum takeGlError();

#endif
