/*
 * Builds string and integer prompts that share one text view, and turns character indices into
 * pixels for tests that aim at text. The pixel helpers add the prompt's position to its cell
 * coordinates, so a result goes stale once the prompt moves or its text changes.
 */
#include "prompt_fixture.h"

#include "Kest/GuiTextStyle.h"

const TextPromptView* PromptTest::View() {
  // Built on the first call only; later prompts reuse the same view.
  static DefaultTextPromptView* view = [] {
    auto* v = new DefaultTextPromptView(TestFont());  // the registry owns it
    v->SetTextStyle(GuiTextStyle(Color(0, 0, 0.5f, 1), 0.06f, TestFont(), 0));
    return v;
  }();
  return view;
}

StringPromptWidget* PromptTest::ShowString(const std::string& text, int max_length,
                                           int focus_gain_mode, float width) {
  auto* widget = new StringPromptWidget(text, max_length, width, View(), gDefaultInputBoxView);
  widget->GetPrompt()->SetFocusGainMode(focus_gain_mode);
  return Show(widget);
}

IntegerPromptWidget* PromptTest::ShowInteger(int value, int min_value, int max_value,
                                             int focus_gain_mode) {
  auto* widget =
      new IntegerPromptWidget(value, min_value, max_value, 0.3f, View(), gDefaultInputBoxView);
  widget->GetPrompt()->SetFocusGainMode(focus_gain_mode);
  return Show(widget);
}

int PromptTest::CharX(const BaseTextPromptFrame* prompt, int index) {
  int x1, x2;
  prompt->GetDummyFrame()->GetCharCell(index, &x1, &x2);
  return prompt->GetX() + (x1 + x2) / 2;
}

int PromptTest::BoundaryX(const BaseTextPromptFrame* prompt, int pos) {
  int x1, x2;
  const DummyTextPromptFrame* dummy = prompt->GetDummyFrame();
  int length = int(dummy->GetText().size());
  if (pos < length) {
    dummy->GetCharCell(pos, &x1, &x2);
    return prompt->GetX() + x1;
  }
  // The end of the text has no cell of its own: with 3 characters, position 3 is one pixel past
  // cell 2.
  dummy->GetCharCell(length - 1, &x1, &x2);
  return prompt->GetX() + x2 + 1;
}

int PromptTest::MiddleY(const BaseTextPromptFrame* prompt) {
  return prompt->GetY() + prompt->GetHeight() / 2;
}

std::string SelectionOf(const BaseTextPromptFrame* prompt) {
  int start, end;
  prompt->GetDummyFrame()->GetSelection(&start, &end);
  // Equal ends select nothing, wherever they lie; 1 and 3 give "1..3".
  if (start == end) return "none";
  return std::to_string(start) + ".." + std::to_string(end);
}
