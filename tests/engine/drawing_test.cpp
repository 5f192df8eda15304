// What the scripts' objects look like in the real window: read back from the X server.
#include <gtest/gtest.h>

#include <cstdint>

#include "game_runner.h"

namespace {

// A 4x4 32-bit TGA, top-left origin; pixels given as 0xRRGGBB, opaque.
std::string tga(const uint32_t (&pixels)[16]) {
  std::string file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
  for (uint32_t p : pixels) {
    file += char(p & 0xFF);
    file += char((p >> 8) & 0xFF);
    file += char((p >> 16) & 0xFF);
    file += char(0xFF);
  }
  return file;
}

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, Y = 0xFFFF00, K = 0xD77E7E;  // K: the colour key

TEST(Drawing, SpritesLandOnTheScaledRectangleInDepthOrderKeyedAndMirrored) {
  GameRun run({{"data/main.lua", R"(
      RegisterRenderLayer(1)
      function render(id)
        gl.Disable("TEXTURE_2D")
        gl.Color(0, 0, 1)
        gl.Begin("QUADS")
        gl.Vertex(0, 0) gl.Vertex(1024, 0) gl.Vertex(1024, 768) gl.Vertex(0, 768)
        gl.End()
      end
      red = Sprite_Make("red")        red:SetLayer(5)    red:Move(0, 0, 320, 240)
      yellow = Sprite_Make("yellow")  yellow:SetLayer(5) yellow:Move(100, 100, 200, 200)
      keyed = Sprite_Make("keyed")    keyed:SetLayer(5)  keyed:Move(320, 0, 640, 240)
      mirror = Sprite_Make("keyed")   mirror:SetLayer(5) mirror:Move(640, 240, 320, 480)
      hidden = Sprite_Make("red")     hidden:SetLayer(9) hidden:Move(0, 240, 320, 480) hidden:Hide()
      red:SetLayer(5)  -- given its depth again: now drawn after yellow
      frames = 0
      function UI_Loop(ms) frames = frames + 1 if frames == 5 then print("drawn") end end
    )"},
               {"data/red.png", tga({R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R})},
               {"data/yellow.png", tga({Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y})},
               {"data/keyed.png", tga({K, K, G, G, K, K, G, G, K, K, G, G, K, K, G, G})}});
  run.Start();
  ASSERT_TRUE(run.WaitForLog("drawn")) << run.Log();
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(run.Capture(&pixels, &width, &height));
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 768);
  auto at = [&](int x, int y) { return pixels[size_t(y) * width + x]; };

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

}  // namespace
