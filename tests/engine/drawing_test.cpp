// What the scripts' objects look like in the real window: read back from the X server.
#include <gtest/gtest.h>

#include <cstdint>

#include "game_runner.h"

namespace {

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, Y = 0xFFFF00, K = 0xD77E7E;  // K: the colour key
constexpr uint32_t N = 0xD77E7F;  // next to the key: stays

// A game that draws a blue layer under the sprites the script makes, and says "drawn" in
// its fifth frame.
std::string overBlue(const std::string& sprites) {
  return R"(
      RegisterRenderLayer(1)
      function render(id)
        gl.Disable("TEXTURE_2D")
        gl.Color(0, 0, 1)
        gl.Begin("QUADS")
        gl.Vertex(0, 0) gl.Vertex(1024, 0) gl.Vertex(1024, 768) gl.Vertex(0, 768)
        gl.End()
      end
      frames = 0
      function UI_Loop(ms) frames = frames + 1 if frames == 5 then print("drawn") end end
    )" + sprites;
}

// Starts the game and reads its 1024 x 768 window back once it has drawn.
void startAndReadBack(GameRun* run, std::vector<uint32_t>* pixels) {
  run->Start();
  ASSERT_TRUE(run->WaitForLog("drawn")) << run->Log();
  int width = 0, height = 0;
  ASSERT_TRUE(run->Capture(pixels, &width, &height));
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 768);
}

TEST(Drawing, SpritesLandOnTheScaledRectangleInDepthOrderKeyedAndMirrored) {
  GameRun run({{"data/main.lua", overBlue(R"(
      red = Sprite_Make("red")        red:SetLayer(5)    red:Move(0, 0, 320, 240)
      yellow = Sprite_Make("yellow")  yellow:SetLayer(5) yellow:Move(100, 100, 200, 200)
      keyed = Sprite_Make("keyed")    keyed:SetLayer(5)  keyed:Move(320, 0, 640, 240)
      mirror = Sprite_Make("keyed")   mirror:SetLayer(5) mirror:Move(640, 240, 320, 480)
      hidden = Sprite_Make("red")     hidden:SetLayer(9) hidden:Move(0, 240, 320, 480) hidden:Hide()
      red:SetLayer(5)  -- given its depth again: now drawn after yellow
    )")},
               {"data/red.png", tga(4, 4, {R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R})},
               {"data/yellow.png", tga(4, 4, {Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y})},
               {"data/keyed.png", tga(4, 4, {K, K, G, G, K, K, G, G, K, K, G, G, K, K, G, G})}});
  std::vector<uint32_t> pixels;
  ASSERT_NO_FATAL_FAILURE(startAndReadBack(&run, &pixels));
  auto at = [&](int x, int y) { return pixels[size_t(y) * 1024 + x]; };

  EXPECT_EQ(at(40, 40), R);  // 640x480 scaled by 1.6: the red quadrant
  EXPECT_EQ(at(500, 370), R);
  EXPECT_EQ(at(240, 240), R);          // red was given its depth last, so it covers yellow
  EXPECT_EQ(at(600, 100), 0x0000FFu);  // keyed half: the blue layer shows through
  EXPECT_EQ(at(900, 100), G);
  EXPECT_EQ(at(600, 500), G);  // mirrored: the green half is now on the left
  EXPECT_EQ(at(900, 500), 0x0000FFu);
  EXPECT_EQ(at(200, 600), 0x0000FFu);  // hidden sprites draw nothing
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0);
}

TEST(Drawing, KeyedPixelsOfPicturesWithoutAlphaAreTransparent) {
  const uint32_t picture[16] = {K, K, G, G, K, K, G, G, N, N, G, G, N, N, G, G};
  GameRun run({{"data/main.lua", overBlue(R"(
      bmp = Sprite_Make("bmp")  bmp:SetLayer(5)  bmp:Move(0, 0, 320, 240)
      tga = Sprite_Make("tga")  tga:SetLayer(5)  tga:Move(320, 0, 640, 240)
    )")},
               {"data/bmp.png", bmp24(4, 4, {std::begin(picture), std::end(picture)})},
               {"data/tga.png", tga(4, 4, {std::begin(picture), std::end(picture)}, 24)}});
  std::vector<uint32_t> pixels;
  ASSERT_NO_FATAL_FAILURE(startAndReadBack(&run, &pixels));
  auto at = [&](int x, int y) { return pixels[size_t(y) * 1024 + x]; };
  // Each sprite is 512 x 384 pixels, a texel 128 x 96; each point lies next to a texel
  // middle, on the side of a texel of its own colour, so filtering keeps it exact.
  for (int left : {0, 512}) {
    EXPECT_EQ(at(left + 64, 48), 0x0000FFu) << left;  // keyed: the blue layer shows through
    EXPECT_EQ(at(left + 191, 143), 0x0000FFu) << left;
    EXPECT_EQ(at(left + 447, 48), G) << left;
    EXPECT_EQ(at(left + 191, 240), N) << left;
  }
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0);
}

