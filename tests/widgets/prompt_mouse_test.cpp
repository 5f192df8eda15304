// Prompts under the pointer and on the screen: a click places the cursor, a drag
// selects, a held click beyond the edge scrolls, a double click selects a word, read
// back by its colour, and the cursor shows only in the focus.
#include <cstdlib>

#include "Kest/SizingFrames.h"
#include "prompt_fixture.h"

namespace {

const unsigned kSelection = 0x9999FF;  // the default selection colour, (0.6, 0.6, 1)
const unsigned kCursor = 0x0000BF;     // the default cursor colour, (0, 0, 0.75)

bool IsNear(unsigned a, unsigned b) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 2) return false;
  return true;
}

// How many pixels of the selection colour lie under characters first..last of the
// prompt, and how many pixels there are.
struct Count {
  int selected = 0, all = 0;
};

// Pixels of a colour in columns x1..x2 of the prompt (its own coordinates).
Count CountColour(const ProbeFrame* probe, const BaseTextPromptFrame* prompt, int x1, int x2,
                  unsigned colour) {
  Count count;
  for (int y = prompt->GetY(); y <= prompt->GetY2(); y++)
    for (int x = prompt->GetX() + x1; x <= prompt->GetX() + x2; x++) {
      count.all++;
      if (IsNear(probe->Pixel(x, y), colour)) count.selected++;
    }
  return count;
}

Count CountSelected(const ProbeFrame* probe, const BaseTextPromptFrame* prompt, int first,
                    int last) {
  int x1, x2, unused;
  prompt->GetDummyFrame()->GetCharCell(first, &x1, &unused);
  prompt->GetDummyFrame()->GetCharCell(last, &unused, &x2);
  return CountColour(probe, prompt, x1, x2, kSelection);
}

int CursorPixels(const ProbeFrame* probe, const BaseTextPromptFrame* prompt) {
  int x1, x2;
  prompt->GetDummyFrame()->GetCursorCell(prompt->GetCursorPos(), &x1, &x2);
  return CountColour(probe, prompt, x1, x2, kCursor).selected;
}

// The default look with a cursor that never blinks off.
class SteadyCursorView : public DefaultTextPromptView {
 public:
  explicit SteadyCursorView(const TextPromptView* look)
      : DefaultTextPromptView(look->GetTextStyle().font) {
    SetTextStyle(look->GetTextStyle());
  }
  void Render(int x1, int y1, int x2, int y2, int cursor_pos, int* cursor_timer,
              int selection_start, int selection_end, bool show_cursor,
              TextFrame* text) const override {
    int shown = 0;
    DefaultTextPromptView::Render(x1, y1, x2, y2, cursor_pos, &shown, selection_start,
                                  selection_end, show_cursor, text);
  }
};

TEST_F(PromptTest, ADoubleClickSelectsTheWordAndTheBlanksAfterIt) {
  struct {
    int click_on;  // a character of "hello big world"
    const char* selection;
  } cases[] = {{1, "0..6"}, {5, "0..6"}, {7, "6..10"}, {14, "10..15"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.click_on);
    StringPromptFrame* prompt = ShowString("hello big world", 40, kPromptFocusEnd)->GetPrompt();
    DoubleClickAt(CharX(prompt, c.click_on), MiddleY(prompt));
    EXPECT_EQ(SelectionOf(prompt), c.selection);
    window()->ClearFrames();
  }
}

TEST_F(PromptTest, TheSelectedWordIsDrawnInTheSelectionColour) {
  StringPromptFrame* prompt = ShowString("hello world", 40, kPromptFocusEnd)->GetPrompt();
  ProbeFrame* probe = probe_;
  ThinkFrames(1);
  EXPECT_EQ(CountSelected(probe, prompt, 0, 10).selected, 0);

  DoubleClickAt(CharX(prompt, 8), MiddleY(prompt));
  ASSERT_EQ(SelectionOf(prompt), "6..11");
  Count world = CountSelected(probe, prompt, 6, 10);
  EXPECT_GT(world.selected, world.all / 3);
  EXPECT_EQ(CountSelected(probe, prompt, 0, 5).selected, 0);
}

