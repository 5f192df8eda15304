// Prompts on a real window, driven the way a user drives them: keys and the pointer
// through the X server of the test process's own, read by the polling thread.
#ifndef TESTS_WIDGETS_PROMPT_FIXTURE_H
#define TESTS_WIDGETS_PROMPT_FIXTURE_H

#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

// Xlib's own Font type would hide ours.
#define Font XlibFont
#include "support/window.h"
#undef Font

#include <string>

#include "Kest/FrameViews.h"
#include "Kest/TextPrompts.h"

const int kPromptWindowWidth = 640, kPromptWindowHeight = 480;

// Plays a script of keys, words separated by blanks: a key by its X name ("Left",
// "BackSpace", "KP_4"), held with Control or Shift when "C-" or "S-" come first; "+Name"
// presses a key and holds it, "-Name" releases it; 'text' types the text (blanks
// included). A frame runs after each, and the script ends with Settle().
void PlayKeys(const std::string &script);
// Runs frames until everything sent to the X server so far has reached the window: a
// key that no prompt minds goes last, and its release is awaited. The polling thread
// may lag behind on a loaded machine.
void Settle();

class PromptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;

  // Large dark blue text with the default selection and cursor colours.
  static const TextPromptView *View();

  // Adds a widget to the window, centred at (rel_x, rel_y) of it, and lays it out; the
  // first one added takes the focus.
  template <class Widget>
  Widget *Show(Widget *widget, float rel_x = 0.5f, float rel_y = 0.3f) {
    window()->AddFrame(widget, rel_x, rel_y, 0.5f, 0.5f, 0);
    ThinkAfterInput(2);
    return widget;
  }
  StringPromptWidget *ShowString(const std::string &text, int max_length = 40,
                                 int focus_gain_mode = kPromptFocusSelectAll, float width = 0.5f);
  IntegerPromptWidget *ShowInteger(int value, int min_value, int max_value,
                                   int focus_gain_mode = kPromptFocusSelectAll);

  // Window pixels: the middle of a character, and a boundary between two.
  static int CharX(const BaseTextPromptFrame *prompt, int index);
  static int BoundaryX(const BaseTextPromptFrame *prompt, int pos);
  static int MiddleY(const BaseTextPromptFrame *prompt);

  // Two clicks at once: the second is a double press.
  static void DoubleClickAt(int x, int y);
};

// The selection as "start..end", and "none" without one.
std::string SelectionOf(const BaseTextPromptFrame *prompt);

#endif  // TESTS_WIDGETS_PROMPT_FIXTURE_H
