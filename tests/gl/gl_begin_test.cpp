// The binding's record of Begin/End and of the list being made follows what OpenGL took,
// whichever call changed it: a draw reads only arrays the binding holds, what the scripts
// left open is named, watched and ended, and new scripts start without the old ones' errors.
// Each case starts with every array off.
#include "gl_fixture.h"
#include "glbinding.h"
#include "lauxlib.h"
#include "lualib.h"

namespace {

const std::string kHeld =
    "gl.VertexPointer({{-1, -1}, {1, -1}, {1, 1}}) gl.EnableClientState('VERTEX_ARRAY') ";

struct Case {
  std::string calls;
  const char* refused;  // the function refused with its argument error, or nullptr
  const char* error;    // what gl.GetError gives first after the calls
};

}  // namespace

class GlBeginTest : public GlTest {
 protected:
  void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      resetClientArrays();
      std::string want =
          c.refused ? std::string("incorrect argument to function 'gl.") + c.refused + "'" : "";
      EXPECT_EQ(want, error(c.calls)) << c.calls;
      EXPECT_EQ(c.error, text("return gl.GetError()")) << c.calls;
      endScriptGlCalls();
      // OpenGL keeps a flag for each kind of error at most: one that never clears is a fault.
      int reads = 0;
      while (text("return gl.GetError()") != "NO_ERROR" && ++reads < 16) {
      }
      ASSERT_LT(reads, 16) << c.calls;
    }
  }
};

// Names joined by commas reach arrays beyond OpenGL 1.1's six: 'FRONT_LEFT,RGB5_A1' is
// OpenGL 1.4's fog coordinates, 'FRONT_LEFT,TEXTURE_BLUE_SIZE' its secondary colours, which
// gl.Enable turns on, and 'STENCIL_FAIL,EDGE_FLAG_ARRAY_STRIDE' Mesa's point sizes. The binding
// holds none of them: OpenGL read them at 0.
TEST_F(GlBeginTest, ArraysBeyondTheSixAreCountedOrNeverEnabled) {
  const struct {
    const char* draw;
    const char* function;
  } draws[] = {
      {"gl.Begin('TRIANGLES') gl.ArrayElement(0) gl.End()", "ArrayElement"},
      {"gl.NewList(1, 'COMPILE') gl.DrawArrays('TRIANGLES', 0, 3) gl.EndList()", "DrawArrays"},
      {"gl.DrawElements('TRIANGLES', {0, 1, 2})", "DrawElements"},
  };
  const struct {
    std::string enable;
    bool counted;  // else OpenGL is not asked to enable it
  } enables[] = {
      {"gl.Enable('FRONT_LEFT,RGB5_A1')", true},
      {"gl.Enable('FRONT_LEFT,TEXTURE_BLUE_SIZE')", true},
      {"gl.NewList(2, 'COMPILE') gl.Enable('FRONT_LEFT,RGB5_A1') gl.EndList() gl.CallList(2)",
       true},
      {"gl.EnableClientState('FRONT_LEFT,RGB5_A1')", false},
      {"gl.EnableClientState('FRONT_LEFT,TEXTURE_BLUE_SIZE')", false},
      {"gl.EnableClientState('STENCIL_FAIL,EDGE_FLAG_ARRAY_STRIDE')", false},
  };
  std::vector<Case> cases;
  for (const auto& e : enables)
    for (const auto& d : draws)
      cases.push_back({kHeld + e.enable + " " + d.draw, e.counted ? d.function : nullptr,
                       e.counted ? "NO_ERROR" : "INVALID_ENUM"});
  // Off again, the array reads nothing.
  cases.push_back({kHeld + "gl.Enable('FRONT_LEFT,RGB5_A1') gl.Disable('FRONT_LEFT,RGB5_A1')"
                           " gl.DrawArrays('TRIANGLES', 0, 3)",
                   nullptr, "NO_ERROR"});
  expectCases(cases);
}

