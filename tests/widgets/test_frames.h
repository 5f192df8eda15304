// For the layout tests: leaf frames (support/frames.h's BoxFrame, and one that notes its
// deletion), a layout without a window, and the default style without a font.
#ifndef TESTS_WIDGETS_TEST_FRAMES_H
#define TESTS_WIDGETS_TEST_FRAMES_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kest/FrameStyle.h"
#include "Kest/KestFrameBase.h"
#include "support/frames.h"

// A BoxFrame that notes its name in a log when it is deleted.
class NamedBoxFrame : public BoxFrame {
 public:
  NamedBoxFrame(const std::string& name, std::vector<std::string>* deleted, int width = 10,
                int height = 10)
      : BoxFrame(name, nullptr, width, height), deleted_(deleted) {}
  ~NamedBoxFrame() override {
    if (deleted_) deleted_->push_back(name_);
  }
  const std::string& GetName() const { return name_; }

 private:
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
