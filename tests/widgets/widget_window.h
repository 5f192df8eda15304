// The widgets in the real window at 1024 x 768, with the default look and a font,
// driven by keys and clicks sent through an X server of the test process's own.
//
// X11's headers declare a Font and a Window of their own, so the widget tests never
// include them: the input helpers of support/window.h are wrapped here, keys are
// given by the XK_ macros of <X11/keysym.h>, which declare no types.
#ifndef TESTS_WIDGETS_WIDGET_WINDOW_H
#define TESTS_WIDGETS_WIDGET_WINDOW_H

#include <gtest/gtest.h>

#include <string>

#include "Kest/Color.h"
#include "Kest/KestFrameBase.h"
#include "support/frames.h"

class WidgetWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Adds a frame to the window's root at (rel_x, rel_y), justified alike.
  static ListId Add(KestFrame *frame, float rel_x = 0.5f, float rel_y = 0.5f);
  static int MidX(const KestFrame *frame) { return frame->GetX() + frame->GetWidth() / 2; }
  static int MidY(const KestFrame *frame) { return frame->GetY() + frame->GetHeight() / 2; }

  // Input, each followed by nothing until ThinkAfterInput runs frames.
  static void ThinkAfterInput(int count = 1);  // waits for two polls before each frame
  static void TypeKey(unsigned long keysym);   // a tap, then one frame
  static void PressKey(unsigned long keysym);
  static void ReleaseKey(unsigned long keysym);
  static void PressButton(int button);
  static void ReleaseButton(int button);
  // Window coordinates, without device motion; returns once the input model has them.
  static void MovePointerTo(int x, int y);
  static void MovePointerBy(int dx, int dy);  // device motion: the mouse motion keys
  static void ClickAt(int x, int y);          // there, then a click and one frame

  ProbeFrame *probe_ = nullptr;  // reads the picture back, above everything
};

// Whether the read-back pixel (0xRRGGBB) is the colour, give or take one step a channel.
::testing::AssertionResult IsColor(unsigned pixel, const Color &color);

// The default frame style with a real font, so captions have a size.
void InitTestFrameStyle();

#endif  // TESTS_WIDGETS_WIDGET_WINDOW_H
