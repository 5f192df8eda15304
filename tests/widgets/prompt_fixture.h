// Prompts on a real window of 640 x 480, driven the way a user drives them: keys and
// the pointer through the X server of the test process's own, read by the polling
// thread (support/widget_test.h).
#ifndef TESTS_WIDGETS_PROMPT_FIXTURE_H
#define TESTS_WIDGETS_PROMPT_FIXTURE_H

#include "support/widget_test.h"

#include <string>

#include "Kest/FrameViews.h"
#include "Kest/KestWindow.h"
#include "Kest/TextPrompts.h"

const int kPromptWindowWidth = 640, kPromptWindowHeight = 480;

class PromptTest : public WidgetTest {
 protected:
  static void SetUpTestSuite() { OpenWidgetWindow(kPromptWindowWidth, kPromptWindowHeight); }

  // Large dark blue text with the default selection and cursor colours.
  static const TextPromptView* View();

  // Adds a widget to the window, centred at (rel_x, rel_y) of it, and lays it out; the
  // first one added takes the focus.
  template <class Widget>
  Widget* Show(Widget* widget, float rel_x = 0.5f, float rel_y = 0.3f) {
    window()->AddFrame(widget, rel_x, rel_y, 0.5f, 0.5f, 0);
    ThinkAfterInput(2);
    return widget;
  }
  StringPromptWidget* ShowString(const std::string& text, int max_length = 40,
                                 int focus_gain_mode = kPromptFocusSelectAll, float width = 0.5f);
  IntegerPromptWidget* ShowInteger(int value, int min_value, int max_value,
                                   int focus_gain_mode = kPromptFocusSelectAll);

  // Window pixels: the middle of a character, and a boundary between two.
  static int CharX(const BaseTextPromptFrame* prompt, int index);
  static int BoundaryX(const BaseTextPromptFrame* prompt, int pos);
  static int MiddleY(const BaseTextPromptFrame* prompt);
};

// The selection as "start..end", and "none" without one.
std::string SelectionOf(const BaseTextPromptFrame* prompt);

#endif  // TESTS_WIDGETS_PROMPT_FIXTURE_H
