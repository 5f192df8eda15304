// The window and OpenGL context of the gl tests and of the gl fuzz target.
#include "gl_context.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <initializer_list>

bool makeGlContextCurrent() {
  static bool current = [] {
    // A loaded X server may refuse a connection for a moment: try for a few seconds.
    Display* display = nullptr;
    for (int attempt = 0; attempt < 50 && display == nullptr; attempt++) {
      display = XOpenDisplay(nullptr);
      if (display == nullptr) usleep(100000);
    }
    if (display == nullptr) return false;
    int attributes[] = {GLX_RGBA,
                        GLX_DOUBLEBUFFER,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_ALPHA_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        16,
                        GLX_STENCIL_SIZE,
                        8,
                        None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) return false;
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes wa = {};
    wa.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    Window window = XCreateWindow(display, root, 0, 0, kSide, kSide, 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap, &wa);
    XMapWindow(display, window);
    XSync(display, False);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    XFree(visual);
    return context != nullptr && glXMakeCurrent(display, window, context);
  }();
  return current;
}

void resetClientArrays() {
  // With the six, the arrays that names joined by commas reach: OpenGL 1.4's two and Mesa's
  // point sizes.
  for (GLenum array : std::initializer_list<GLenum>{
           GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY, GL_TEXTURE_COORD_ARRAY,
           GL_EDGE_FLAG_ARRAY, GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY, GLenum(0x8B9C)})
    glDisableClientState(array);
  glVertexPointer(4, GL_FLOAT, 0, nullptr);
  glNormalPointer(GL_FLOAT, 0, nullptr);
  glColorPointer(4, GL_FLOAT, 0, nullptr);
  glIndexPointer(GL_FLOAT, 0, nullptr);
  glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
  glEdgeFlagPointer(0, nullptr);
}
