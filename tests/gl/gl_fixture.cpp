/*
 * Gives each test a new Lua state with the gl table, over an OpenGL context set to known values.
 * SetUp pushes the server attributes and TearDown pops them, so a test may change them freely. The
 * helpers run a chunk under lua_pcall, turn a failure into a returned string or a recorded test
 * failure, and pop what they read, which keeps the Lua stack level between calls. Pixels are read
 * straight from OpenGL, without the binding.
 */
#include "gl_fixture.h"

#include "glbinding.h"
#include "glerror.h"
#include "lauxlib.h"
#include "lualib.h"

void GlTest::SetUp() {
  ASSERT_TRUE(makeGlContextCurrent()) << "no OpenGL context (is DISPLAY set?)";
  // A known starting state: each test begins like a fresh context.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, 0, kSide, kSide);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  // OpenGL holds an error until it is read, so a leftover one would surface in the test's first
  // gl.GetError().
  while (glGetError() != GL_NO_ERROR) {
  }
  L = luaL_newstate();
  luaL_openlibs(L);
  int top = lua_gettop(L);
  registerGlTable(L);
  ASSERT_EQ(top, lua_gettop(L));
}

void GlTest::TearDown() {
  // L is still null if SetUp stopped at the context assertion; googletest calls TearDown even
  // then.
  if (L != nullptr) lua_close(L);
  endScriptGlCalls();  // as the engine does once Lua has closed
  glRenderMode(GL_RENDER);
  resetClientArrays();
  glPopAttrib();
  while (takeGlError() != GL_NO_ERROR) {  // the binding's errors, then OpenGL's
  }
}

std::string GlTest::run(const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
    lua_pop(L, 1);
    return message;
  }
  return "";
}

std::string GlTest::error(const std::string& code) {
  std::string message = run(code);
  // For "[string \"gl.Enable(3553)\"]:1: incorrect ...", end finds "]:", the search from end + 2
  // skips the line number 1, and the text after ": " remains. Messages without a position pass
  // through unchanged.
  if (message.rfind("[string ", 0) == 0) {
    size_t end = message.find("]:");
    size_t colon = end == std::string::npos ? end : message.find(": ", end + 2);
    if (colon != std::string::npos) message = message.substr(colon + 2);
  }
  return message;
}

double GlTest::number(const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
    return -1e300;
  }
  double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

std::string GlTest::text(const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    std::string message = std::string("error: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  std::string value = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  lua_pop(L, 1);
  return value;
}

std::vector<int> GlTest::pixel(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return {rgba[0], rgba[1], rgba[2], rgba[3]};
}
