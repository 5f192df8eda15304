// Leaf frames for the layout tests: a fixed size (or the recommended one where the
// fixed one is negative), and the last recommendation they were given.
#ifndef TESTS_WIDGETS_TEST_FRAMES_H
#define TESTS_WIDGETS_TEST_FRAMES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kest/FrameStyle.h"
#include "Kest/KestFrameBase.h"

class BoxFrame : public KestFrame {
 public:
  BoxFrame(int width, int height) : fixed_width_(width), fixed_height_(height) {}
  void Render() override {}
  void RecomputeSize(int rec_width, int rec_height) override {
    rec_width_ = rec_width;
    rec_height_ = rec_height;
    SetSize(fixed_width_ >= 0 ? fixed_width_ : rec_width,
            fixed_height_ >= 0 ? fixed_height_ : rec_height);
  }
  void Resize(int width, int height) {
    fixed_width_ = width;
    fixed_height_ = height;
    DirtySize();
  }

  int rec_width_ = 0, rec_height_ = 0;

 private:
  int fixed_width_, fixed_height_;
};

// A BoxFrame that notes its name in a log when it is deleted.
class NamedBoxFrame : public BoxFrame {
 public:
  NamedBoxFrame(const std::string& name, std::vector<std::string>* deleted, int width = 10,
                int height = 10)
      : BoxFrame(width, height), name_(name), deleted_(deleted) {}
  ~NamedBoxFrame() override {
    if (deleted_) deleted_->push_back(name_);
  }
  const std::string& GetName() const { return name_; }

 private:
  std::string name_;
  std::vector<std::string>* deleted_;
};

// Lays a detached frame out as a window would: size, then position.
inline void LayOut(KestFrame* frame, int rec_width, int rec_height, int x = 0, int y = 0) {
  frame->UpdateSize(rec_width, rec_height);
  frame->SetPosition(x, y, -1000000, -1000000, 1000000, 1000000);
}

// Tests of widgets that draw with the default views, made without a font.
class DefaultStyleTest : public ::testing::Test {
 protected:
  void SetUp() override { InitDefaultFrameStyle(nullptr); }
  void TearDown() override { ClearFrameStyle(); }
};

#endif  // TESTS_WIDGETS_TEST_FRAMES_H
