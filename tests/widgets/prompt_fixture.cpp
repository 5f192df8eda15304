#include "prompt_fixture.h"

#include <X11/keysym.h>

#include <stdexcept>
#include <vector>

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/Input.h"
#include "Kest/InputStream.h"
#include "Kest/KestFrameWidgets.h"

namespace {

Font *TestFont() {
  static Font *font = Font::Load(InputStream(DEJAVU_SANS));
  return font;
}

KeySym KeyNamed(const std::string &name) {
  KeySym key = XStringToKeysym(name.c_str());
  if (key == NoSymbol) throw std::invalid_argument("no key named " + name);
  return key;
}

// The script's words; a quoted text is one word, quotes kept.
std::vector<std::string> Words(const std::string &script) {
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
    KeySym key = KeyNamed(word.substr(1));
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
  TapKey(KeyNamed(word));
  for (KeySym key : held) ReleaseKey(key);
  ThinkAfterInput();
}

}  // namespace

void PlayKeys(const std::string &script) {
  for (const std::string &word : Words(script)) PlayWord(word);
  Settle();
}

void Settle() {
  struct Watch : KeyListener {
    bool is_seen = false;
    Watch() : KeyListener(true) {}
    void OnKeyEvent(const KeyEvent &event) override {
      is_seen = is_seen || (event.IsRelease() && event.HasKey(kKeyF9));
    }
  } watch;
  TapKey(XK_F9);
  ASSERT_TRUE(ThinkUntil([&] { return watch.is_seen; }));
}

void PromptTest::SetUpTestSuite() {
  ASSERT_TRUE(StartPrivateXServer());
  KestWindowSettings settings;
  settings.is_resizable = false;
  OpenFreshWindow(kPromptWindowWidth, kPromptWindowHeight, settings);
  ASSERT_NE(TestFont(), nullptr);
  InitDefaultFrameStyle(TestFont());
}

void PromptTest::TearDown() {
  window()->ClearFrames();
  ThinkAfterInput();
}

const TextPromptView *PromptTest::View() {
  static DefaultTextPromptView *view = [] {
    auto *v = new DefaultTextPromptView(TestFont());  // the registry owns it
    v->SetTextStyle(GuiTextStyle(Color(0, 0, 0.5f, 1), 0.06f, TestFont(), 0));
    return v;
  }();
  return view;
}

StringPromptWidget *PromptTest::ShowString(const std::string &text, int max_length,
                                           int focus_gain_mode, float width) {
  auto *widget = new StringPromptWidget(text, max_length, width, View(), gDefaultInputBoxView);
  widget->GetPrompt()->SetFocusGainMode(focus_gain_mode);
  return Show(widget);
}

IntegerPromptWidget *PromptTest::ShowInteger(int value, int min_value, int max_value,
                                             int focus_gain_mode) {
  auto *widget =
      new IntegerPromptWidget(value, min_value, max_value, 0.3f, View(), gDefaultInputBoxView);
  widget->GetPrompt()->SetFocusGainMode(focus_gain_mode);
  return Show(widget);
}

int PromptTest::CharX(const BaseTextPromptFrame *prompt, int index) {
  int x1, x2;
  prompt->GetDummyFrame()->GetCharCell(index, &x1, &x2);
  return prompt->GetX() + (x1 + x2) / 2;
}

int PromptTest::BoundaryX(const BaseTextPromptFrame *prompt, int pos) {
  int x1, x2;
  const DummyTextPromptFrame *dummy = prompt->GetDummyFrame();
  int length = int(dummy->GetText().size());
  if (pos < length) {
    dummy->GetCharCell(pos, &x1, &x2);
    return prompt->GetX() + x1;
  }
  dummy->GetCharCell(length - 1, &x1, &x2);
  return prompt->GetX() + x2 + 1;
}

int PromptTest::MiddleY(const BaseTextPromptFrame *prompt) {
  return prompt->GetY() + prompt->GetHeight() / 2;
}

void PromptTest::DoubleClickAt(int x, int y) {
  MovePointerTo(x, y);
  ThinkAfterInput();
  for (int i = 0; i < 2; i++) {
    PressButton(1);
    ReleaseButton(1);
  }
  Settle();
}

std::string SelectionOf(const BaseTextPromptFrame *prompt) {
  int start, end;
  prompt->GetDummyFrame()->GetSelection(&start, &end);
  if (start == end) return "none";
  return std::to_string(start) + ".." + std::to_string(end);
}
