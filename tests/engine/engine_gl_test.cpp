// The gl table in the real engine: a script's bad draw is a script error on the crash
// path, never a memory fault. The window leaves the vertex array enabled with no pointer
// the binding holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "game_runner.h"
#include "support/sanitizers.h"
#include "support/x_server.h"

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

const char* const kHeld =
    "gl.VertexPointer({{0, 0}, {10, 0}, {10, 10}}) gl.EnableClientState('VERTEX_ARRAY') ";

// The draw ends the game through the crash path with the message given.
void expectScriptError(const std::string& draw, const std::string& message) {
  GameRun run(drawingGame(draw));
  run.Start();
  EXPECT_EQ(run.Wait(), 1) << draw << "\n" << run.Log();
  std::string log = run.Log();
  EXPECT_NE(log.find("data/main.lua:2: " + message), std::string::npos) << draw << "\n" << log;
  EXPECT_NE(log.find("Error at quarn/objects.cpp"), std::string::npos) << log;
  EXPECT_NE(log.find("End of stack"), std::string::npos) << log;
  EXPECT_EQ(log.find("segfault"), std::string::npos) << log;
}

void expectRuns(const std::string& draw) {
  GameRun run(drawingGame(draw));
  run.Start();
  EXPECT_EQ(run.Wait(), 0) << draw << "\n" << run.Log();
}

TEST(EngineGl, DrawFromAnArrayTheBindingDoesNotHoldIsAScriptError) {
  for (const char* draw :
       {"gl.EnableClientState('VERTEX_ARRAY') gl.ArrayElement(0)", "gl.DrawArrays('POINTS', 0, 1)"})
    expectScriptError(draw, "incorrect argument to function 'gl.");
}

TEST(EngineGl, DrawFromAHeldArrayRuns) {
  GameRun run(
      drawingGame("gl.VertexPointer({{0, 0}, {10, 0}, {10, 10}})"
                  " gl.DrawArrays('TRIANGLES', 0, 3) gl.ArrayElement(2)"));
  run.Start();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

// Arrays that OpenGL read at 0: beyond the six, reached by names joined by commas (OpenGL
// 1.4's fog coordinates and secondary colours through gl.Enable; Mesa's point sizes through
// gl.EnableClientState, which now hands OpenGL only the six), and arrays enabled after a Begin
// that OpenGL refused, through gl.Enable, or in a list called; or after a list that ended the
// Begin it was called in.
TEST(EngineGl, ArraysEnabledAnyWayAreReadOnlyWhenTheBindingHoldsThem) {
  const std::string draw_in_list =
      " gl.NewList(1, 'COMPILE') gl.DrawArrays('TRIANGLES', 0, 3) gl.EndList()";
  const struct {
    std::string draw;
    const char* refused;  // the function of the script error, or nullptr when the game runs
  } cases[] = {
      {"gl.Enable('FRONT_LEFT,RGB5_A1') gl.Begin('TRIANGLES') gl.ArrayElement(0) gl.End()",
       "ArrayElement"},
      {"gl.Enable('FRONT_LEFT,TEXTURE_BLUE_SIZE')" + draw_in_list, "DrawArrays"},
      {"gl.Begin('TEXTURE_2D') gl.Enable('COLOR_ARRAY')" + draw_in_list, "DrawArrays"},
      {"gl.Begin('TEXTURE_2D') gl.Enable('NORMAL_ARRAY')" + draw_in_list, "DrawArrays"},
      {"gl.NewList(2, 'COMPILE') gl.Enable('COLOR_ARRAY') gl.EndList()"
       " gl.Begin('TEXTURE_2D') gl.CallList(2)" +
           draw_in_list,
       "DrawArrays"},
      {"gl.EnableClientState('FRONT_LEFT,RGB5_A1') gl.Begin('TRIANGLES') gl.ArrayElement(0)"
       " gl.End()",
       nullptr},
      {"gl.EnableClientState('FRONT_LEFT,TEXTURE_BLUE_SIZE')" + draw_in_list, nullptr},
      {"gl.EnableClientState('STENCIL_FAIL,EDGE_FLAG_ARRAY_STRIDE') gl.Begin('TRIANGLES')"
       " gl.ArrayElement(0) gl.End()" +
           draw_in_list,
       nullptr},
      {"gl.NewList(2, 'COMPILE') gl.End() gl.Enable('COLOR_ARRAY') gl.EndList()"
       " gl.Begin('POINTS') gl.CallList(2)" +
           draw_in_list + " gl.End() gl.Disable('COLOR_ARRAY')",
       nullptr},
  };
  for (const auto& c : cases) {
    if (c.refused != nullptr)
      expectScriptError(kHeld + c.draw,
                        std::string("incorrect argument to function 'gl.") + c.refused + "'");
    else
      expectRuns(kHeld + c.draw);
  }
}

// Mesa wrote a byte past a buffer of its own when it unpacked a pattern skipping part of a
// byte; the C library's checked heap ends the program when that buffer is freed.
TEST(EngineGl, APolygonStippleSkippingPartOfAByteStaysInMesasBuffers) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#endif
  const char* const kCheckedHeap = "/lib/x86_64-linux-gnu/libc_malloc_debug.so.0";
  if (access(kCheckedHeap, R_OK) != 0) GTEST_SKIP() << "no " << kCheckedHeap;
  ASSERT_TRUE(StartPrivateXServer());  // before the heap is checked: for the game alone
  ScopedEnv env;
  env.Set("LD_PRELOAD", kCheckedHeap);
  env.Set("MALLOC_CHECK_", "3");
  for (const char* store : {"gl.PixelStore('UNPACK_SKIP_PIXELS', 9)",
                            "gl.PixelStore('UNPACK_SKIP_PIXELS', 3)"
                            " gl.PixelStore('UNPACK_LSB_FIRST', true)"})
    expectRuns(std::string(store) +
               " local m = {} for r = 1, 32 do m[r] = {255, 255, 255, 255} end"
               " gl.PolygonStipple(m) gl.PixelStore('UNPACK_SKIP_PIXELS', 0)"
               " gl.PixelStore('UNPACK_LSB_FIRST', false)");
}