TEST_F(PromptTest, TheCursorShowsOnlyInTheFocus) {
  const TextPromptView* view = new SteadyCursorView(View());  // the registry owns it
  auto* a = Show(new StringPromptWidget("abc", 40, 0.5f, view, gDefaultInputBoxView), 0.5f, 0.3f);
  auto* b = Show(new StringPromptWidget("", 40, 0.5f, view, gDefaultInputBoxView), 0.5f, 0.7f);
  ProbeFrame* probe = probe_;
  PlayKeys("Left");
  EXPECT_GT(CursorPixels(probe, a->GetPrompt()), 0);
  EXPECT_EQ(CursorPixels(probe, b->GetPrompt()), 0);
  PlayKeys("Tab");
  EXPECT_EQ(CursorPixels(probe, a->GetPrompt()), 0);
  EXPECT_GT(CursorPixels(probe, b->GetPrompt()), 0);  // an empty prompt's at its left edge
}

// A double click right of a one-letter entry looks for the character there, which is
// the only one.
TEST_F(PromptTest, ADoubleClickBesideAOneLetterEntry) {
  StringPromptFrame* prompt = ShowString("a", 40, kPromptFocusEnd)->GetPrompt();
  DoubleClickAt(BoundaryX(prompt, 1) + 60, MiddleY(prompt));
  EXPECT_EQ(prompt->GetText(), "a");
  EXPECT_EQ(SelectionOf(prompt), "0..1");
  PlayKeys("'b'");
  EXPECT_EQ(prompt->GetText(), "b");
}

TEST_F(PromptTest, AClickPlacesTheCursorAndADragSelects) {
  StringPromptFrame* prompt = ShowString("hello world", 40)->GetPrompt();
  ASSERT_EQ(SelectionOf(prompt), "0..11");  // selected all on gaining the focus
  ClickAt(BoundaryX(prompt, 3), MiddleY(prompt));
  Settle();
  EXPECT_EQ(prompt->GetCursorPos(), 3);
  EXPECT_EQ(SelectionOf(prompt), "none");

  MovePointerToAndWait(BoundaryX(prompt, 8), MiddleY(prompt));
  ThinkForInputTime(200);  // past the double-click time
  PressButton(1);
  ThinkAfterInput();
  MovePointerToAndWait(BoundaryX(prompt, 2), MiddleY(prompt));
  Settle();
  EXPECT_EQ(SelectionOf(prompt), "2..8");
  ReleaseButton(1);
  ThinkAfterInput();
  MovePointerToAndWait(BoundaryX(prompt, 10), MiddleY(prompt));
  Settle();
  EXPECT_EQ(SelectionOf(prompt), "2..8");  // released: the pointer no longer drags
  EXPECT_EQ(prompt->GetCursorPos(), 2);
  PlayKeys("'X'");
  EXPECT_EQ(prompt->GetText(), "heXrld");
}

// Held beyond the right edge, each repeat of the click takes the cursor a character
// further and the text scrolls after it.
TEST_F(PromptTest, AClickHeldBeyondTheEdgeScrolls) {
  StringPromptWidget* widget =
      ShowString("abcdefghijklmnopqrstuvwxyz", 40, kPromptFocusStart, 0.15f);
  StringPromptFrame* prompt = widget->GetPrompt();
  MaxSizeFrame* scroller = widget->GetSizer()->GetMaxSizeFrame();
  ASSERT_EQ(scroller->GetScrollX(), 0);
  MovePointerToAndWait(prompt->GetX() + 5, MiddleY(prompt));
  ThinkAfterInput();
  PressButton(1);
  ThinkAfterInput();
  // The cursor at the first event that finds the pointer beyond the edge: the visible
  // end, however many repeats the held click made before.
  struct EdgeWatch : KeyListener {
    const MaxSizeFrame* scroller;
    const StringPromptFrame* prompt;
    int visible_end = -1;
    EdgeWatch(const MaxSizeFrame* s, const StringPromptFrame* p)
        : KeyListener(true), scroller(s), prompt(p) {}
    void OnKeyEvent(const KeyEvent&) override {
      if (visible_end < 0 && input()->GetMouseX() > scroller->GetX2())
        visible_end = prompt->GetCursorPos();
    }
  } edge(scroller, prompt);
  MovePointerToAndWait(scroller->GetX2() + 40, MiddleY(prompt));
  Settle();
  int visible_end = edge.visible_end;
  ThinkForInputTime(1000);  // the first repeat, and eight more
  ReleaseButton(1);
  Settle();
  EXPECT_GT(prompt->GetCursorPos(), visible_end + 3);
  EXPECT_GT(scroller->GetScrollX(), 0);
  int start, end;
  prompt->GetDummyFrame()->GetSelection(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, prompt->GetCursorPos());
}

}  // namespace
