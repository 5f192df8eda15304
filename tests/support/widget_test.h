// The widgets in the real window, with the default look in a real font, driven by keys
// and the pointer through the X server of the test process's own, the way a user
// drives them: through the polling thread and the input model. The input itself is
// support/window.h's; keys are given by the XK_ macros of <X11/keysym.h>.
#ifndef TESTS_SUPPORT_WIDGET_TEST_H
#define TESTS_SUPPORT_WIDGET_TEST_H

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "Kest/Color.h"
#include "Kest/Input.h"
#include "Kest/KestFrameBase.h"
#include "support/fonts.h"
#include "support/frames.h"
#include "support/second_client.h"
#include "support/window.h"

// The default frame style in TestFont(), so that texts have a size.
void InitTestFrameStyle();

class WidgetTest : public ::testing::Test {
 protected:
  // A suite that wants another size hides this with its own, which calls
  // OpenWidgetWindow.
  static void SetUpTestSuite() { OpenWidgetWindow(1024, 768); }
  // A fresh window of that size on the private X server, not resizable, with the test
  // frame style.
  static void OpenWidgetWindow(int width, int height);
  // A probe above everything; the pointer parked at (1, 1).
  void SetUp() override;
  // The frames go, and focus layers a failed test left open.
  void TearDown() override;

  // Adds a frame to the window's root at (rel_x, rel_y), justified alike.
  static ListId Add(KestFrame* frame, float rel_x = 0.5f, float rel_y = 0.5f);
  static int MidX(const KestFrame* frame) { return frame->GetX() + frame->GetWidth() / 2; }
  static int MidY(const KestFrame* frame) { return frame->GetY() + frame->GetHeight() / 2; }

  ProbeFrame* probe_ = nullptr;  // reads the picture back, above everything
};

// The first frame at or below root, in tree order, that passes the test; null if none.
KestFrame* FindFrame(KestFrame* root, const std::function<bool(KestFrame*)>& test);

// Plays input for calls that run frames themselves and hold the test's code until they
// return (modal dialogs): a frame that checks a step's condition each frame, on the
// test's thread, and hands the step's input to another X client (support/
// second_client.h), which sends it from its own thread while the call blocks. Add it to
// the window; its Think plays, one step a frame at most.
class InputScriptFrame : public KestFrame {
 public:
  InputScriptFrame();
  ~InputScriptFrame() override;

  // Waits, a frame at a time, until the condition holds.
  InputScriptFrame* WaitUntil(std::function<bool()> condition);
  // Asks the other client for input, then waits until the window has seen all of it.
  InputScriptFrame* Send(std::function<void(SecondClient&)> send);
  // Every step taken (the last one's input may still be on its way).
  bool IsDone() const { return steps_.empty(); }

  void Think(int dt) override;
  void Render() override {}

 private:
  struct Step {
    std::function<bool()> condition;
    std::function<void(SecondClient&)> send;
  };
  // Notes the release of the key sent after each step's input.
  struct Marker : KeyListener {
    Marker() : KeyListener(true) {}
    void OnKeyEvent(const KeyEvent& event) override;
    bool is_awaited = false;
  };

  std::deque<Step> steps_;
  Marker marker_;
  std::unique_ptr<SecondClient> client_;
};

// Whether the read-back pixel (0xRRGGBB) is the colour, give or take one step a channel.
::testing::AssertionResult IsColor(unsigned pixel, const Color& color);

#endif  // TESTS_SUPPORT_WIDGET_TEST_H