// Mesa loses the vertex buffers it fills in select and feedback mode, which the sanitizer
// build's leak check must not count against a game.
TEST(EngineGl, AGameThatSelectsAndFeedsBackEndsCleanly) {
  expectRuns(
      "gl.SelectBuffer(64) gl.RenderMode('SELECT') gl.InitNames() gl.PushName(1)"
      " gl.Rect(0, 0, 10, 10) gl.RenderMode('RENDER')"
      " gl.FeedbackBuffer(64, '2D') gl.RenderMode('FEEDBACK') gl.Rect(0, 0, 10, 10)"
      " gl.RenderMode('RENDER')");
}

// A finaliser that runs while Lua closes, at an F12 reload and at exit, leaves a Begin or a
// list open. The binding ends them once Lua has closed: the reload goes on, the sprite made
// after it is drawn, and the game ends as it should.
TEST(EngineGl, WhatAFinaliserLeavesOpenEndsWithLua) {
  for (const char* left : {"gl.Begin('QUADS')", "gl.NewList(1, 'COMPILE')",
                           "gl.NewList(1, 'COMPILE') gl.Begin('POINTS')"}) {
    GameRun run({{"data/main.lua", std::string(R"lua(
                    count = count or 0
                    function fuckshit() return tostring(count) end
                    function de_fuckshit(s) count = tonumber(s) + 1 end
                    keep = newproxy(true)
                    getmetatable(keep).__gc = function() )lua") +
                                       left + R"lua( end
                    frames = 0
                    function UI_Loop(ms)
                      frames = frames + 1
                      if count == 0 and frames == 2 then print("ready") end
                      if count >= 1 and not red then
                        red = Sprite_Make("red") red:SetLayer(5) red:Move(0, 0, 320, 240)
                      end
                      if count >= 1 and frames == 5 then print("drawn") end
                    end
                  )lua"},
                 {"data/red.png", tga(4, 4, std::vector<uint32_t>(16, 0xFF0000))}});
    run.Start();
    ASSERT_TRUE(run.WaitForLog("ready")) << left << "\n" << run.Log();
    run.TapKey("F12");
    ASSERT_TRUE(run.WaitForLog("drawn")) << left << "\n" << run.Log();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(run.Capture(&pixels, &width, &height));
    ASSERT_EQ(width, 1024);
    EXPECT_EQ(pixels[40 * 1024 + 40], 0xFF0000u) << left;
    run.CloseWindowAsWindowManager();
    EXPECT_EQ(run.Wait(), 0) << left << "\n" << run.Log();
  }
}

}  // namespace
