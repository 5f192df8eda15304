// The gl table in the real engine: a script's bad draw is a script error on the crash
// path, never a memory fault. The window leaves the vertex array enabled with no pointer
// the binding holds. What a call into the scripts leaves open of gl is its script error,
// and what the engine makes while a script has a list or Begin open waits for its end.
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

#ifdef QUARN_TEST_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const char* const kHeld =
    "gl.VertexPointer({{0, 0}, {10, 0}, {10, 10}}) gl.EnableClientState('VERTEX_ARRAY') ";

// A UI_Loop that counts frames, shows the sprite hero (once made) over the top left quarter
// of the window in the third, and logs "drawn" in the fifth, once it is on the window.
const std::string kShowHeroThenSayDrawn = R"lua(
  function UI_Loop(ms)
    frames = frames + 1
    if hero and frames == 3 then hero:SetLayer(5) hero:Move(0, 0, 320, 240) end
    if frames == 5 then print("drawn") end
  end
)lua";

// The game's window as 0xRRGGBB pixels, 1024 to a row.
void captureWindow(GameRun& run, std::vector<uint32_t>* pixels) {
  int width = 0, height = 0;
  ASSERT_TRUE(run.Capture(pixels, &width, &height));
  ASSERT_EQ(width, 1024);
}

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

const char* const kCheckedHeap = "/lib/x86_64-linux-gnu/libc_malloc_debug.so.0";

// The games started while env lives run on the C library's checked heap, which ends the
// program when a block is freed whose bounds were written past; "" or why they cannot (the
// sanitizer builds bring an allocator of their own, which checks the heap itself).
std::string checkTheGamesHeap(ScopedEnv* env) {
  if (kSanitized) return "the sanitizers bring an allocator of their own";
  if (access(kCheckedHeap, R_OK) != 0) return std::string("no ") + kCheckedHeap;
  env->Set("LD_PRELOAD", kCheckedHeap);
  env->Set("MALLOC_CHECK_", "3");
  return "";
}

// Mesa wrote a byte past a buffer of its own when it unpacked a pattern skipping part of a
// byte; the C library's checked heap ends the program when that buffer is freed.
TEST(EngineGl, APolygonStippleSkippingPartOfAByteStaysInMesasBuffers) {
  ASSERT_TRUE(StartPrivateXServer());  // before the heap is checked: for the game alone
  ScopedEnv env;
  std::string unchecked = checkTheGamesHeap(&env);
  if (!unchecked.empty()) GTEST_SKIP() << unchecked;
  for (const char* store : {"gl.PixelStore('UNPACK_SKIP_PIXELS', 9)",
                            "gl.PixelStore('UNPACK_SKIP_PIXELS', 3)"
                            " gl.PixelStore('UNPACK_LSB_FIRST', true)"})
    expectRuns(std::string(store) +
               " local m = {} for r = 1, 32 do m[r] = {255, 255, 255, 255} end"
               " gl.PolygonStipple(m) gl.PixelStore('UNPACK_SKIP_PIXELS', 0)"
               " gl.PixelStore('UNPACK_LSB_FIRST', false)");
}

// In a list, Mesa wrote past its index buffer when it compiled a primitive short of its
// vertices after another one: one vertex of QUADS or QUAD_STRIP, from a Begin (ended, or
// by the list's end) or a draw from the arrays.
TEST(EngineGl, APrimitiveOfOneVertexInAListStaysInMesasBuffers) {
  ASSERT_TRUE(StartPrivateXServer());  // before the heap is checked: for the game alone
  ScopedEnv env;
  std::string unchecked = checkTheGamesHeap(&env);
  if (!unchecked.empty()) GTEST_SKIP() << unchecked;
  const char* const kFirst =
      "gl.NewList(1, 'COMPILE') gl.Begin('POINTS') gl.Vertex(0, 0) gl.End() ";
  for (const char* shortOne :
       {"gl.Begin('QUADS') gl.Vertex(1, 1) gl.End()", "gl.Begin('QUAD_STRIP') gl.Vertex(1, 1)",
        "gl.DrawArrays('QUADS', 0, 1)", "gl.DrawElements('QUAD_STRIP', {2})"})
    expectRuns(std::string(kHeld) + kFirst + shortOne + " gl.EndList() gl.CallList(1)");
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
    ASSERT_NO_FATAL_FAILURE(captureWindow(run, &pixels));
    EXPECT_EQ(pixels[40 * 1024 + 40], 0xFF0000u) << left;
    run.CloseWindowAsWindowManager();
    EXPECT_EQ(run.Wait(), 0) << left << "\n" << run.Log();
  }
}

