/*
 * Drives widgets in one real window that the whole suite shares. Suite set-up starts the X server,
 * opens the window and then installs the style; each test gets a new probe frame, and its frames
 * and extra focus layers are removed afterwards. Input goes through the support helpers, with
 * frames run to deliver it.
 */
#include "widget_window.h"

#include <cstdlib>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "support/window.h"

#include <X11/extensions/XTest.h>

void WidgetWindowTest::SetUpTestSuite() {
  ASSERT_TRUE(StartPrivateXServer());
  KestWindowSettings settings;
  settings.is_resizable = false;
  OpenFreshWindow(1024, 768, settings);
  InitTestFrameStyle();
}

void WidgetWindowTest::SetUp() {
  probe_ = AddProbeFrame();
  MovePointerTo(1, 1);
  ThinkAfterInput(1);
}

void WidgetWindowTest::TearDown() {
  // Focus layers outlive no test: extras are popped until one remains.
  window()->ClearFrames();
  while (window()->GetNumFocusLayers() > 1) window()->PopFocus();
  ThinkAfterInput(1);
}

ListId WidgetWindowTest::Add(KestFrame *frame, float rel_x, float rel_y) {
  return window()->AddFrame(frame, rel_x, rel_y, rel_x, rel_y, 0);
}

// The leading :: picks the free helper; without it the method would call itself endlessly.
void WidgetWindowTest::ThinkAfterInput(int count) { ::ThinkAfterInput(count); }
void WidgetWindowTest::TypeKey(unsigned long keysym) { ::TypeKey(keysym); }
void WidgetWindowTest::PressKey(unsigned long keysym) { ::PressKey(keysym); }
void WidgetWindowTest::ReleaseKey(unsigned long keysym) { ::ReleaseKey(keysym); }
void WidgetWindowTest::PressButton(int button) { ::PressButton(button); }
void WidgetWindowTest::ReleaseButton(int button) { ::ReleaseButton(button); }
// The position travels with the polled events: frames run until the input model has
// it, however late the polling thread is.
void WidgetWindowTest::MovePointerTo(int x, int y) {
  ::MovePointerTo(x, y);
  // After 100 frames this gives up without failing, so a caller's own checks must notice.
  for (int i = 0; i < 100 && (input()->GetMouseX() != x || input()->GetMouseY() != y); i++)
    ::ThinkAfterInput(1);
}

void WidgetWindowTest::ClickAt(int x, int y) {
  MovePointerTo(x, y);
  ::PressButton(1);
  ::ReleaseButton(1);
  ::ThinkAfterInput(1);
}

// Only flushes the request, so frames must run before the input model shows the motion.
void WidgetWindowTest::MovePointerBy(int dx, int dy) {
  XTestFakeRelativeMotionEvent(TestDisplay(), dx, dy, CurrentTime);
  XFlush(TestDisplay());
}

::testing::AssertionResult IsColor(unsigned pixel, const Color &color) {
  const float channels[] = {color.r, color.g, color.b};
  for (int i = 0; i < 3; i++) {
    // Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, so 127 to 129 pass.
    int want = int(channels[i] * 255 + 0.5f);
    int got = int(pixel >> (16 - 8 * i) & 0xFF);
    if (std::abs(got - want) > 1)
      return ::testing::AssertionFailure()
             << Format("pixel %06X is not the colour (%.3f, %.3f, %.3f)", pixel, color.r, color.g,
                       color.b);
  }
  return ::testing::AssertionSuccess();
}
