// Frames that tests put into the window's tree: a coloured box, a box that records its
// renders and recommended sizes, and a probe that reads the picture back before the swap.
#ifndef TESTS_SUPPORT_FRAMES_H
#define TESTS_SUPPORT_FRAMES_H

#include <string>
#include <vector>

#include "Kest/Color.h"
#include "Kest/KestFrameBase.h"

// A depth above every other frame: the probe's.
const int kProbeDepth = 2000000000;

// Draws a filled rectangle of its colour over its whole area; a fixed size. Counts its
// renders and thinks and notes the last window resize.
class ColorFrame : public KestFrame {
 public:
  ColorFrame(const Color& color, int width, int height)
      : color_(color), fixed_width_(width), fixed_height_(height) {}
  void RecomputeSize(int, int) override { SetSize(fixed_width_, fixed_height_); }
  void Render() override;
  void Think(int) override { thinks_++; }
  void OnWindowResize(int width, int height) override;

  int renders_ = 0, thinks_ = 0;
  int last_resize_width_ = 0, last_resize_height_ = 0;

 private:
  Color color_;
  int fixed_width_, fixed_height_;
};

// Reads the back buffer in its Render: at kProbeDepth it sees the frame's whole
// picture just before the swap.
class ProbeFrame : public KestFrame {
 public:
  void Render() override;
  // The colour at window pixel (x, y), y down, as 0xRRGGBB; 0xFFFFFFFF outside.
  unsigned Pixel(int x, int y) const;
  bool HasPicture() const { return !rgba_.empty(); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> rgba_;
};

// A leaf of a fixed size, or of the recommended one where the fixed one is negative.
// Notes the sizes it was recommended, whether it had a window and a parent when attached
// and detached, and with a log, its name at each render.
class BoxFrame : public KestFrame {
 public:
  BoxFrame(int width, int height) : BoxFrame("", nullptr, width, height) {}
  BoxFrame(const std::string& name, std::vector<std::string>* log, int width = -1, int height = -1)
      : name_(name), log_(log), fixed_width_(width), fixed_height_(height) {}
  void Render() override {
    if (log_) log_->push_back(name_);
  }
  void RecomputeSize(int rec_width, int rec_height) override {
    recomputes_++;
    rec_width_ = rec_width;
    rec_height_ = rec_height;
    SetSize(fixed_width_ >= 0 ? fixed_width_ : rec_width,
            fixed_height_ >= 0 ? fixed_height_ : rec_height);
  }
  void OnWindowAttach() override { attached_with_window_ = GetWindow() && GetParent(); }
  void OnWindowDetach() override { detached_with_window_ = GetWindow() && GetParent(); }
  // A new fixed size, taken at the next layout.
  void Resize(int width, int height) {
    fixed_width_ = width;
    fixed_height_ = height;
    DirtySize();
  }

  std::string name_;
  std::vector<std::string>* log_;
  int recomputes_ = 0, rec_width_ = 0, rec_height_ = 0;
  bool attached_with_window_ = false, detached_with_window_ = false;

 private:
  int fixed_width_, fixed_height_;
};

#endif  // TESTS_SUPPORT_FRAMES_H