// A call into the scripts that returns with a list or a Begin open is the script error of
// that call, once the engine has ended what was left: else the engine's own drawing went
// into the list from then on (the window froze and memory grew without end), or into the
// Begin (Mesa read past a heap block under the next sprite). The state is still saved.
TEST(EngineGl, AListOrBeginLeftOpenByACallIntoTheScriptsIsItsError) {
  // Each game ends itself some frames after it started, or after the key it waits for.
  const std::string game =
      "function fuckshit() print('state saved') return 'x' end"
      " function de_fuckshit(s) reloaded = true end"
      " function UI_Key(name, char, kind) keyed = true end"
      " function UI_Loop(ms) step() end"
      " function step() frames = (frames or 0) + 1 if frames == 1 then print('ready') end"
      "   if frames >= 10 and (keyed or reloaded or not awaits_key) then TriggerExit() end end"
      " hero = Sprite_Make('red') hero:SetLayer(5) hero:Move(0, 0, 320, 240) ";
  const struct {
    std::string script;  // main.lua after the game above
    const char* key;     // tapped once the game says "ready", or nullptr
    const char* message;
    const char* place;  // where the engine fails: after the state is saved, or, in its own
                        // file, before the message
  } cases[] = {
      {"RegisterRenderLayer(2) function render(id) gl.NewList(7, 'COMPILE') end", nullptr,
       "render returned with gl.NewList(7) open: end it with gl.EndList before render returns",
       "quarn/objects.cpp"},
      {"RegisterRenderLayer(2)"
       " function render(id) gl.NewList(7, 'COMPILE') gl.Begin('QUADS') gl.Vertex(1, 2) end",
       nullptr,
       "render returned with gl.NewList(7) and gl.Begin('QUADS') open: end them with gl.End and "
       "gl.EndList before render returns",
       "quarn/objects.cpp"},
      {"function UI_Loop(ms) step() gl.Begin('LINES') end", nullptr,
       "UI_Loop returned with gl.Begin('LINES') open: end it with gl.End before UI_Loop returns",
       "quarn/core.cpp"},
      {"function gcstep() gl.NewList(3, 'COMPILE_AND_EXECUTE') end", nullptr,
       "gcstep returned with gl.NewList(3) open", "quarn/core.cpp"},
      {"awaits_key = true function UI_Key(name, char, kind) keyed = true gl.Begin('POINTS') end",
       "a", "UI_Key returned with gl.Begin('POINTS') open", "quarn/keys.cpp"},
      {"gl.NewList(4, 'COMPILE')", nullptr,
       "main.lua returned with gl.NewList(4) open: end it with gl.EndList before main.lua returns",
       "quarn/lua_host.cpp"},
      {"awaits_key = true function fuckshit() gl.Begin('POINTS') return 'x' end", "F12",
       "fuckshit returned with gl.Begin('POINTS') open", "quarn/lua_host.cpp"},
      {"awaits_key = true function de_fuckshit(s) reloaded = true gl.NewList(2, 'COMPILE') end",
       "F12", "de_fuckshit returned with gl.NewList(2) open", "quarn/lua_host.cpp"},
      // At the end, after the window and its OpenGL context went: the list was not seen.
      {"function fuckshit() gl.NewList(3, 'COMPILE') gl.Begin('QUADS') return 'x' end", nullptr,
       "fuckshit returned with gl.NewList(3) and gl.Begin('QUADS') open: end them with gl.End "
       "and gl.EndList before fuckshit returns",
       "quarn/lua_host.cpp"},
  };
  for (const auto& c : cases) {
    GameRun run({{"data/main.lua", game + c.script},
                 {"data/red.png", tga(4, 4, std::vector<uint32_t>(16, 0xFF0000))}});
    run.Start();
    if (c.key != nullptr) {
      ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
      run.TapKey(c.key);
    }
    EXPECT_EQ(run.Wait(), 1) << c.script << "\n" << run.Log();
    std::string log = run.Log();
    std::string failure = std::string("Error at ") + c.place;
    if (failure == "Error at quarn/lua_host.cpp")
      expectInOrder(log, {failure.c_str(), c.message, "End of stack"});
    else
      expectInOrder(log, {c.message, "state saved", failure.c_str(), "End of stack"});
  }
}

