#include "support/widget_test.h"

// Xlib's own Font type would hide ours.
#define Font XlibFont
#include "support/window.h"
#undef Font

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <vector>

#include "Kest/FrameStyle.h"
#include "Kest/KestWindow.h"
#include "Os.h"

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
  MovePointerTo(1, 1);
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

void WidgetTest::ThinkAfterInput(int count) { ::ThinkAfterInput(count); }
void WidgetTest::TypeKey(unsigned long keysym) { ::TypeKey(keysym); }
void WidgetTest::TypeText(const std::string& text) { ::TypeText(text); }
void WidgetTest::PressKey(unsigned long keysym) { ::PressKey(keysym); }
void WidgetTest::ReleaseKey(unsigned long keysym) { ::ReleaseKey(keysym); }
void WidgetTest::PressButton(int button) { ::PressButton(button); }
void WidgetTest::ReleaseButton(int button) { ::ReleaseButton(button); }

// The position travels with the polled events: frames run until the input model has
// it, however late the polling thread is.
void WidgetTest::MovePointerTo(int x, int y) {
  ::MovePointerTo(x, y);
  for (int i = 0; i < 100 && (input()->GetMouseX() != x || input()->GetMouseY() != y); i++)
    ::ThinkAfterInput(1);
}

void WidgetTest::ClickAt(int x, int y) {
  MovePointerTo(x, y);
  ::PressButton(1);
  ::ReleaseButton(1);
  ::ThinkAfterInput(1);
}

// Two clicks sent at once: the second is a double press.
void WidgetTest::DoubleClickAt(int x, int y) {
  MovePointerTo(x, y);
  for (int i = 0; i < 2; i++) {
    ::PressButton(1);
    ::ReleaseButton(1);
  }
  Settle();
}

void WidgetTest::MovePointerBy(int dx, int dy) {
  XTestFakeRelativeMotionEvent(TestDisplay(), dx, dy, CurrentTime);
  XFlush(TestDisplay());
}

// ---- Key scripts ---------------------------------------------------------------------

namespace {

// The key that goes last, which no widget minds.
const KeySym kMarkerKey = XK_F9;

bool IsMarkerRelease(const KeyEvent& event) { return event.IsRelease() && event.HasKey(kKeyF9); }

// The script's words; a quoted text is one word, quotes kept.
std::vector<std::string> Words(const std::string& script) {
  std::vector<std::string> words;
  for (size_t i = 0; i < script.size();) {
    if (script[i] == ' ') {
      i++;
      continue;
    }
    size_t end = script[i] == '\'' ? script.find('\'', i + 1) + 1 : script.find(' ', i);
    if (end == std::string::npos || end == 0) end = script.size();
    words.push_back(script.substr(i, end - i));
    i = end;
  }
  return words;
}

void PlayWord(std::string word) {
  if (word[0] == '\'') {
    TypeText(word.substr(1, word.size() - 2));
    return;
  }
  if (word[0] == '+' || word[0] == '-') {
    KeySym key = KeySymNamed(word.substr(1));
    word[0] == '+' ? PressKey(key) : ReleaseKey(key);
    ThinkAfterInput();
    return;
  }
  std::vector<KeySym> held;
  while (word.size() > 2 && word[1] == '-') {
    held.push_back(word[0] == 'C' ? XK_Control_L : XK_Shift_L);
    word = word.substr(2);
  }
  for (KeySym key : held) PressKey(key);
  TapKey(KeySymNamed(word));
  for (KeySym key : held) ReleaseKey(key);
  ThinkAfterInput();
}

}  // namespace

void PlayKeys(const std::string& script) {
  for (const std::string& word : Words(script)) PlayWord(word);
  Settle();
}

void Settle() {
  struct Watch : KeyListener {
    bool is_seen = false;
    Watch() : KeyListener(true) {}
    void OnKeyEvent(const KeyEvent& event) override { is_seen = is_seen || IsMarkerRelease(event); }
  } watch;
  TapKey(kMarkerKey);
  ASSERT_TRUE(ThinkUntil([&] { return watch.is_seen; }));
}

// ---- Input from another client ------------------------------------------------------

void WindowToScreen(int* x, int* y) {
  int window_x, window_y;
  Os::GetWindowPosition(window()->GetOsData(), &window_x, &window_y);
  *x += window_x;
  *y += window_y;
}

unsigned long WindowXId() { return XWindowOf(window()); }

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
  if (IsMarkerRelease(event)) is_awaited = false;
}

void InputScriptFrame::Think(int dt) {
  if (marker_.is_awaited) return;
  while (!steps_.empty()) {
    Step step = steps_.front();
    if (step.condition && !step.condition()) return;
    steps_.pop_front();
    if (step.send) {
      step.send(*client_);
      marker_.is_awaited = true;
      client_->TapKey(kMarkerKey);  // after the input, on the same connection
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
    int want = int(channels[i] * 255 + 0.5f);
    int got = int(pixel >> (16 - 8 * i) & 0xFF);
    if (std::abs(got - want) > 1)
      return ::testing::AssertionFailure()
             << Format("pixel %06X is not the colour (%.3f, %.3f, %.3f)", pixel, color.r, color.g,
                       color.b);
  }
  return ::testing::AssertionSuccess();
}
