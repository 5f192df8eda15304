// Sprites drawn in runs look exactly as sprites drawn one by one, and leave every other
// frame the GL state that drawing them one by one leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>

#include "game_runner.h"

namespace {

uint32_t hues(int x, int y) { return 0x102030u * uint32_t(x + 1) ^ 0x305010u * uint32_t(y + 1); }

// Runs of one texture and of alternating ones, odd picture sizes, a minified picture,
// mirrored, hidden, NaN and re-depthed sprites, sprites across and on the window's
// edges, a text and a fader between runs, runs of thousands of overlapping sprites, a render layer
// that tiles a texture the sprites also use and leaves its own state behind, and sprites after the
// perf bar. The two layers print the GL state they find, for every texture.
const char* kScene = R"(
  local function probe(tag)
    local line = tag .. " frame " .. frames .. " tex2d " .. tostring(gl.IsEnabled("TEXTURE_2D"))
    local bound = gl.Get("TEXTURE_BINDING_2D")
    line = line .. " bound " .. bound .. " colour " .. table.concat({gl.Get("CURRENT_COLOR")}, ",")
    line = line .. " texcoord " .. table.concat({gl.Get("CURRENT_TEXTURE_COORDS")}, ",")
    for id = 1, 40 do
      if gl.IsTexture(id) then
        gl.BindTexture("TEXTURE_2D", id)
        line = line .. " | " .. id .. " " .. gl.GetTexParameter("TEXTURE_2D", "TEXTURE_WRAP_S")
          .. " " .. gl.GetTexParameter("TEXTURE_2D", "TEXTURE_WRAP_T")
          .. " " .. gl.GetTexParameter("TEXTURE_2D", "TEXTURE_MAG_FILTER")
      end
    end
    gl.BindTexture("TEXTURE_2D", bound)
    print(line)
  end

  frames = 0
  local tile = Texture("tile")
  RegisterRenderLayer(-10)
  RegisterRenderLayer(3)
  function render(id)
    if frames >= 2 and frames <= 4 then probe("layer " .. id) end
    if id ~= 3 then return end
    tile:SetTexture()
    gl.Begin("QUADS")
    gl.TexCoord(0, 0) gl.Vertex(600, 100)
    gl.TexCoord(5, 0) gl.Vertex(900, 100)
    gl.TexCoord(5, 3) gl.Vertex(900, 260)
    gl.TexCoord(0, 3) gl.Vertex(600, 260)
    gl.End()
  end

  keep = {}  -- held by a global: the sprites live as long as their Lua values
  local function sprite(name, depth, x1, y1, x2, y2)
    local s = Sprite_Make(name)
    s:SetLayer(depth)
    s:Move(x1, y1, x2, y2)
    keep[#keep + 1] = s
    return s
  end

  for i = 0, 5 do sprite("a", 1, 20 + i * 23, 30 + i * 7, 60 + i * 23, 70 + i * 7) end
  sprite("tile", 1, 200, 20, 260, 80)
  for i = 0, 7 do sprite(i % 2 == 0 and "a" or "odd", 2, 30 + i * 17.3, 120.6, 55.1 + i * 17.3, 161.9) end
  sprite("odd", 2, 300, 130, 250, 190)        -- mirrored
  sprite("a", 2, 310, 200, 330, 300):Hide()   -- hidden inside a run
  sprite("a", 2, 0 / 0, 10, 50, 60)           -- NaN: mirrored and far off
  sprite("big", 2, 340, 30, 360.4, 43.7)      -- minified
  sprite("keyed", 2, 380, 20, 420, 75)
  sprite("a", 2, 450, 60, 450, 60)            -- one pixel
  sprite("a", 2, -10, 200, 30, 240)           -- across the left edge
  sprite("odd", 2, 600, 420, 660, 500)        -- across the right and bottom edges
  sprite("keyed", 2, 0, 0, 25, 25)            -- on the top-left corner
  sprite("a", 2, 615, 455, 640, 480)          -- on the bottom-right corner
  sprite("tile", 2, 100, 250, 180, 330)
  local redepthed = sprite("odd", 2, 150, 260, 230, 340)
  redepthed:SetLayer(2)                       -- now after the tile sprite
  local moved = sprite("big", 7, 110, 270, 200, 350)
  moved:SetLayer(2)                           -- from depth 7 into depth 2's run

  sprite("odd", 3, 600, 240, 640, 290)        -- after the layer, under the state it left
  sprite("tile", 3, 560, 90, 610, 150)
  text = Text_Make("runs and sprites")
  text:SetLayer(4)
  text:Move(320, 200)
  sprite("keyed", 4, 260, 180, 380, 220)      -- over the text
  fader = Fader_Make()
  fader:SetLayer(5)
  fader:SetOpacity(0.25)
  for i = 0, 4 do sprite(i % 2 == 0 and "tile" or "a", 6, 380 + i * 30, 110, 420 + i * 30, 190) end
  for i = 0, 4499 do                          -- runs longer than a part the driver gets at once
    local x, y = 20 + (i * 37) % 560, 380 + (i * 53) % 80
    sprite(i < 2300 and "a" or "big", 8, x, y, x + 6 + i % 5, y + 5 + i % 3)
  end
  sprite("a", 200000, 500, 300, 560, 360)     -- after the perf bar: the walk's end ends it
  sprite("odd", 200000, 540, 330, 600, 380)

  function UI_Loop(ms)
    frames = frames + 1
    if frames == 6 then print("drawn") end
  end
)";

struct Shot {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  std::vector<std::string> probes;
};

Shot render(const std::vector<std::string>& args) {
  Shot shot;
  auto checker = [](int x, int y) { return ((x + y) & 1) ? 0xFF2020u : 0x20A0FFu; };
  GameRun run({{"data/main.lua", kScene},
               {"data/a.png", tga(4, 4, hues)},
               {"data/odd.png", tga(5, 3, hues)},
               {"data/big.png", tga(64, 64, hues)},
               {"data/tile.png", tga(8, 8, checker)},
               {"data/keyed.png", tga(7, 9, [](int x, int y) {
                  return (x + 2 * y) % 3 == 0 ? 0xD77E7Eu : hues(x, y);
                })}});
  run.Start(args);
  EXPECT_TRUE(run.WaitForLog("drawn")) << run.Log();
  EXPECT_TRUE(run.Capture(&shot.pixels, &shot.width, &shot.height));
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0) << run.Log();
  for (const std::string& line : linesWith(run.Log(), "layer "))
    shot.probes.push_back(line.substr(line.find("layer ")));
  return shot;
}

