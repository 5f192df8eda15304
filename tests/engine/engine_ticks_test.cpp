// The 10 ms ticks of the engine's frames on a scene of the scripts: counted, in this
// process's own engine, as the children that root_tableau's key events go through.
#include <gtest/gtest.h>

#include "Kest/Input.h"
#include "Kest/KestFrameBase.h"
#include "core.h"
#include "game_runner.h"
#include "support/x_server.h"

namespace {

constexpr int kSprites = 1000;

const std::string kScene = R"(
  sprites = {}
  for i = 1, )" + std::to_string(kSprites) +
                           R"( do sprites[i] = Sprite_Make("box") end
  text = Text_Make("hello")
  fader = Fader_Make()
  RegisterRenderLayer(3)
  function render(id) end
  function UI_Loop(ms) end
)";

// Sprites keep the frame's key handler, which does nothing: a tick passes them over and
// goes only to the perf bar, the text, the fader and the render layer.
TEST(EngineTicks, PassOverTheScriptsSprites) {
  ASSERT_TRUE(StartPrivateXServer());
  GameRun game({{"data/main.lua", kScene}, {"data/box.png", twoGreyBox()}});
  WorkingDirectory in_game(game.Dir());
  char name[] = "quarn", no_report[] = "--noreport";
  char* argv[] = {name, no_report, nullptr};
  engineStart("Plimsade", "Vizez.ede", 1024, 768, 2, argv);
  ASSERT_TRUE(engineFrame());
  ASSERT_EQ(root_tableau->GetNumChildren(), kSprites + 4);
  root_tableau->OnKeyEvent(KeyEvent(10), false);
  EXPECT_EQ(root_tableau->GetKeyEventVisits(), 4);
  engineStop();
}

}  // namespace
