// The widget gallery as a newcomer runs it: it starts, draws every widget of the set
// and exits cleanly, on a display and, without one, under an Xvfb of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "support/files.h"
#include "support/process.h"
#include "support/x_server.h"

namespace {

const std::string kGallery = QUARN_BINARY_DIR "/bin/widget_gallery";

// How many pixels of the picture are the colour (channels 0..1), give or take a step.
int CountColor(const Image& image, float r, float g, float b) {
  int count = 0;
  const int want[] = {int(r * 255 + 0.5f), int(g * 255 + 0.5f), int(b * 255 + 0.5f)};
  for (int y = 0; y < image.GetHeight(); y++)
    for (int x = 0; x < image.GetWidth(); x++) {
      const unsigned char* p = image.GetPixel(x, y);
      bool is_match = true;
      for (int i = 0; i < 3; i++) is_match = is_match && std::abs(p[i] - want[i]) <= 1;
      count += is_match;
    }
  return count;
}

// The default look's colours, each of a widget of the set.
void ExpectEveryWidgetDrawn(const std::string& screenshot) {
  std::unique_ptr<Image> image(Image::Load(InputStream(screenshot)));
  ASSERT_NE(image, nullptr) << screenshot;
  EXPECT_EQ(image->GetWidth(), 1024);
  EXPECT_EQ(image->GetHeight(), 768);
  struct Look {
    const char* what;
    float r, g, b;
    int least;  // pixels
  };
  const Look looks[] = {
      {"window background", 0.8f, 0.8f, 0.8f, 100000},
      {"button faces", 0.9f, 0.9f, 0.9f, 5000},
      {"input boxes", 1, 1, 1, 3000},
      {"slider and scroll-bar tracks", 0.7f, 0.7f, 0.7f, 1500},
      {"the menu's selection", 0.7f, 0.7f, 0.95f, 2000},
      {"the prompts' text", 0, 0, 0.5f, 20},
  };
  for (const Look& look : looks)
    EXPECT_GE(CountColor(*image, look.r, look.g, look.b), look.least) << look.what;
}

bool IsColor(const Image& image, int x, int y, float r, float g, float b) {
  const unsigned char* p = image.GetPixel(x, y);
  const float want[] = {r, g, b};
  for (int i = 0; i < 3; i++)
    if (std::abs(p[i] - int(want[i] * 255 + 0.5f)) > 1) return false;
  return true;
}

const float kBoxColor[] = {0.3f, 0.3f, 0.5f};    // the menu's and the scroller's outline
const float kBackground[] = {0.8f, 0.8f, 0.8f};  // the gallery window's
bool IsBox(const Image& image, int x, int y) {
  return IsColor(image, x, y, kBoxColor[0], kBoxColor[1], kBoxColor[2]);
}
bool IsBackground(const Image& image, int x, int y) {
  return IsColor(image, x, y, kBackground[0], kBackground[1], kBackground[2]);
}

struct Box {
  int x1, x2, y1, y2;
};

// The outlined boxes, read back from their vertical sides: two sides over the same rows
// make a box. A side a frame cuts off leaves its box out.
std::vector<Box> FindBoxes(const Image& image) {
  std::vector<Box> sides;
  for (int x = 0; x < image.GetWidth(); x++)
    for (int y = 0; y < image.GetHeight(); y++) {
      int y2 = y;
      while (y2 + 1 < image.GetHeight() && IsBox(image, x, y2 + 1) && IsBox(image, x, y)) y2++;
      if (y2 - y >= 60) sides.push_back({x, x, y, y2});
      y = y2;
    }
  std::vector<Box> boxes;
  for (size_t i = 0; i < sides.size(); i++)
    for (size_t j = i + 1; j < sides.size(); j++)
      if (sides[i].y1 == sides[j].y1 && sides[i].y2 == sides[j].y2)
        boxes.push_back({sides[i].x1, sides[j].x1, sides[i].y1, sides[i].y2});
  return boxes;
}

// Both boxes whole, nothing within a few pixels outside their sides, and the gallery's
// window inside the screen on every side.
void ExpectLaidOutWithRoom(const std::string& screenshot) {
  std::unique_ptr<Image> image(Image::Load(InputStream(screenshot)));
  ASSERT_NE(image, nullptr) << screenshot;
  std::vector<Box> boxes = FindBoxes(*image);
  ASSERT_EQ(boxes.size(), 2u) << "the menu's and the scrolling frame's outlines";
  for (const Box& box : boxes)
    for (int y = box.y1; y <= box.y2; y++)
      for (int d = 1; d <= 3; d++) {
        EXPECT_TRUE(IsBackground(*image, box.x1 - d, y)) << box.x1 - d << "," << y;
        EXPECT_TRUE(IsBackground(*image, box.x2 + d, y)) << box.x2 + d << "," << y;
      }
  int left = image->GetWidth(), right = -1, top = image->GetHeight(), bottom = -1;
  for (int y = 0; y < image->GetHeight(); y++)
    for (int x = 0; x < image->GetWidth(); x++)
      if (IsBackground(*image, x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  EXPECT_GT(left, 1);
  EXPECT_LT(right, image->GetWidth() - 2);
  EXPECT_GT(top, 1);
  EXPECT_LT(bottom, image->GetHeight() - 2);
}

}  // namespace

TEST(GalleryTest, DrawsEveryWidgetAndExitsCleanly) {
  ASSERT_TRUE(StartPrivateXServer());
  TempDir dir;
  ProcessOutput run =
      RunCollectingOutput({kGallery, "--frames=30", "--screenshot=" + dir.Path("shot.png")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ExpectEveryWidgetDrawn(dir.Path("shot.png"));
  ExpectLaidOutWithRoom(dir.Path("shot.png"));
}

// Every line and menu item at the widest value it can hold: the notes wrap and the
// menu's box grows, and still everything has room.
TEST(GalleryTest, HasRoomForItsWidestValues) {
  ASSERT_TRUE(StartPrivateXServer());
  TempDir dir;
  ProcessOutput run = RunCollectingOutput(
      {kGallery, "--frames=30", "--widest", "--screenshot=" + dir.Path("shot.png")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ExpectEveryWidgetDrawn(dir.Path("shot.png"));
  ExpectLaidOutWithRoom(dir.Path("shot.png"));
}

// Without a display the gallery runs itself under xvfb-run.
TEST(GalleryTest, RunsUnderXvfbWithoutADisplay) {
  TempDir dir;
  ProcessOptions options;
  options.inherit_environment = false;
  options.environment = {"PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
                         "HOME=" + dir.Path(), "TMPDIR=" + dir.Path()};
  ProcessOutput run =
      RunCollectingOutput({kGallery, "--screenshot=" + dir.Path("shot.png")}, options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("screenshot saved to " + dir.Path("shot.png")), std::string::npos)
      << run.err;
  ExpectEveryWidgetDrawn(dir.Path("shot.png"));
}

TEST(GalleryTest, RefusesWhatItDoesNotKnow) {
  for (const char* arg : {"--frames=0", "--frames=x", "--colour=red", "--screenshot="}) {
    ProcessOutput run = RunCollectingOutput({kGallery, arg});
    EXPECT_EQ(run.exit_code, 2) << arg;
    EXPECT_NE(run.err.find("usage: widget_gallery"), std::string::npos) << arg;
  }
}
