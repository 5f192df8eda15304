// Shared pieces of the window tests: a private X server per test process, the one
// System, frames that draw or record, and reading pixels back before the swap.
#ifndef TESTS_WINDOW_TEST_SUPPORT_H
#define TESTS_WINDOW_TEST_SUPPORT_H

#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "Kest/Color.h"
#include "Kest/KestFrameBase.h"
#include "Kest/KestWindow.h"

// Starts a private Xvfb and points DISPLAY at it, for tests whose focus, pointer or
// key presses must not meet those of tests running in parallel. Once per process,
// before StartTestSystem; false when no server could be started.
bool StartPrivateXServer();
// System::Init once per process, on the X server of DISPLAY (a private one when unset).
void StartTestSystem();
// The test's own X connection, for looking at and driving our windows.
Display *TestDisplay();
// The X window behind the window object.
Window XWindowOf(KestWindow *window);
// Thinks until the predicate holds or about two seconds have passed.
template <class Predicate>
bool ThinkUntil(Predicate predicate);
void ThinkFrames(int count);
// Opens the window fresh, with an empty frame tree.
void OpenFreshWindow(int width, int height, const KestWindowSettings &settings);
void SendCloseRequest(Window window);

// Draws a filled rectangle of its colour over its whole area; a fixed size.
class ColorFrame : public KestFrame {
 public:
  ColorFrame(const Color &color, int width, int height)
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

// Reads the back buffer in its Render: put it above everything else, and it sees the
// frame's picture just before the swap.
class ProbeFrame : public KestFrame {
 public:
  void Render() override;
  // The colour at window pixel (x, y), y down, as 0xRRGGBB.
  unsigned Pixel(int x, int y) const;
  bool HasPicture() const { return !rgba_.empty(); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> rgba_;
};

// Notes its renders in a shared log and the sizes it was recommended; takes a fixed
// size, or the recommended one when the fixed one is negative.
class RecordingFrame : public KestFrame {
 public:
  RecordingFrame(const std::string &name, std::vector<std::string> *log, int width = -1,
                 int height = -1)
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

  std::string name_;
  std::vector<std::string> *log_;
  int fixed_width_, fixed_height_;
  int recomputes_ = 0, rec_width_ = 0, rec_height_ = 0;
  bool attached_with_window_ = false, detached_with_window_ = false;
};

const int kProbeDepth = 2000000000;

template <class Predicate>
bool ThinkUntil(Predicate predicate) {
  for (int i = 0; i < 200; i++) {
    if (predicate()) return true;
    ThinkFrames(1);
    XSync(TestDisplay(), False);
  }
  return predicate();
}

#endif  // TESTS_WINDOW_TEST_SUPPORT_H
