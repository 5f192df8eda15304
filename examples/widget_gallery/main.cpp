// widget_gallery: one window showing every widget of the game library's set, to see
// and try them. Without a display it runs itself under Xvfb and saves a screenshot.
//
//   widget_gallery [--frames=N] [--screenshot=FILE] [--font=FILE] [--widest]
//
// --frames ends the program after that many frames; --screenshot saves the last one's
// picture as PNG (after 60 frames unless --frames says otherwise); --font is the
// TrueType face to draw with (DejaVu Sans, beside the program or from the system's
// fonts, by default); --widest starts every widget at the widest value it can hold.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/InputStream.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "gallery.h"
#include "screenshot.h"

namespace {

// In the current directory: the program knows nothing of the tree it was built in.
const char kDefaultScreenshot[] = "widget-gallery-screenshot.png";
const char kFontName[] = "DejaVuSans.ttf";
const char kSystemFontDir[] = "/usr/share/fonts/truetype/dejavu/";
const int kScreenshotFrames = 60;
// Set for the run under Xvfb, so that a server that gives no display is not retried.
const char kUnderXvfb[] = "WIDGET_GALLERY_UNDER_XVFB";

struct Options {
  int frames = -1;  // -1: until the window is closed
  std::string screenshot;
  std::string font;  // empty: the default face
  bool is_widest = false;
};

bool StartsWith(const char* arg, const char* prefix, const char** rest) {
  size_t n = strlen(prefix);
  if (strncmp(arg, prefix, n) != 0) return false;
  *rest = arg + n;
  return true;
}

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; i++) {
    const char* value;
    if (StartsWith(argv[i], "--frames=", &value)) {
      char* end;
      long frames = strtol(value, &end, 10);
      if (*value == '\0' || *end != '\0' || frames < 1 || frames > 1000000) return false;
      options->frames = int(frames);
    } else if (StartsWith(argv[i], "--screenshot=", &value) && *value) {
      options->screenshot = value;
    } else if (StartsWith(argv[i], "--font=", &value) && *value) {
      options->font = value;
    } else if (strcmp(argv[i], "--widest") == 0) {
      options->is_widest = true;
    } else {
      return false;
    }
  }
  if (!options->screenshot.empty() && options->frames < 0) options->frames = kScreenshotFrames;
  return true;
}

// This program's own path; empty when it cannot be read.
std::string SelfPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  return self;
}

// The default face: beside the program (an installed copy brings its font along), else
// the system's.
std::string DefaultFont() {
  std::string self = SelfPath();
  std::string::size_type slash = self.rfind('/');
  if (slash != std::string::npos) {
    std::string beside = self.substr(0, slash + 1) + kFontName;
    if (access(beside.c_str(), R_OK) == 0) return beside;
  }
  return std::string(kSystemFontDir) + kFontName;
}

// Runs this program again under xvfb-run, saving a screenshot; returns only on failure.
int RunUnderXvfb(int argc, char** argv, const Options& options) {
  if (getenv(kUnderXvfb)) {
    fprintf(stderr, "widget_gallery: xvfb-run gave no display\n");
    return 1;
  }
  std::string self = SelfPath();
  if (self.empty()) {
    perror("widget_gallery: /proc/self/exe");
    return 1;
  }
  std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1024x768x24 -nolisten tcp",
                                   self};
  for (int i = 1; i < argc; i++) args.push_back(argv[i]);
  if (options.screenshot.empty()) args.push_back(std::string("--screenshot=") + kDefaultScreenshot);
  std::vector<char*> exec_args;
  for (std::string& arg : args) exec_args.push_back(&arg[0]);
  exec_args.push_back(nullptr);
  setenv(kUnderXvfb, "1", 1);
  fprintf(stderr, "widget_gallery: no display: running under Xvfb\n");
  execvp(exec_args[0], exec_args.data());
  perror("widget_gallery: xvfb-run");
  return 1;
}

bool OpenWindow() {
  window()->SetTitle("Widget gallery");
  KestWindowSettings settings;
  settings.is_resizable = false;
  if (!window()->Create(1024, 768, false, settings)) return false;
  window()->SetVSync(true);
  return true;
}

// Frames until the window is closed or the count is reached; the gallery reacts between
// frames.
void RunFrames(Gallery* gallery, int frames, ScreenshotFrame* screenshot) {
  for (int frame = 0; window()->IsCreated() && frame != frames; frame++) {
    if (screenshot && frame == frames - 1) screenshot->Arm();
    system()->Think();
    gallery->Poll();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    fprintf(stderr,
            "usage: widget_gallery [--frames=N] [--screenshot=FILE] [--font=FILE] [--widest]\n");
    return 2;
  }
  const char* display = getenv("DISPLAY");
  if (!display || !*display) return RunUnderXvfb(argc, argv, options);

  System::Init();
  if (!OpenWindow()) {
    fprintf(stderr, "widget_gallery: the window could not be opened on %s\n", display);
    return 1;
  }
  if (options.font.empty()) options.font = DefaultFont();
  Font* font = Font::Load(InputStream(options.font));
  if (!font) {
    fprintf(stderr, "widget_gallery: %s is no font\n", options.font.c_str());
    return 1;
  }
  InitDefaultFrameStyle(font);

  int status = 0;
  {
    Gallery gallery(options.is_widest ? GalleryValues::Widest() : GalleryValues());
    ScreenshotFrame* screenshot = nullptr;
    if (!options.screenshot.empty()) {
      screenshot = new ScreenshotFrame;
      window()->AddFrame(screenshot, ScreenshotFrame::kDepth);
    }
    RunFrames(&gallery, options.frames, screenshot);
    if (screenshot) {
      if (screenshot->Save(options.screenshot))
        fprintf(stderr, "widget_gallery: screenshot saved to %s\n", options.screenshot.c_str());
      else
        status = 1;
    }
    window()->ClearFrames();
  }
  // The views go before the font their styles name.
  InitDefaultFrameStyle(nullptr);
  delete font;
  return status;
}
