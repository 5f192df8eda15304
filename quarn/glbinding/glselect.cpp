// Selection and feedback: the render modes, the name stack and the two buffers. OpenGL
// writes a buffer until the render mode returns to RENDER, so each buffer is held until a
// later buffer replaces it (glheld.h).
#include "glargs.h"
#include "glfunctions.h"
#include "glheld.h"

// The result is a table of size values: size is bounded as an image is (kMaxValues),
// and the feedback buffer alike.
int luaGlSelectBuffer(lua_State* L) {
  GlCall c(L, "SelectBuffer");
  GLint size = c.integer(1);
  size_t count = size > 0 ? static_cast<size_t>(size) : 0;
  if (count > kMaxValues) c.argError();
  lua_createtable(L, static_cast<int>(count), 0);
  GLuint* buffer = static_cast<GLuint*>(allocZeroed(L, count, sizeof(GLuint)));
  HeldArray* held = newHeldArray(L, buffer, count, HeldType::kUint, 1);
  glSelectBuffer(size, buffer);
  // Read before settling: a buffer that OpenGL refused is freed there.
  for (size_t i = 0; i < count; i++) setTableNumber(L, static_cast<int>(i + 1), buffer[i]);
  settleHeld(kSelectSlot, held);
  return 1;
}

int luaGlFeedbackBuffer(lua_State* L) {
  GlCall c(L, "FeedbackBuffer");
  GLint size = c.integer(1);
  GLenum type = c.enumArg(2);
  size_t count = size > 0 ? static_cast<size_t>(size) : 0;
  if (count > kMaxValues) c.argError();
  GLfloat* buffer = static_cast<GLfloat*>(allocZeroed(L, count, sizeof(GLfloat)));
  HeldArray* held = newHeldArray(L, buffer, count, HeldType::kFloat, 1);
  glFeedbackBuffer(size, type, buffer);
  settleHeld(kFeedbackSlot, held);
  return 0;
}

int luaGlRenderMode(lua_State* L) {
  glRenderMode(GlCall(L, "RenderMode").enumArg(1));
  return 0;
}

int luaGlInitNames(lua_State* L) {
  glInitNames();
  return 0;
}

int luaGlLoadName(lua_State* L) {
  glLoadName(static_cast<GLuint>(GlCall(L, "LoadName").integer(1)));
  return 0;
}

int luaGlPushName(lua_State* L) {
  glPushName(static_cast<GLuint>(GlCall(L, "PushName").integer(1)));
  return 0;
}

int luaGlPopName(lua_State* L) {
  glPopName();
  return 0;
}

int luaGlPassThrough(lua_State* L) {
  glPassThrough(static_cast<GLfloat>(GlCall(L, "PassThrough").numberS(1)));
  return 0;
}
