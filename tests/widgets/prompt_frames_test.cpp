// Prompt frames laid out in the window but driven by their own calls: measuring
// characters and boundaries, the pings' rectangles, and setting values.
#include "prompt_fixture.h"

namespace {

// Character cells and boundaries agree: the middle of a cell is that character, a
// boundary's pixel is that boundary, and beyond either end the nearest one.
TEST_F(PromptTest, CharactersAndBoundariesUnderX) {
  for (const char* text : {"hello world", "ab", "a"}) {
    SCOPED_TRACE(text);
    StringPromptFrame* prompt = ShowString(text)->GetPrompt();
    const DummyTextPromptFrame* dummy = prompt->GetDummyFrame();
    int length = int(std::string(text).size());
    for (int i = 0; i < length; i++) {
      int x1, x2;
      dummy->GetCharCell(i, &x1, &x2);
      EXPECT_EQ(dummy->GetCharAt((x1 + x2) / 2), i);
      EXPECT_EQ(dummy->GetCursorPosAt(x1), i);
    }
    EXPECT_EQ(dummy->GetCursorPosAt(BoundaryX(prompt, length) - prompt->GetX()), length);
    EXPECT_EQ(dummy->GetCharAt(-100), 0);
    EXPECT_EQ(dummy->GetCursorPosAt(-100), 0);
    EXPECT_EQ(dummy->GetCharAt(10000), length - 1);
    EXPECT_EQ(dummy->GetCursorPosAt(10000), length);
    window()->ClearFrames();
  }
  StringPromptFrame* empty = ShowString("")->GetPrompt();
  EXPECT_EQ(empty->GetDummyFrame()->GetCharAt(50), 0);
  EXPECT_EQ(empty->GetDummyFrame()->GetCursorPosAt(50), 0);
}

// A ping covers the cursor and the characters on both sides of it, also when the text
// has shrunk since it was made, and the cursor alone in an empty text.
TEST_F(PromptTest, CharacterPingRectangles) {
  StringPromptFrame* prompt = ShowString("abc")->GetPrompt();
  const DummyTextPromptFrame* dummy = prompt->GetDummyFrame();
  auto coords = [&](int pos) {
    int x1, y1, x2, y2;
    BaseTextPromptFrame::CharacterPing(prompt, pos).GetCoords(&x1, &y1, &x2, &y2);
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, dummy->GetHeight());
    return std::make_pair(x1, x2);
  };
  // The span from the character before the boundary to the one after it, and the
  // cursor cell.
  auto expected = [&](int pos, int before, int after) {
    int before_x1, after_x2, cursor_x1, cursor_x2, unused;
    dummy->GetCharCell(before, &before_x1, &unused);
    dummy->GetCharCell(after, &unused, &after_x2);
    dummy->GetCursorCell(pos, &cursor_x1, &cursor_x2);
    return std::make_pair(std::min(before_x1, cursor_x1), std::max(after_x2, cursor_x2));
  };
  EXPECT_EQ(coords(0), expected(0, 0, 0));
  EXPECT_EQ(coords(2), expected(2, 1, 2));
  EXPECT_EQ(coords(3), expected(3, 2, 2));
  EXPECT_EQ(coords(30), coords(3));
  EXPECT_EQ(coords(-4), coords(0));
  window()->ClearFrames();

  StringPromptFrame* empty = ShowString("")->GetPrompt();
  int cursor1, cursor2;
  empty->GetDummyFrame()->GetCursorCell(0, &cursor1, &cursor2);
  int x1, y1, x2, y2;
  BaseTextPromptFrame::CharacterPing(empty, 0).GetCoords(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, cursor1);
  EXPECT_EQ(x2, cursor2);
}

TEST_F(PromptTest, SettingValues) {
  StringPromptWidget* string_widget = ShowString("a long first text", 5);
  EXPECT_EQ(string_widget->Get(), "a long first text");  // the initial text stays whole
  string_widget->GetPrompt()->Set("abcdefgh");
  EXPECT_EQ(string_widget->Get(), "abcde");
  EXPECT_EQ(SelectionOf(string_widget->GetPrompt()), "none");
  EXPECT_EQ(string_widget->GetPrompt()->GetCursorPos(), 5);

  struct {
    int value;
    const char* text;
    int got;
  } cases[] = {{7, "7", 7}, {500, "100", 100}, {-500, "-50", -50}, {0, "0", 0}};
  IntegerPromptWidget* widget = ShowInteger(5000, -50, 100);
  EXPECT_EQ(widget->GetPrompt()->GetText(), "100");
  for (const auto& c : cases) {
    widget->GetPrompt()->Set(c.value);
    EXPECT_EQ(widget->GetPrompt()->GetText(), c.text);
    EXPECT_EQ(widget->Get(), c.got);
  }
  IntegerPromptWidget* above_zero = ShowInteger(3, 10, 20);
  EXPECT_EQ(above_zero->GetPrompt()->GetText(), "3");
  EXPECT_EQ(above_zero->Get(), 10);
}

}  // namespace