// Starts the game in editor mode and reads its window back once it has drawn.
void startEditorAndReadBack(GameRun* run, std::vector<uint32_t>* pixels) {
  run->Start({"--noreport", "--editor"});
  ASSERT_TRUE(run->WaitForLog("drawn")) << run->Log();
  int width = 0, height = 0;
  ASSERT_TRUE(run->Capture(pixels, &width, &height));
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 768);
}

// The rows of a column of the window that hold the colour.
int rowsOf(const std::vector<uint32_t>& pixels, int x, uint32_t colour) {
  int rows = 0;
  for (int y = 0; y < 768; y++) rows += pixels[size_t(y) * 1024 + x] == colour;
  return rows;
}

TEST(Drawing, PerfBarsShowTheFrameLoopAndScriptSectionsInTheirColumns) {
  // UI_Loop takes at least 10 ms, a script section at its start 4 ms of it: about 390
  // and 150 rows. A bar starts where its section did after the previous picture; a slow
  // swap on a busy machine may push it past the bottom edge, so a few pictures are read.
  std::string script = R"(
    local function spin(ms) local t = os.clock() while os.clock() - t < ms / 1000 do end end
    frames = 0
    function UI_Loop(ms)
      local section = Perfbar_Init(1, 0, 1)
      spin(4)
      section:Destroy()
      spin(6)
      frames = frames + 1
      if frames == 5 then print("drawn") end
    end
  )";
  GameRun run({{"data/editor.lua", script}});
  std::vector<uint32_t> pixels;
  ASSERT_NO_FATAL_FAILURE(startEditorAndReadBack(&run, &pixels));
  // Depth 0 lies from 0.981 to 0.99 of the width, depth 1 from 0.971 to 0.98.
  auto blueRows = [&] { return rowsOf(pixels, 1009, 0x000080) + rowsOf(pixels, 1009, 0x00007F); };
  for (int tries = 0; tries < 20 && (blueRows() <= 100 || rowsOf(pixels, 999, 0xFF00FF) <= 50);
       tries++) {
    int width = 0, height = 0;
    ASSERT_TRUE(run.Capture(&pixels, &width, &height));
  }
  EXPECT_GT(blueRows(), 100);
  EXPECT_GT(rowsOf(pixels, 999, 0xFF00FF), 50);
  EXPECT_EQ(rowsOf(pixels, 1009, 0xFF00FF), 0);  // the section stays in its own column
  EXPECT_EQ(rowsOf(pixels, 990, 0xFF00FF), 0);
  EXPECT_EQ(pixels[size_t(768 * 0.8616) * 1024 + 995], 0xFFFFFFu);  // the line reaches depth 1
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0);
}

TEST(Drawing, ObjectsAboveThePerfBarsDrawInTheirPlace) {
  std::string script = R"(
    sprite = Sprite_Make("red")  sprite:SetLayer(200000)  sprite:Move(100, 100, 180, 180)
    RegisterRenderLayer(200001)
    function render(id)
      if frames == 4 then print("culling " .. tostring(gl.IsEnabled("CULL_FACE"))) end
    end
    frames = 0
    function UI_Loop(ms) frames = frames + 1 if frames == 5 then print("drawn") end end
  )";
  GameRun run({{"data/editor.lua", script},
               {"data/red.png", tga(4, 4, {R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R})}});
  std::vector<uint32_t> pixels;
  ASSERT_NO_FATAL_FAILURE(startEditorAndReadBack(&run, &pixels));
  auto at = [&](int x, int y) { return pixels[size_t(y) * 1024 + x]; };
  EXPECT_EQ(at(200, 200), R);  // 100..180 scaled by 1.6: pixels 160 to 288
  EXPECT_EQ(at(159, 200), 0u);
  EXPECT_EQ(at(200, 290), 0u);
  EXPECT_EQ(at(600, 400), 0u);
  EXPECT_EQ(linesWith(run.Log(), "culling true").size(), 1u) << run.Log();
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0);
}

}  // namespace