// A picture, or a size of text, first used while a script has a list or a Begin open is
// made when it ends: its upload went into the list (the picture showed white for the rest of
// the run), or was refused in the Begin (a sprite without a texture failed the library's
// check), and the text's glyph lists were compiled inside the script's list, ending it.
TEST(EngineGl, WhatTheEngineMakesInsideAListOrBeginIsMadeWhenItEnds) {
  const struct {
    const char* made;  // in render, once: inside a list or Begin, ending it; list 8 is called
    int x, y;          // a pixel that shows it, in window pixels
  } cases[] = {
      {"gl.NewList(7, 'COMPILE') hero = Sprite_Make('red') gl.EndList()", 40, 40},
      {"gl.Begin('POINTS') hero = Sprite_Make('red') gl.End()", 40, 40},
      {"gl.NewList(8, 'COMPILE') local t = Texture('red') t:SetTexture() gl.Disable('CULL_FACE')"
       " gl.Color(1, 1, 1) gl.Rect(600, 400, 700, 500) SetNoTexture() gl.EndList()",
       650, 450},
      {"gl.Begin('POINTS') local t = Texture('red') gl.End() gl.NewList(8, 'COMPILE')"
       " t:SetTexture() gl.Disable('CULL_FACE') gl.Color(1, 1, 1) gl.Rect(600, 400, 700, 500)"
       " SetNoTexture() gl.EndList()",
       650, 450},
      {"gl.NewList(8, 'COMPILE') label:UpdateSize(1024, 768)"
       " label:SetPosition(600, 400, 0, 0, 1023, 767) label:Render() gl.EndList()",
       -1, -1},
  };
  for (const auto& c : cases) {
    GameRun run({{"data/main.lua", std::string(R"lua(
                    RegisterRenderLayer(2) frames = 0
                    label = TextFrame_Make("WWWWWWWW") Text_SetColor(label, 1, 1, 0, 1)
                    label:SetTextSize(0.1)
                    function render(id)
                      if frames == 2 then )lua") +
                                       c.made + R"lua(
                        assert(gl.GetError() == "NO_ERROR")
                      end
                      if frames > 2 then gl.CallList(8) end
                    end
                  )lua" + kShowHeroThenSayDrawn},
                 {"data/red.png", tga(4, 4, std::vector<uint32_t>(16, 0xFF0000))}});
    run.Start();
    if (!run.WaitForLog("drawn")) {
      ADD_FAILURE() << c.made << "\n" << run.Log();
      continue;
    }
    std::vector<uint32_t> pixels;
    ASSERT_NO_FATAL_FAILURE(captureWindow(run, &pixels));
    if (c.x >= 0) {
      EXPECT_EQ(pixels[size_t(c.y) * 1024 + size_t(c.x)], 0xFF0000u) << c.made;
    } else {  // yellow glyphs where the list drew the text
      int yellow = 0;
      for (int y = 400; y < 500; y++)
        for (int x = 600; x < 1000; x++)
          yellow += pixels[size_t(y) * 1024 + size_t(x)] == 0xFFFF00u;
      EXPECT_GT(yellow, 100) << c.made;
    }
    run.CloseWindowAsWindowManager();
    EXPECT_EQ(run.Wait(), 0) << c.made << "\n" << run.Log();
  }
}

