// Textures, display lists and the drawing helpers on a real window, read back from the
// back buffer just before the swap.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "Kest/Image.h"
#include "Kest/OpenGl.h"
#include "Kest/System.h"
#include "support/window.h"

namespace {

// Runs the test's drawing inside the frame pass.
class DrawFrame : public KestFrame {
 public:
  explicit DrawFrame(std::function<void()> draw) : draw_(std::move(draw)) {}
  void Render() override { draw_(); }

 private:
  std::function<void()> draw_;
};

// One picture of the window after draw ran; the clear colour is black.
ProbeFrame* Draw(std::function<void()> draw) {
  OpenFreshWindow(640, 480, KestWindowSettings());
  window()->AddFrame(new DrawFrame(std::move(draw)), 0);
  ProbeFrame* probe = AddProbeFrame();
  ThinkFrames(1);
  EXPECT_TRUE(probe->HasPicture());
  return probe;
}

// 4 x 4 opaque, no padding: even rows red, green, blue, white; odd rows reversed.
std::unique_ptr<Image> MakeCheckImage() {
  const unsigned char row0[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const unsigned char row1[] = {255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0};
  unsigned char rgb[4 * 12];
  for (int y = 0; y < 4; y++) memcpy(rgb + 12 * y, y % 2 ? row1 : row0, 12);
  return std::unique_ptr<Image>(new Image(rgb, 4, 4, 24));
}

const unsigned kRow0[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

TEST(Texture, UploadedDrawnAndReadBackExactly) {
  StartTestSystem();
  std::unique_ptr<Image> image = MakeCheckImage();
  Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
  ProbeFrame* probe = Draw([&] { DrawTexture(100, 100, 139, 139, &texture, kWhite); });
  ASSERT_NE(texture.GetGlId(), 0u);
  // Each texel covers 10 x 10 pixels.
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(probe->Pixel(105 + 10 * i, 105), kRow0[i]) << i;
    EXPECT_EQ(probe->Pixel(105 + 10 * i, 115), kRow0[3 - i]) << i;
  }
  EXPECT_EQ(probe->Pixel(99, 105), 0u);
  EXPECT_EQ(probe->Pixel(140, 105), 0u);
  EXPECT_EQ(probe->Pixel(105, 140), 0u);
}

TEST(Texture, PaddedPictureShowsNoPadding) {
  StartTestSystem();
  const unsigned char rgb[3 * 3] = {10, 200, 30, 10, 200, 30, 10, 200, 30};
  std::unique_ptr<Image> image(new Image(rgb, 3, 1, 24));  // 4 x 4 inside, zero padding
  Texture texture(image.get(), GL_LINEAR, GL_LINEAR);
  EXPECT_EQ(texture.GetWidth(), 3);
  EXPECT_EQ(texture.GetInternalWidth(), 4);
  ProbeFrame* probe = Draw([&] { DrawTexture(0, 0, 299, 99, &texture, kWhite); });
  // Linear filtering at the right and bottom edges meets the repeated edge texels, not
  // the black padding.
  for (int x : {150, 299})
    for (int y : {50, 99}) EXPECT_EQ(probe->Pixel(x, y), 0x0AC81Eu) << x << "," << y;
}

TEST(Texture, FormatsByDepthAndColourModulation) {
  StartTestSystem();
  unsigned char grey_alpha[2] = {128, 255};
  std::unique_ptr<Image> grey(new Image(grey_alpha, 1, 1, 16));
  unsigned char alpha_only[1] = {255};
  std::unique_ptr<Image> alpha(new Image(alpha_only, 1, 1, 8));
  Texture grey_texture(grey.get(), GL_NEAREST, GL_NEAREST);
  Texture alpha_texture(alpha.get(), GL_NEAREST, GL_NEAREST);
  ProbeFrame* probe = Draw([&] {
    DrawTexture(0, 0, 9, 9, &grey_texture, kWhite);
    DrawTexture(20, 0, 29, 9, &alpha_texture, Color(0, 1, 0, 1));  // alpha texture: the colour
    DrawTexture(40, 0, 49, 9, &grey_texture, Color(1, 0, 0, 1));
  });
  EXPECT_EQ(probe->Pixel(5, 5), 0x808080u);
  EXPECT_EQ(probe->Pixel(25, 5), 0x00FF00u);
  EXPECT_EQ(probe->Pixel(45, 5), 0x800000u);
}

TEST(Texture, SurvivesTheWindowBeingMadeAgain) {
  StartTestSystem();
  window()->Destroy();
  std::unique_ptr<Image> image = MakeCheckImage();
  Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
  EXPECT_EQ(texture.GetGlId(), 0u);  // no window: waits for one
  ProbeFrame* probe = Draw([&] { DrawTexture(0, 0, 3, 3, &texture, kWhite); });
  EXPECT_NE(texture.GetGlId(), 0u);
  EXPECT_EQ(probe->Pixel(2, 0), kRow0[2]);
  window()->Destroy();
  EXPECT_EQ(texture.GetGlId(), 0u);
  probe = Draw([&] { DrawTexture(0, 0, 3, 3, &texture, kWhite); });
  EXPECT_NE(texture.GetGlId(), 0u);
  for (int i = 0; i < 4; i++) EXPECT_EQ(probe->Pixel(i, 0), kRow0[i]) << i;
}

// The textures of the current context. Each window has a context of its own, where the
// registry's textures take the first names when the window is made.
int TexturesInContext() {
  int count = 0;
  for (GLuint name = 1; name <= 4096; name++) count += glIsTexture(name) ? 1 : 0;
  return count;
}

// The registry is what the next window uploads: a destroyed texture is not among it.
// Its storage outlives it, so that a registry still holding it would upload it again,
// one texture more, rather than read freed memory.
TEST(Texture, DeletedTextureLeavesTheRegistry) {
  StartTestSystem();
  std::unique_ptr<Image> image = MakeCheckImage();
  alignas(Texture) unsigned char storage[sizeof(Texture)];
  auto* texture = new (storage) Texture(image.get(), GL_NEAREST, GL_NEAREST);
  int with_it = 0, without_it = 0;
  Draw([&] { with_it = TexturesInContext(); });
  texture->~Texture();
  Draw([&] { without_it = TexturesInContext(); });
  EXPECT_GE(with_it, 1);
  EXPECT_EQ(without_it, with_it - 1);
}

class CountingList : public DisplayList {
 public:
  void Render() override {
    compiles++;
    DrawFilledRectangle(10, 10, 19, 19, kRed);
  }
  int compiles = 0;
};

class CountingLists : public DisplayLists {
 public:
  CountingLists() : DisplayLists(3) {}
  void Render(int index) override {
    compiles++;
    DrawFilledRectangle(30 + 10 * index, 10, 39 + 10 * index, 19, kGreen);
  }
  int compiles = 0;
};

TEST(DisplayLists, CompiledOnFirstUseAndAgainAfterTheWindowIsMadeAgain) {
  StartTestSystem();
  CountingList list;
  CountingLists lists;
  const unsigned char which[2] = {0, 2};
  auto draw = [&] {
    list.Call();
    lists.Call(2, GL_UNSIGNED_BYTE, which);
  };
  ProbeFrame* probe = Draw(draw);
  EXPECT_EQ(probe->Pixel(15, 15), 0xFF0000u);  // drawn while it compiled
  EXPECT_EQ(probe->Pixel(35, 15), 0x00FF00u);
  EXPECT_EQ(probe->Pixel(45, 15), 0u);
  EXPECT_EQ(probe->Pixel(55, 15), 0x00FF00u);
  ThinkFrames(2);
  EXPECT_EQ(list.compiles, 1);
  EXPECT_EQ(lists.compiles, 3);  // every list of the block at once

  window()->Destroy();
  EXPECT_FALSE(list.IsCompiled());
  EXPECT_FALSE(lists.IsCompiled());
  probe = Draw(draw);
  EXPECT_EQ(list.compiles, 2);
  EXPECT_EQ(lists.compiles, 6);
  EXPECT_EQ(probe->Pixel(15, 15), 0xFF0000u);
  EXPECT_EQ(probe->Pixel(55, 15), 0x00FF00u);

  CountingLists unused;
  Draw([&] { unused.Call(0, GL_UNSIGNED_BYTE, which); });
  EXPECT_EQ(unused.compiles, 3);  // n = 0 still compiles the block
}

// Held, as while a caller makes a list of its own, a list not compiled yet must not open
// a list inside the caller's: its commands go into the caller's list, and it compiles at
// its first Call after the release.
TEST(DisplayLists, HeldAListDrawsIntoTheCallersAndCompilesAfterTheRelease) {
  StartTestSystem();
  CountingList list;
  int frames = 0;
  ProbeFrame* probe = Draw([&] {
    if (frames++ > 0) {
      list.Call();
      return;
    }
    GLuint callers = glGenLists(1);
    glNewList(callers, GL_COMPILE);
    HoldGlObjects();
    list.Call();
    glEndList();
    ReleaseGlObjects();
    glCallList(callers);
    glDeleteLists(callers, 1);
  });
  EXPECT_EQ(list.compiles, 1);
  EXPECT_FALSE(list.IsCompiled());
  EXPECT_EQ(probe->Pixel(15, 15), 0xFF0000u);  // drawn by the caller's list
  ThinkFrames(2);
  EXPECT_EQ(list.compiles, 2);
  EXPECT_TRUE(list.IsCompiled());
  EXPECT_EQ(probe->Pixel(15, 15), 0xFF0000u);
}

TEST(Drawing, RectanglesLinesAndCorners) {
  ProbeFrame* probe = Draw([] {
    DrawFilledRectangle(5, 5, 5, 5, kRed);
    DrawFilledRectangle(30, 40, 20, 30, kGreen);  // corners in either order
    SetDrawColor(kBlue);
    DrawLine(100, 100, 100, 100);
    DrawLine(110, 100, 120, 100);
    DrawRectangle(200, 200, 210, 205, kWhite);
  });
  EXPECT_EQ(probe->Pixel(5, 5), 0xFF0000u);
  for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) EXPECT_EQ(probe->Pixel(x, y), 0u);
  EXPECT_EQ(probe->Pixel(20, 30), 0x00FF00u);
  EXPECT_EQ(probe->Pixel(30, 40), 0x00FF00u);
  EXPECT_EQ(probe->Pixel(31, 40), 0u);
  EXPECT_EQ(probe->Pixel(30, 41), 0u);
  EXPECT_EQ(probe->Pixel(100, 100), 0x0000FFu);
  EXPECT_EQ(probe->Pixel(110, 100), 0x0000FFu);
  EXPECT_EQ(probe->Pixel(120, 100), 0x0000FFu);
  EXPECT_EQ(probe->Pixel(121, 100), 0u);
  for (auto [x, y] : {std::pair{200, 200}, {205, 200}, {210, 203}, {205, 205}, {200, 203}})
    EXPECT_EQ(probe->Pixel(x, y), 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(probe->Pixel(205, 203), 0u);
}

TEST(Drawing, TiledReversedAndRotatedTextures) {
  StartTestSystem();
  std::unique_ptr<Image> image = MakeCheckImage();  // sides of 4: tiles exactly
  Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
  ProbeFrame* probe = Draw([&] {
    DrawTiledTexture(0, 0, 7, 1, &texture, kWhite);
    DrawTexture(23, 13, 20, 10, &texture, kWhite);  // reversed corners do not mirror
    DrawRotatedTexture(100, 100, 103, 103, 90.0f, false, &texture, kWhite);
    DrawRotatedTexture(200, 100, 203, 103, 0.0f, true, &texture, kWhite);
  });
  for (int x = 0; x < 8; x++) EXPECT_EQ(probe->Pixel(x, 0), kRow0[x % 4]) << x;
  for (int i = 0; i < 4; i++) EXPECT_EQ(probe->Pixel(20 + i, 10), kRow0[i]) << i;
  // A quarter turn clockwise about (102, 102): the top row runs down the right side.
  for (int i = 0; i < 4; i++) EXPECT_EQ(probe->Pixel(103, 100 + i), kRow0[i]) << i;
  for (int i = 0; i < 4; i++) EXPECT_EQ(probe->Pixel(102, 100 + i), kRow0[3 - i]) << i;
  for (int i = 0; i < 4; i++) EXPECT_EQ(probe->Pixel(200 + i, 100), kRow0[3 - i]) << i;
}

void PrintToStderr(const std::string& message) { fprintf(stderr, "%s\n", message.c_str()); }

TEST(TextureDeathTest, MisuseIsFatal) {
  // The child starts afresh instead of sharing this process's X connection.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StartTestSystem();
  std::unique_ptr<Image> image = MakeCheckImage();
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(PrintToStderr);
        window()->Destroy();
        Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
        EnableTexture(&texture);
      },
      testing::ExitedWithCode(255), "texture->gl_id_");
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(PrintToStderr);
        OpenFreshWindow(64, 64, KestWindowSettings());
        Texture texture(image.get(), GL_NEAREST, GL_NEAREST);
        texture.Upload();
      },
      testing::ExitedWithCode(255), "gl_id_ == 0");
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(PrintToStderr);
        Texture texture(nullptr, GL_NEAREST, GL_NEAREST);
      },
      testing::ExitedWithCode(255), "image != 0");
}

}  // namespace
