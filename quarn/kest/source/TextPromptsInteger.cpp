// Integer prompts: a signed integer kept within a range by a clamp on its text; and
// their boxed, focusable widget.
#include <algorithm>
#include <cstdlib>

#include "Kest/SimpleWidgets.h"
#include "Kest/SizingFrames.h"
#include "Kest/TextPrompts.h"

namespace {

// For texts of digits after the same sign, the longer one or, as long, the greater one
// in character order is the larger number.
bool IsBeyond(const std::string& text, const std::string& bound) {
  return text.size() > bound.size() || (text.size() == bound.size() && text > bound);
}

}  // namespace

IntegerPromptFrame::IntegerPromptFrame(int value, int min_value, int max_value,
                                       const TextPromptView* view)
    : BaseTextPromptFrame(Format("%d", value), view), min_value_(min_value), max_value_(max_value) {
  ReformatText();
}

// The second check sees where the character would go: a '-' only at the start, and no
// '0' in front of other digits.
bool IntegerPromptFrame::CanInsertCharacter(char ch, bool is_first_check) const {
  if (!is_first_check) {
    const std::string& text = GetText();
    int cursor = GetCursorPos();
    if (ch == '-' && cursor > 0) return false;
    bool is_leading = !text.empty() && (cursor == 0 || (text[0] == '-' && cursor == 1));
    if (ch == '0' && is_leading) return false;
  }
  if (ch >= '0' && ch <= '9') return true;
  return ch == '-' && min_value_ < 0;
}

// A textual clamp, so that a text on its way to a value inside the range can stand:
// leading zeros go, a negative text is held at the minimum and any other at the maximum.
void IntegerPromptFrame::ReformatText() {
  std::string lo = Format("%d", min_value_), hi = Format("%d", max_value_), text = GetText();
  while (text.size() >= 2 && text[0] == '-' && text[1] == '0') text.erase(1, 1);
  while (text.size() >= 2 && text[0] == '0') text.erase(0, 1);
  if (!text.empty() && text[0] == '-') {
    if (IsBeyond(text, lo)) text = lo;
  } else if (IsBeyond(text, hi)) {
    text = hi;
  }
  SetText(text);
}

// What the text stands for need not be inside the range yet ("", "-", a value short of
// a positive minimum); the answer always is.
int IntegerPromptFrame::Get() const {
  long long value = strtoll(GetText().c_str(), nullptr, 10);
  value = std::min(value, (long long)max_value_);
  return int(std::max(value, (long long)min_value_));
}

void IntegerPromptFrame::Set(int value) {
  SetText(Format("%d", value));
  ReformatText();
}

IntegerPromptWidget::IntegerPromptWidget(int value, int min_value, int max_value, float width,
                                         const TextPromptView* prompt_view,
                                         const InputBoxView* box_view)
    : FocusFrame(nullptr),
      prompt_(new IntegerPromptFrame(value, min_value, max_value, prompt_view)) {
  sizer_ = new ExactWidthFrame(prompt_, width, 0);
  SetChild(new InputBoxFrame(new PaddedFrame(sizer_, 1), box_view));
}