// A Begin that OpenGL refused opens nothing, so the arrays may change after it, also through
// gl.Enable and a list called; inside a Begin it took OpenGL refuses every change of them.
TEST_F(GlBeginTest, TheArraysCountAsOpenGlTookBeginAndTheirChanges) {
  const std::string draw_in_list =
      " gl.NewList(1, 'COMPILE') gl.DrawArrays('TRIANGLES', 0, 3) gl.EndList()";
  const std::string enabling_list =
      "gl.NewList(2, 'COMPILE') gl.Enable('COLOR_ARRAY') gl.EndList() ";
  expectCases({
      {kHeld + "gl.Begin('TEXTURE_2D') gl.Enable('COLOR_ARRAY')" + draw_in_list, "DrawArrays",
       "INVALID_ENUM"},
      {kHeld + "gl.Begin('TEXTURE_2D') gl.Enable('NORMAL_ARRAY')" + draw_in_list, "DrawArrays",
       "INVALID_ENUM"},
      {kHeld + enabling_list + "gl.Begin('TEXTURE_2D') gl.CallList(2)" + draw_in_list, "DrawArrays",
       "INVALID_ENUM"},
      {kHeld + "gl.Begin('TEXTURE_2D') gl.Enable('COLOR_ARRAY') gl.DrawArrays('TRIANGLES', 0, 3)",
       "DrawArrays", "INVALID_ENUM"},
      // A number that is no primitive of OpenGL 1.1 but one that later OpenGL takes: refused
      // as OpenGL 1.1 refuses it.
      {kHeld + "gl.Begin('QUAD_STRIP,TRIANGLES') gl.Enable('COLOR_ARRAY')" + draw_in_list,
       "DrawArrays", "INVALID_ENUM"},
      // Inside a Begin OpenGL took, the count taken at the Begin holds.
      {kHeld + "gl.Begin('TRIANGLES') gl.Enable('COLOR_ARRAY') gl.ArrayElement(0) gl.End()",
       nullptr, "INVALID_OPERATION"},
      {kHeld + enabling_list + "gl.Begin('TRIANGLES') gl.CallList(2) gl.ArrayElement(2) gl.End()",
       nullptr, "INVALID_OPERATION"},
      {kHeld + "gl.Begin('TRIANGLES') gl.Begin('POINTS') gl.ArrayElement(0) gl.End()", nullptr,
       "INVALID_OPERATION"},
      // An End of no Begin of the list is refused: called inside a Begin, the list would end
      // it, and what followed in the list would change the arrays.
      {kHeld + "gl.NewList(2, 'COMPILE') gl.End() gl.Enable('COLOR_ARRAY') gl.EndList()"
               " gl.Begin('POINTS') gl.CallList(2) gl.DrawArrays('TRIANGLES', 0, 3) gl.End()"
               " assert(not gl.IsEnabled('COLOR_ARRAY'))",
       nullptr, "INVALID_OPERATION"},
      // Compiled into a list, a Begin leaves the arrays free to change; one inside it opens
      // nothing, and the first End closes it.
      {kHeld + "gl.NewList(1, 'COMPILE') gl.Begin('TRIANGLES') gl.EnableClientState('COLOR_ARRAY')"
               " gl.ArrayElement(0)",
       "ArrayElement", "NO_ERROR"},
      {"gl.NewList(1, 'COMPILE') gl.Begin('TRIANGLES') gl.Begin('POINTS') gl.End() gl.CallList(2)"
       " gl.EndList()",
       nullptr, "NO_ERROR"},
  });
}

// A finaliser that runs while Lua closes may leave a Begin or a list open; the engine then
// draws and makes its textures, which a Begin would refuse a name.
TEST_F(GlBeginTest, WhatTheScriptsLeftOpenEndsOnceLuaHasClosed) {
  ASSERT_EQ("", run("gl.NewList(7, 'COMPILE') gl.Color(0, 1, 0) gl.EndList()"));
  const char* const left[] = {
      "gl.Begin('POINTS') gl.Vertex(0, 0)",
      "gl.NewList(1, 'COMPILE') gl.Color(0, 0, 1)",
      "gl.NewList(1, 'COMPILE_AND_EXECUTE') gl.Begin('POINTS') gl.Vertex(0, 0)",
      "gl.NewList(1, 'COMPILE') gl.CallList(7) gl.Begin('LINES') gl.Vertex(0, 0)",
  };
  for (const char* calls : left) {
    glDeleteLists(1, 1);
    ASSERT_EQ("", run(std::string("local p = newproxy(true) getmetatable(p).__gc = function() ") +
                      calls + " end keep = p"));
    lua_close(L);
    L = nullptr;
    endScriptGlCalls();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << calls;
    GLint list = -1;
    glGetIntegerv(GL_LIST_INDEX, &list);
    EXPECT_EQ(0, list) << calls;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    EXPECT_NE(0u, texture) << calls;
    glDeleteTextures(1, &texture);
    // The list left open was ended and can be called.
    glCallList(1);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << calls;
    L = luaL_newstate();
    luaL_openlibs(L);
    registerGlTable(L);
  }
}

