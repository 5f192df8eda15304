// The window's picture saved as a PNG file.
#ifndef EXAMPLES_WIDGET_GALLERY_SCREENSHOT_H
#define EXAMPLES_WIDGET_GALLERY_SCREENSHOT_H

#include <string>
#include <vector>

#include "Kest/KestFrameBase.h"

// Above every other frame, it reads the finished picture back in its Render, just
// before the buffer swap, once it is armed.
class ScreenshotFrame : public KestFrame {
 public:
  static const int kDepth = 2000000000;

  void Arm() { is_armed_ = true; }
  bool HasPicture() const { return !rgb_.empty(); }
  // False, with the reason on standard error, when the file cannot be written.
  bool Save(const std::string& path) const;

  void Render() override;

 private:
  bool is_armed_ = false;
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> rgb_;  // rows top-down
};

#endif  // EXAMPLES_WIDGET_GALLERY_SCREENSHOT_H