TEST(SpriteRuns, DrawTheSamePixelsAndLeaveTheSameStateAsSpritesDrawnAlone) {
  Shot runs = render({"--noreport"});
  Shot alone = render({"--noreport", "--nospriteruns"});
  ASSERT_EQ(runs.width, 1024);
  ASSERT_EQ(runs.height, 768);
  ASSERT_EQ(alone.width, runs.width);
  ASSERT_EQ(alone.height, runs.height);

  size_t differing = 0, first = 0;
  for (size_t i = runs.pixels.size(); i-- > 0;)
    if (runs.pixels[i] != alone.pixels[i]) differing++, first = i;
  EXPECT_EQ(differing, 0u) << "first at (" << first % runs.width << ", " << first / runs.width
                           << "): " << std::hex << runs.pixels[first] << " against "
                           << alone.pixels[first];
  std::set<uint32_t> colours(runs.pixels.begin(), runs.pixels.end());
  EXPECT_GT(colours.size(), 50u);  // the scene drew what it meant to

  // Layer 3 right after a run, layer -10 after the last frame's walk: three frames each.
  ASSERT_EQ(runs.probes.size(), 6u);
  EXPECT_EQ(runs.probes, alone.probes);
  for (const std::string& line : runs.probes) {
    EXPECT_NE(line.find("tex2d false"), std::string::npos) << line;
    EXPECT_EQ(line.find("CLAMP"), std::string::npos) << line;
  }
}

// The perf bars draw in a projection of their own, right after the sprites' run.
TEST(SpriteRuns, EndBeforeThePerfBarsDraw) {
  std::string script = R"(
    keep = {}
    for i = 0, 1 do
      keep[i] = Sprite_Make("red")
      keep[i]:SetLayer(99999)
      keep[i]:Move(100 + i * 50, 100, 180 + i * 50, 180)
    end
    frames = 0
    function UI_Loop(ms) frames = frames + 1 if frames == 5 then print("drawn") end end
  )";
  GameRun run({{"data/editor.lua", script},
               {"data/red.png", tga(4, 4, [](int, int) { return 0xFF0000u; })}});
  run.Start({"--noreport", "--editor"});
  ASSERT_TRUE(run.WaitForLog("drawn")) << run.Log();
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(run.Capture(&pixels, &width, &height));
  EXPECT_EQ(pixels[size_t(height * 0.8616) * width + width - 3], 0xFFFFFFu);  // the 1/60 s line
  EXPECT_EQ(pixels[size_t(200) * width + 200], 0xFF0000u);
  EXPECT_EQ(pixels[size_t(200) * width + 320], 0xFF0000u);
  run.CloseWindowAsWindowManager();
  EXPECT_EQ(run.Wait(), 0);
}

}  // namespace