// The upload of a picture that waited for the script's list binds the picture and turns
// TEXTURE_2D off: the script's own texture and TEXTURE_2D are as it left them when the
// list ends.
TEST(EngineGl, AListThatMadeAPictureEndsWithTheScriptsTextureState) {
  for (const char* enabled : {"true", "false"}) {
    std::map<std::string, std::string> files = drawingGame(
        std::string("local own = gl.GenTextures(1)[1] gl.BindTexture('TEXTURE_2D', own)"
                    " if ") +
        enabled +
        " then gl.Enable('TEXTURE_2D') else gl.Disable('TEXTURE_2D') end"
        " gl.NewList(7, 'COMPILE') hero = Sprite_Make('red') gl.EndList()"
        " local bound = gl.Get('TEXTURE_BINDING_2D')"
        " print('after the list', bound == own, gl.IsEnabled('TEXTURE_2D'), bound, own)");
    files["data/red.png"] = tga(4, 4, std::vector<uint32_t>(16, 0xFF0000));
    GameRun run(files);
    run.Start();
    ASSERT_EQ(run.Wait(), 0) << run.Log();
    EXPECT_NE(run.Log().find(std::string("after the list\ttrue\t") + enabled + "\t"),
              std::string::npos)
        << run.Log();
  }
}

// An F12 reload starts the new scripts with no gl error: the old scripts' error, made long
// before, was what the reloaded game's first gl.GetError gave.
TEST(EngineGl, AReloadStartsWithNoGlError) {
  GameRun run(std::map<std::string, std::string>{{"data/main.lua", R"lua(
                  count = count or 0
                  function fuckshit() return tostring(count) end
                  function de_fuckshit(s) count = tonumber(s) + 1 end
                  RegisterRenderLayer(2)
                  function render(id) if count == 0 then gl.PopAttrib() end end
                  function UI_Loop(ms)
                    if count == 0 and not said then print("ready") said = true end
                    if count == 1 then print("after the reload", gl.GetError()) TriggerExit() end
                  end
                )lua"}});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  run.TapKey("F12");
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  EXPECT_NE(run.Log().find("after the reload\tNO_ERROR"), std::string::npos) << run.Log();
}

// The engine uploads a picture as its rows lie, whatever unpacking the scripts set: under a
// long row length the upload read far past the picture and the game ended in a memory fault.
TEST(EngineGl, APictureUploadsWhateverUnpackingTheScriptsSet) {
  GameRun run(std::map<std::string, std::string>{
      {"data/main.lua", R"lua(
         RegisterRenderLayer(2) frames = 0
         function render(id)
           if frames ~= 2 then return end
           gl.PixelStore('UNPACK_ROW_LENGTH', 100000) gl.PixelStore('UNPACK_SKIP_ROWS', 1000)
           gl.PixelStore('UNPACK_ALIGNMENT', 8)
           hero = Sprite_Make('red')
           assert(gl.Get('UNPACK_ROW_LENGTH') == 100000 and gl.Get('UNPACK_ALIGNMENT') == 8)
           gl.PixelStore('UNPACK_ROW_LENGTH', 0) gl.PixelStore('UNPACK_SKIP_ROWS', 0)
           gl.PixelStore('UNPACK_ALIGNMENT', 4)
         end
       )lua" + kShowHeroThenSayDrawn},
      {"data/red.png", tga(4, 4, std::vector<uint32_t>(16, 0xFF0000), 24)}});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("drawn")) << run.Log();
  std::vector<uint32_t> pixels;
  ASSERT_NO_FATAL_FAILURE(captureWindow(run, &pixels));
  EXPECT_EQ(pixels[40 * 1024 + 40], 0xFF0000u);
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
}

}  // namespace
