// Editing prompts with real keys: the cursor and word moves, Shift selections, the
// editing keys, typing over a selection, the keypad with and without Num lock, the
// integer range rules, what gaining the focus does, and the cursor kept in view.
#include <X11/keysym.h>

#include "Kest/SizingFrames.h"
#include "prompt_fixture.h"

namespace {

TEST_F(PromptTest, ClickInTypeThenCutTheLastWord) {
  ShowInteger(7, 0, 10);  // holds the focus first
  StringPromptWidget* widget =
      Show(new StringPromptWidget("", 40, 0.5f, View(), gDefaultInputBoxView), 0.5f, 0.7f);
  StringPromptFrame* prompt = widget->GetPrompt();
  ASSERT_FALSE(widget->IsFocused());
  ClickAt(prompt->GetX() + 20, MiddleY(prompt));
  Settle();
  ASSERT_TRUE(widget->IsFocused());

  PlayKeys("'hello world'");
  EXPECT_EQ(widget->Get(), "hello world");
  PlayKeys("C-Left");
  EXPECT_EQ(prompt->GetCursorPos(), 6);
  PlayKeys("S-End");
  EXPECT_EQ(SelectionOf(prompt), "6..11");
  PlayKeys("BackSpace");
  EXPECT_EQ(widget->Get(), "hello ");
  EXPECT_EQ(prompt->GetCursorPos(), 6);
  EXPECT_EQ(SelectionOf(prompt), "none");
}

struct StringCase {
  const char* text;
  int max_length;
  int focus_gain_mode;
  const char* keys;
  const char* expected_text;
  int expected_cursor;
  const char* expected_selection;
};

TEST_F(PromptTest, StringEditingKeys) {
  const int start = kPromptFocusStart, end = kPromptFocusEnd, all = kPromptFocusSelectAll;
  const StringCase cases[] = {
      // Words: only blanks separate them; Control moves from one start to the next.
      {"abc def", 20, end, "C-Left", "abc def", 4, "none"},
      {"abc def", 20, end, "C-Left C-Left", "abc def", 0, "none"},
      {"abc def", 20, start, "C-Right", "abc def", 4, "none"},
      {"abc def", 20, start, "C-Right C-Right", "abc def", 7, "none"},
      {"ab c", 20, end, "Left C-Right", "ab c", 4, "none"},  // a last word of one letter
      {"ab  cd", 20, start, "C-Right", "ab  cd", 4, "none"},
      // Shift keeps the anchor; a move without it collapses the selection.
      {"abcdef", 20, start, "Right Right S-End", "abcdef", 6, "2..6"},
      {"abcdef", 20, start, "Right Right S-End Left", "abcdef", 5, "none"},
      {"abcdef", 20, end, "S-Home", "abcdef", 0, "0..6"},
      {"abc def", 20, end, "C-S-Left", "abc def", 4, "4..7"},
      // Backspace and Delete: a character, or the selection.
      {"abcdef", 20, start, "BackSpace", "abcdef", 0, "none"},
      {"abcdef", 20, end, "Delete", "abcdef", 6, "none"},
      {"abcdef", 20, start, "Delete", "bcdef", 0, "none"},
      {"abcdef", 20, end, "Left Left BackSpace", "abcef", 3, "none"},
      {"abcdef", 20, end, "S-Left S-Left Delete", "abcd", 4, "none"},
      {"abcdef", 20, all, "BackSpace", "", 0, "none"},
      // Typing: at the cursor, or over the selection; the maximum length holds.
      {"abc", 20, start, "'x'", "xabc", 1, "none"},
      {"abc", 20, kPromptFocusNone, "'x'", "xabc", 1, "none"},
      {"abc", 20, all, "'Hi!'", "Hi!", 3, "none"},
      {"hello", 20, end, "S-Home 'J'", "J", 1, "none"},
      {"abcd", 4, end, "'e'", "abcd", 4, "none"},
      {"abcd", 4, end, "S-Left 'e'", "abce", 4, "none"},
      {"ab", 20, end, "C-a Up Escape Return", "ab", 2, "none"},
      // A key held that moves the other way blocks the move.
      {"abcdef", 20, start, "+Right Left -Right", "abcdef", 1, "none"},
      {"abcdef", 20, end, "+Home End -Home", "abcdef", 0, "none"},
      // The keypad moves while Num lock is off and types digits while it is on.
      {"abcdef", 20, start, "+KP_6 KP_4 -KP_6", "abcdef", 1, "none"},
      {"abcdef", 20, end, "KP_4 KP_4 KP_7", "abcdef", 0, "none"},
      {"abcdef", 20, start, "KP_6 KP_1", "abcdef", 6, "none"},
      {"ab", 20, end, "Num_Lock KP_5 KP_4 Num_Lock KP_4", "ab54", 3, "none"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" then " + c.keys);
    StringPromptWidget* widget = ShowString(c.text, c.max_length, c.focus_gain_mode);
    PlayKeys(c.keys);
    EXPECT_EQ(widget->Get(), c.expected_text);
    EXPECT_EQ(widget->GetPrompt()->GetCursorPos(), c.expected_cursor);
    EXPECT_EQ(SelectionOf(widget->GetPrompt()), c.expected_selection);
    window()->ClearFrames();
  }
}

struct IntegerCase {
  int value, min_value, max_value;
  int focus_gain_mode;
  const char* keys;
  const char* expected_text;
  int expected_value;
};

TEST_F(PromptTest, IntegerRangeRules) {
  const int end = kPromptFocusEnd, all = kPromptFocusSelectAll;
  const IntegerCase cases[] = {
      // Held at the maximum while positive, at the minimum while negative.
      {0, -50, 100, all, "'150'", "100", 100},
      {0, -50, 100, all, "'-60'", "-50", -50},
      {0, -50, 100, all, "'99999'", "100", 100},
      {0, -50, 100, all, "'1a2'", "12", 12},
      // No leading zeros; a '-' only at the start, and only below a minimum under 0.
      {5, -50, 100, end, "Home '0'", "5", 5},
      {0, -50, 100, end, "'7'", "7", 7},
      {7, -50, 100, end, "'0'", "70", 70},
      {0, -50, 100, all, "'-0'", "-", 0},
      {5, -50, 100, end, "'-'", "5", 5},
      {5, 0, 100, end, "Home '-'", "5", 5},
      {12, -50, 100, end, "Left S-Home '-'", "-2", -2},
      // Texts on their way to a value stand, but the value is always inside the range.
      {-5, -50, 100, end, "Home '-'", "--5", 0},
      {-5, -50, -1, end, "Home '-'", "--5", -1},
      {50, 10, 100, all, "BackSpace", "", 10},
      {50, 10, 100, all, "'5'", "5", 10},
      {-20, -50, -10, all, "'-'", "-", -10},
      {-20, -50, -10, all, "'5'", "5", -10},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(Format("%d in %d..%d then %s", c.value, c.min_value, c.max_value, c.keys));
    IntegerPromptWidget* widget = ShowInteger(c.value, c.min_value, c.max_value, c.focus_gain_mode);
    PlayKeys(c.keys);
    EXPECT_EQ(widget->GetPrompt()->GetText(), c.expected_text);
    EXPECT_EQ(widget->Get(), c.expected_value);
    window()->ClearFrames();
  }
}

// A character that cannot replace the selection leaves text, selection and cursor alone.
TEST_F(PromptTest, RefusedReplacementKeepsTheSelection) {
  IntegerPromptWidget* widget = ShowInteger(12, -50, 100, kPromptFocusEnd);
  PlayKeys("S-Left '-'");
  EXPECT_EQ(SelectionOf(widget->GetPrompt()), "1..2");
  EXPECT_EQ(widget->GetPrompt()->GetCursorPos(), 1);
  PlayKeys("'9'");
  EXPECT_EQ(widget->GetPrompt()->GetText(), "19");
}

// What each mode does when the focus arrives by Tab, and that leaving drops the
// selection.
TEST_F(PromptTest, FocusGainModes) {
  struct {
    int mode;
    int cursor;
    const char* selection;
  } cases[] = {
      {kPromptFocusNone, 3, "none"},  // where the cursor was left
      {kPromptFocusStart, 0, "none"},
      {kPromptFocusEnd, 7, "none"},
      {kPromptFocusSelectAll, 7, "0..7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ShowInteger(1, 0, 9);
    StringPromptWidget* widget =
        Show(new StringPromptWidget("abc def", 40, 0.5f, View(), gDefaultInputBoxView), 0.5f, 0.7f);
    StringPromptFrame* prompt = widget->GetPrompt();
    prompt->SetFocusGainMode(kPromptFocusStart);
    PlayKeys("Tab Right Right S-Right Tab");  // in, select a character, out again
    ASSERT_FALSE(widget->IsFocused());
    EXPECT_EQ(SelectionOf(prompt), "none");
    prompt->SetFocusGainMode(c.mode);
    PlayKeys("Tab");
    ASSERT_TRUE(widget->IsFocused());
    EXPECT_EQ(prompt->GetCursorPos(), c.cursor);
    EXPECT_EQ(SelectionOf(prompt), c.selection);
    window()->ClearFrames();
  }
}

// Typing past the box's right edge scrolls the text so the cursor stays in view; Home
// scrolls back.
TEST_F(PromptTest, TheCursorStaysInView) {
  StringPromptWidget* widget = ShowString("", 100, kPromptFocusEnd, 0.15f);
  StringPromptFrame* prompt = widget->GetPrompt();
  MaxSizeFrame* scroller = widget->GetSizer()->GetMaxSizeFrame();
  auto cursor_in_view = [&] {
    int x1, x2;
    prompt->GetDummyFrame()->GetCursorCell(prompt->GetCursorPos(), &x1, &x2);
    return prompt->GetClipX1() <= prompt->GetX() + x1 && prompt->GetX() + x2 <= prompt->GetClipX2();
  };
  PlayKeys("'abcdefghijklmnop'");
  ASSERT_GT(prompt->GetWidth(), scroller->GetWidth());
  EXPECT_GT(scroller->GetScrollX(), 0);
  EXPECT_TRUE(cursor_in_view());
  PlayKeys("Home");
  EXPECT_EQ(scroller->GetScrollX(), 0);
  EXPECT_TRUE(cursor_in_view());
  PlayKeys("End BackSpace BackSpace");
  EXPECT_TRUE(cursor_in_view());
}

}  // namespace
