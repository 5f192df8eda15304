// The widgets in the real window, with the default look in a real font, driven by keys
// and the pointer through the X server of the test process's own, the way a user
// drives them: through the polling thread and the input model.
//
// X11's headers declare a Font and a Window of their own, so this header includes none
// of them: keys are given by the XK_ macros of <X11/keysym.h>, which declare no types.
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

  // Input that runs frames: each frame waits for two polls first.
  static void ThinkAfterInput(int count = 1);
  static void TypeKey(unsigned long keysym);  // a tap, then one frame
  static void TypeText(const std::string& text);
  // Window coordinates, without device motion; returns once the input model has them.
  static void MovePointerTo(int x, int y);
  static void ClickAt(int x, int y);  // there, then a click and one frame
  static void DoubleClickAt(int x, int y);

  // Input that runs no frames until ThinkAfterInput or Settle.
  static void PressKey(unsigned long keysym);
  static void ReleaseKey(unsigned long keysym);
  static void PressButton(int button);
  static void ReleaseButton(int button);
  static void MovePointerBy(int dx, int dy);  // device motion: the mouse motion keys

  ProbeFrame* probe_ = nullptr;  // reads the picture back, above everything
};

// As in support/window.h, which the widget tests cannot include.
void ThinkFrames(int count);
ProbeFrame* AddProbeFrame();

// Runs frames until everything sent to the X server so far has reached the window: a
// key that no widget minds goes last, and its release is awaited. The polling thread
// may lag behind on a loaded machine.
void Settle();

// Plays a script of keys, words separated by blanks: a key by its X name ("Left",
// "BackSpace", "KP_4"), held with Control or Shift when "C-" or "S-" come first; "+Name"
// presses a key and holds it, "-Name" releases it; 'text' types the text (blanks
// included). A frame runs after each, and the script ends with Settle().
void PlayKeys(const std::string& script);

// Window coordinates to the screen's, for input another client sends.
void WindowToScreen(int* x, int* y);
// The X window behind window().
unsigned long WindowXId();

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
