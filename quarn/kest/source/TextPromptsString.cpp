// String prompts: any printable ASCII character up to a maximum length; and their boxed,
// focusable widget.
#include <algorithm>

#include "Kest/SimpleWidgets.h"
#include "Kest/SizingFrames.h"
#include "Kest/TextPrompts.h"

StringPromptFrame::StringPromptFrame(const std::string& text, int max_length,
                                     const TextPromptView* view)
    : BaseTextPromptFrame(text, view), max_length_(max_length) {}

// Bytes above 126 are not ASCII and the font has no glyphs for them.
bool StringPromptFrame::CanInsertCharacter(char ch, bool is_first_check) const {
  unsigned char code = (unsigned char)ch;
  if (code < 32 || code >= 127) return false;
  return is_first_check || int(GetText().size()) < max_length_;
}

void StringPromptFrame::Set(const std::string& text) {
  SetText(text.substr(0, size_t(std::max(max_length_, 0))));
}

StringPromptWidget::StringPromptWidget(const std::string& text, int max_length, float width,
                                       const TextPromptView* prompt_view,
                                       const InputBoxView* box_view)
    : FocusFrame(nullptr), prompt_(new StringPromptFrame(text, max_length, prompt_view)) {
  sizer_ = new ExactWidthFrame(prompt_, width, 0);
  SetChild(new InputBoxFrame(new PaddedFrame(sizer_, 1), box_view));
}
