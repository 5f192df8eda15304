// The widget gallery as a newcomer runs it: it starts, draws every widget of the set
// and exits cleanly, on a display and, without one, under an Xvfb of its own.
#include <gtest/gtest.h>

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

}  // namespace

TEST(GalleryTest, DrawsEveryWidgetAndExitsCleanly) {
  ASSERT_TRUE(StartPrivateXServer());
  TempDir dir;
  ProcessOutput run =
      RunCollectingOutput({kGallery, "--frames=30", "--screenshot=" + dir.Path("shot.png")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ExpectEveryWidgetDrawn(dir.Path("shot.png"));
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
