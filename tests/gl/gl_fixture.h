// A Lua state with the gl table, over a current OpenGL context of its own.
#ifndef QUARN_TESTS_GL_FIXTURE_H
#define QUARN_TESTS_GL_FIXTURE_H

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_context.h"
#include "lua.h"

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a chunk; returns "" or the error message.
  std::string run(const std::string& code);
  // The same, without the chunk position that luaL_error puts before the message.
  std::string error(const std::string& code);
  // Runs a chunk that returns one number / string.
  double number(const std::string& code);
  std::string text(const std::string& code);

  // The pixel at (x, y) of the back buffer, origin bottom left, as 0..255 RGBA.
  std::vector<int> pixel(int x, int y);

  lua_State* L = nullptr;
};

#endif