namespace {

std::vector<bool> gWatched;  // what the watcher was told, in order
void noteWatched(bool is_open) { gWatched.push_back(is_open); }

}  // namespace

// The engine names what a call into the scripts left open in its error, and makes no OpenGL
// objects from the first Begin or list opened until the last one ends.
TEST_F(GlBeginTest, WhatTheScriptsHaveOpenIsNamedAndWatched) {
  const struct {
    const char* calls;
    const char* opened;  // nullptr: nothing is open after the calls
    const char* ending;
    std::vector<bool> watched;
  } cases[] = {
      {"gl.NewList(7, 'COMPILE')", "gl.NewList(7)", "gl.EndList", {true}},
      {"gl.Begin('QUADS') gl.Vertex(1, 2)", "gl.Begin('QUADS')", "gl.End", {true}},
      {"gl.NewList(7, 'COMPILE_AND_EXECUTE') gl.Begin('LINE_LOOP')",
       "gl.NewList(7) and gl.Begin('LINE_LOOP')",
       "gl.End and gl.EndList",
       {true}},
      {"gl.NewList(7, 'COMPILE') gl.Begin('POINTS') gl.End() gl.Begin('POLYGON')",
       "gl.NewList(7) and gl.Begin('POLYGON')",
       "gl.End and gl.EndList",
       {true}},
      {"gl.Begin('POINTS') gl.End() gl.Begin('TRIANGLES') gl.End()",
       nullptr,
       nullptr,
       {true, false, true, false}},
      {"gl.NewList(7, 'COMPILE') gl.Begin('POINTS') gl.EndList()", nullptr, nullptr, {true, false}},
      // What OpenGL refuses opens nothing: a Begin in a Begin, a list in a list or a Begin.
      {"gl.Begin('POINTS') gl.Begin('LINES') gl.NewList(3, 'COMPILE')",
       "gl.Begin('POINTS')",
       "gl.End",
       {true}},
      {"gl.NewList(7, 'COMPILE') gl.NewList(3, 'COMPILE')", "gl.NewList(7)", "gl.EndList", {true}},
      {"gl.Begin('TEXTURE_2D') gl.NewList(0, 'COMPILE') gl.NewList(3, 'RENDER') gl.End()"
       " gl.EndList()",
       nullptr,
       nullptr,
       {}},
  };
  watchScriptGlCalls(noteWatched);
  for (const auto& c : cases) {
    gWatched.clear();
    ASSERT_EQ("", run(c.calls)) << c.calls;
    std::string opened = "unchanged", ending = "unchanged";
    EXPECT_EQ(c.opened != nullptr, openScriptGlCalls(&opened, &ending)) << c.calls;
    if (c.opened != nullptr) {
      EXPECT_EQ(c.opened, opened) << c.calls;
      EXPECT_EQ(c.ending, ending) << c.calls;
    }
    endScriptGlCalls();
    EXPECT_FALSE(openScriptGlCalls(nullptr, nullptr)) << c.calls;
    std::vector<bool> watched = c.watched;
    if (c.opened != nullptr) watched.push_back(false);  // ended
    EXPECT_EQ(watched, gWatched) << c.calls;
    clearGlErrors();
  }
  watchScriptGlCalls(nullptr);
}

// Both OpenGL's error and the one the binding records for a call it keeps from OpenGL.
TEST_F(GlBeginTest, NewScriptsStartWithoutTheOldOnesErrors) {
  for (const char* calls : {"gl.PopMatrix()", "gl.NewList(1, 'COMPILE') gl.End() gl.EndList()",
                            "gl.PopMatrix() gl.NewList(1, 'COMPILE') gl.End() gl.EndList()"}) {
    ASSERT_EQ("", run(calls));
    clearGlErrors();
    EXPECT_EQ("NO_ERROR", text("return gl.GetError()")) << calls;
  }
}
