// The simple widgets' layout without a window: outlines, input boxes, arrows and
// pictures kept to their aspect (textures wait unuploaded until a window exists).
#include <gtest/gtest.h>

#include <memory>

#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/Image.h"
#include "Kest/OpenGl.h"
#include "Kest/SimpleWidgets.h"
#include "Kest/SizingFrames.h"
#include "test_frames.h"

namespace {

using SimpleWidgets = DefaultStyleTest;

TEST_F(SimpleWidgets, BoxesInsetTheirChild) {
  auto* child = new BoxFrame(10, 10);
  HollowBoxFrame hollow(child, kRed);
  LayOut(&hollow, 100, 100, 5, 6);
  EXPECT_EQ(hollow.GetWidth(), 12);
  EXPECT_EQ(hollow.GetHeight(), 12);
  EXPECT_EQ(child->rec_width_, 98);
  EXPECT_EQ(child->GetX(), 6);
  EXPECT_EQ(child->GetY(), 7);
  EXPECT_EQ(hollow.GetType(), "SingleParentFrame");

  HollowBoxFrame empty(nullptr, kRed);
  LayOut(&empty, 30, 20);
  EXPECT_EQ(empty.GetWidth(), 30);

  auto* inner = new BoxFrame(10, 10);
  InputBoxFrame box(inner, gDefaultInputBoxView);
  LayOut(&box, 100, 100, 5, 6);
  EXPECT_EQ(box.GetWidth(), 12);
  EXPECT_EQ(box.GetHeight(), 12);
  EXPECT_EQ(inner->GetX(), 6);
  EXPECT_EQ(box.GetPaddedFrame()->GetLeftPadding(), 1);
}

TEST_F(SimpleWidgets, ArrowsAreSquare) {
  struct Case {
    int rec_width, rec_height, side;
  } cases[] = {{30, 20, 20}, {20, 30, 20}, {0, 5, 1}};
  for (int direction = kArrowUp; direction <= kArrowLeft; direction++)
    for (const Case& c : cases) {
      ArrowFrame arrow(direction, gDefaultArrowView);
      LayOut(&arrow, c.rec_width, c.rec_height);
      EXPECT_EQ(arrow.GetWidth(), c.side) << c.rec_width << "x" << c.rec_height;
      EXPECT_EQ(arrow.GetHeight(), c.side) << c.rec_width << "x" << c.rec_height;
    }
}

// The largest size of the picture's aspect that fits; a picture with a side of 0 keeps
// that side 0 instead of turning an infinite ratio into a size.
TEST_F(SimpleWidgets, ImageFramesKeepThePicturesAspect) {
  struct Case {
    int image_width, image_height, rec_width, rec_height, width, height;
  } cases[] = {
      {200, 100, 100, 100, 100, 50}, {200, 100, 300, 100, 200, 100}, {100, 200, 300, 100, 50, 100},
      {64, 64, 40, 90, 40, 40},      {0, 10, 50, 40, 0, 40},         {10, 0, 50, 40, 50, 0},
      {0, 0, 50, 40, 0, 0},          {3, 1, 100, 33, 100, 33},  // 33.8 high truncates onto the
                                                                // room's 33
  };
  for (const Case& c : cases) {
    Image image(c.image_width, c.image_height, 32);
    ImageFrame frame(&image, kWhite);
    LayOut(&frame, c.rec_width, c.rec_height);
    EXPECT_EQ(frame.GetWidth(), c.width) << c.image_width << "x" << c.image_height;
    EXPECT_EQ(frame.GetHeight(), c.height) << c.image_width << "x" << c.image_height;
  }
}

TEST_F(SimpleWidgets, TexturesAreOwnedOnlyWhenTheFrameMadeThem) {
  Image image(8, 8, 32);
  Texture texture(&image, GL_NEAREST, GL_NEAREST);
  {
    TiledTextureFrame tiled(&texture, kWhite);
    LayOut(&tiled, 100, 40);
    EXPECT_EQ(tiled.GetWidth(), 100);
    EXPECT_EQ(tiled.GetHeight(), 40);
  }
  EXPECT_EQ(texture.GetWidth(), 8);  // still there; the sanitizer build sees any double free
  std::unique_ptr<ImageFrame> own(new ImageFrame(&image, kWhite));
  EXPECT_NE(own->GetTexture(), &texture);
}

TEST(SimpleWidgetsDeath, AnUnreadablePictureIsAFailedCheck) {
  EXPECT_EXIT(ImageFrame(InputStream("/nonexistent/picture.png"), kWhite),
              testing::ExitedWithCode(255), "texture != 0");
  EXPECT_EXIT(TiledTextureFrame(InputStream("/nonexistent/picture.png"), kBlack, 10, kWhite),
              testing::ExitedWithCode(255), "texture != 0");
}

}  // namespace
