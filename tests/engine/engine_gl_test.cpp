// The gl table in the real engine: a script's bad draw is a script error on the crash
// path, never a memory fault. The window leaves the vertex array enabled with no pointer
// the binding holds.
#include <gtest/gtest.h>

#include "game_runner.h"

namespace {

// A game whose render layer draws as given, in its third frame and at once ends.
std::map<std::string, std::string> drawingGame(const std::string& draw) {
  return {{"data/main.lua",
           "RegisterRenderLayer(2) frames = 0\n"
           "function render(id) if frames == 3 then " +
               draw +
               " TriggerExit() end end\n"
               "function UI_Loop(ms) frames = frames + 1 end\n"}};
}

TEST(EngineGl, DrawFromAnArrayTheBindingDoesNotHoldIsAScriptError) {
  for (const char* draw : {"gl.EnableClientState('VERTEX_ARRAY') gl.ArrayElement(0)",
                           "gl.DrawArrays('POINTS', 0, 1)"}) {
    GameRun run(drawingGame(draw));
    run.Start();
    EXPECT_EQ(run.Wait(), 1) << draw << "\n" << run.Log();
    std::string log = run.Log();
    EXPECT_NE(log.find("data/main.lua:2: incorrect argument to function 'gl."), std::string::npos)
        << draw << "\n"
        << log;
    EXPECT_NE(log.find("Error at quarn/objects.cpp"), std::string::npos) << log;
    EXPECT_NE(log.find("End of stack"), std::string::npos) << log;
    EXPECT_EQ(log.find("segfault"), std::string::npos) << log;
  }
}

TEST(EngineGl, DrawFromAHeldArrayRuns) {
  GameRun run(
      drawingGame("gl.VertexPointer({{0, 0}, {10, 0}, {10, 10}})"
                  " gl.DrawArrays('TRIANGLES', 0, 3) gl.ArrayElement(2)"));
  run.Start();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
