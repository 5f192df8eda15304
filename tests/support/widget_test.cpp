/*
 * Opens a styled window for widget tests, empties it after each test, plays scripted input through
 * a second X client, and searches frame trees and checks pixels. A script is a queue of steps,
 * each a condition or a send, which Think takes from the front; after a send it holds the rest
 * back until the marker key's release arrives.
 */
#include "support/widget_test.h"

#include <cstdlib>

#include "Kest/FrameStyle.h"
#include "Kest/KestWindow.h"

void InitTestFrameStyle() {
  ASSERT_NE(TestFont(), nullptr);
  InitDefaultFrameStyle(TestFont());
}

// ---- The fixture -------------------------------------------------------------------

void WidgetTest::OpenWidgetWindow(int width, int height) {
  OpenWindowForInput(width, height);
  InitTestFrameStyle();
}

void WidgetTest::SetUp() {
  probe_ = AddProbeFrame();
  MovePointerToAndWait(1, 1);
  ThinkAfterInput(1);
}

void WidgetTest::TearDown() {
  window()->ClearFrames();
  while (window()->GetNumFocusLayers() > 1) window()->PopFocus();
  ThinkAfterInput(1);
}

ListId WidgetTest::Add(KestFrame* frame, float rel_x, float rel_y) {
  return window()->AddFrame(frame, rel_x, rel_y, rel_x, rel_y, 0);
}

// ---- Input from another client ------------------------------------------------------

InputScriptFrame::InputScriptFrame() : client_(new SecondClient) {
  EXPECT_TRUE(client_->IsConnected());
}

InputScriptFrame::~InputScriptFrame() = default;

InputScriptFrame* InputScriptFrame::WaitUntil(std::function<bool()> condition) {
  steps_.push_back({std::move(condition), nullptr});
  return this;
}

InputScriptFrame* InputScriptFrame::Send(std::function<void(SecondClient&)> send) {
  steps_.push_back({nullptr, std::move(send)});
  return this;
}

void InputScriptFrame::Marker::OnKeyEvent(const KeyEvent& event) {
  if (IsMarkerKeyRelease(event)) is_awaited = false;
}

void InputScriptFrame::Think(int dt) {
  // A condition that follows a send is thus first tested when that send's input has been seen.
  if (marker_.is_awaited) return;
  while (!steps_.empty()) {
    // A copy, since pop_front destroys the queued step before its send is called.
    Step step = steps_.front();
    // An unmet condition stays at the front for the next frame; one that holds is dropped and the
    // loop goes straight on to the next step.
    if (step.condition && !step.condition()) return;
    steps_.pop_front();
    if (step.send) {
      step.send(*client_);
      marker_.is_awaited = true;
      client_->TapKey(kMarkerKeySym);  // after the input, on the same connection
      return;
    }
  }
}

// ---- Trees and pixels ----------------------------------------------------------------

KestFrame* FindFrame(KestFrame* root, const std::function<bool(KestFrame*)>& test) {
  if (!root) return nullptr;
  if (test(root)) return root;
  if (auto* single = dynamic_cast<SingleParentFrame*>(root))
    return FindFrame(single->GetChild(), test);
  if (auto* multi = dynamic_cast<MultiParentFrame*>(root))
    for (auto it = multi->ChildrenBegin(); it != multi->ChildrenEnd(); ++it)
      if (KestFrame* found = FindFrame(multi->GetChild(ListId(it)), test)) return found;
  return nullptr;
}

::testing::AssertionResult IsColor(unsigned pixel, const Color& color) {
  const float channels[] = {color.r, color.g, color.b};
  for (int i = 0; i < 3; i++) {
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, so 127 to 129 pass.
    int want = int(channels[i] * 255 + 0.5f);
    // Shifts by 16, 8 and 0 for red, green and blue.
    int got = int(pixel >> (16 - 8 * i) & 0xFF);
    if (std::abs(got - want) > 1)
      return ::testing::AssertionFailure()
             << Format("pixel %06X is not the colour (%.3f, %.3f, %.3f)", pixel, color.r, color.g,
                       color.b);
  }
  return ::testing::AssertionSuccess();
}
