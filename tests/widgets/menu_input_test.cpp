// Menus in the real window, driven by keys and the pointer: moves, type-ahead, clicks
// that select and confirm, the item kinds while confirmed, the selection's colours, and
// the menus that cannot be confirmed.
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "Kest/KestFrameWidgets.h"
#include "Kest/KestWindow.h"
#include "support/widget_test.h"

namespace {

// A plain label.
class LabelItem : public GuiMenuItem {
 public:
  explicit LabelItem(const std::string& name)
      : GuiMenuItem(new TextFrame(name, gDefaultMenuView->GetTextStyle()), name) {}
};

class MenuTest : public WidgetTest {
 protected:
  // A column of items in a focus frame of its own, at the top left of the window.
  MenuFrame* ShowMenu(const std::vector<GuiMenuItem*>& items,
                      int mouse_mode = MenuFrame::kMouseClickOnly) {
    auto* menu = new MenuFrame(1, true, gDefaultMenuView, nullptr, mouse_mode);
    for (GuiMenuItem* item : items) menu->AddItem(item);
    focus_ = new FocusFrame(menu);
    Add(focus_, 0.1f, 0.1f);
    ThinkAfterInput(2);
    return menu;
  }
  MenuFrame* ShowFruit(int mouse_mode = MenuFrame::kMouseClickOnly) {
    return ShowMenu({new LabelItem("Apple"), new LabelItem("Banana"), new LabelItem("Blueberry"),
                     new LabelItem("Cherry")},
                    mouse_mode);
  }
  // The middle of an item's cell, in window pixels.
  static void CellMiddle(MenuFrame* menu, int item, int* x, int* y) {
    int x1, y1, x2, y2;
    menu->GetDummyFrame()->GetItemCoords(item, &x1, &y1, &x2, &y2);
    *x = menu->GetX() + (x1 + x2) / 2;
    *y = menu->GetY() + (y1 + y2) / 2;
  }

  FocusFrame* focus_ = nullptr;
};

}  // namespace

TEST_F(MenuTest, ArrowsAndTypeAheadMoveTheSelection) {
  struct Case {
    const char* keys;
    int selection;
  };
  const Case cases[] = {
      {"Down Down", 2},  {"Down Down Down Down Down", 3},  // stays on the last
      {"Down Up Up", 0}, {"'C'", 3},
      {"'B'", 1},        {"'Bl'", 2},  // typed quickly, the second letter narrows the search
      {"Down 'c'", 1},  // case counts: a letter that starts no name leaves the selection
      {"'Z' 'C'", 3},   // the failed one-letter search was forgotten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuFrame* menu = ShowFruit();
    PlayKeys(c.keys);
    EXPECT_EQ(menu->GetSelection(), c.selection);
    EXPECT_FALSE(menu->IsConfirmed());
    window()->ClearFrames();
  }
}

// A click selects; a click on the selected item confirms it, unless that click also
// gave the menu the focus; a confirmed menu keeps every click.
TEST_F(MenuTest, AClickSelectsAndASecondClickConfirms) {
  std::string name;
  MenuFrame* menu =
      ShowMenu({new LabelItem("Apple"), new LabelItem("Banana"),
                new StringPromptMenuItem("Name", "Ann", 20, &name, gDefaultMenuView)});
  auto* other = new ButtonWidget("Other", gDefaultMenuView->GetTextStyle(), gDefaultButtonView);
  Add(other, 0.8f, 0.8f);
  ThinkAfterInput(2);
  int x, y;
  CellMiddle(menu, 2, &x, &y);

  ClickAt(x, y);
  EXPECT_EQ(menu->GetSelection(), 2);
  EXPECT_FALSE(menu->IsConfirmed());
  ClickAt(x, y);
  EXPECT_TRUE(menu->IsConfirmed());
  PlayKeys("Escape");
  ASSERT_FALSE(menu->IsConfirmed());

  ClickAt(MidX(other), MidY(other));
  ASSERT_TRUE(other->IsFocused());
  ClickAt(x, y);  // gives the menu the focus: only selects
  EXPECT_TRUE(focus_->IsFocused());
  EXPECT_FALSE(menu->IsConfirmed());
  ClickAt(x, y);
  EXPECT_TRUE(menu->IsConfirmed());

  ClickAt(MidX(other), MidY(other));
  EXPECT_TRUE(focus_->IsFocused());
  EXPECT_TRUE(menu->IsConfirmed());
}

// The selected cell is drawn in the focus colour while the menu has the focus, in the
// plain selection colour while not.
TEST_F(MenuTest, TheSelectionIsDrawnBehindTheItem) {
  MenuFrame* menu = ShowFruit();
  auto* other = new ButtonWidget("Other", gDefaultMenuView->GetTextStyle(), gDefaultButtonView);
  Add(other, 0.8f, 0.8f);
  PlayKeys("Down Down Down");  // Cherry, shorter than the cell that Blueberry widens
  int x1, y1, x2, y2;
  menu->GetDummyFrame()->GetItemCoords(3, &x1, &y1, &x2, &y2);
  int x = menu->GetX() + x2 - 2, y = menu->GetY() + (y1 + y2) / 2;
  EXPECT_TRUE(IsColor(probe_->Pixel(x, y), Color(0.55f, 0.55f, 0.9f, 1)));
  int apple_y = menu->GetY() + (y2 - y1 + 1) / 2;
  EXPECT_TRUE(IsColor(probe_->Pixel(x, apple_y), kBlack));  // an unselected cell: bare

  PlayKeys("Tab");
  ASSERT_TRUE(other->IsFocused());
  EXPECT_TRUE(IsColor(probe_->Pixel(x, y), Color(0.7f, 0.7f, 0.95f, 1)));
}

// Enter confirms the item: the prompt shows the value with the cursor at its end; Enter
// commits the edit, Escape keeps the old value, and both end it.
TEST_F(MenuTest, AStringItemCommitsOnEnterAndKeepsOnEscape) {
  struct Case {
    const char* keys;
    const char* value;
  };
  const Case cases[] = {
      {"Return ' pie' Return", "Ann pie"},
      {"Return BackSpace BackSpace KP_Enter", "A"},
      {"Return ' pie' Escape", "Ann"},
      {"Return Escape Return 'x' Return", "Annx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string name;
    auto* item = new StringPromptMenuItem("Name", "Ann", 20, &name, gDefaultMenuView);
    MenuFrame* menu = ShowMenu({item});
    EXPECT_EQ(name, "Ann");
    PlayKeys(c.keys);
    EXPECT_FALSE(menu->IsConfirmed());
    EXPECT_EQ(item->GetValue(), c.value);
    EXPECT_EQ(name, c.value);
    window()->ClearFrames();
  }

  std::string name;
  auto* item = new StringPromptMenuItem("Name", "Ann", 20, &name, gDefaultMenuView);
  MenuFrame* menu = ShowMenu({item});
  PlayKeys("Return");
  ASSERT_TRUE(menu->IsConfirmed());
  ASSERT_NE(item->GetPrompt(), nullptr);
  EXPECT_TRUE(item->GetPrompt()->IsInFocus());
  EXPECT_EQ(item->GetPrompt()->GetCursorPos(), 3);
}

// The press after the one that confirmed the item is captured: Escape keeps the
// binding, BackSpace clears it, any other key becomes it.
TEST_F(MenuTest, AKeyItemCapturesTheNextKey) {
  struct Case {
    const char* keys;
    KeyId key;
  };
  const Case cases[] = {
      {"Return k", KeyId('k', -1)},         {"Return F5", KeyId(kKeyF5)},
      {"Return Escape", KeyId(kKeyF1)},     {"Return BackSpace", kNoKey},
      {"Return S-x", KeyId(kKeyLeftShift)},  // the first press is the modifier's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    KeyId bound;
    auto* item =
        new KeyPromptMenuItem("Jump", kKeyF1, kKeyEscape, kKeyBackspace, &bound, gDefaultMenuView);
    MenuFrame* menu = ShowMenu({item});
    EXPECT_EQ(bound, kKeyF1);
    PlayKeys(c.keys);
    EXPECT_FALSE(menu->IsConfirmed());
    EXPECT_EQ(item->GetKey(), c.key);
    EXPECT_EQ(bound, c.key);
    window()->ClearFrames();
  }
}

// Confirming steps to the next choice and ends at once; a selection out of range starts
// at the nearest choice, and no choices at all is an empty value that never changes.
TEST_F(MenuTest, ASelectItemStepsThroughItsChoices) {
  struct Case {
    std::vector<std::string> choices;
    int initial;
    int first, after_two;  // the selection at first, and after two confirmations
  };
  const Case cases[] = {
      {{"Easy", "Normal", "Hard"}, 1, 1, 0},
      {{"Easy", "Normal", "Hard"}, 7, 2, 1},
      {{"Easy", "Normal", "Hard"}, -3, 0, 2},
      {{"Only"}, 0, 0, 0},
      {{}, 0, -1, -1},
      {{}, 4, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.choices.size() << " choices from " << c.initial);
    int chosen = 99;
    auto* item = new StringSelectMenuItem("Level", c.choices, c.initial, &chosen, gDefaultMenuView);
    MenuFrame* menu = ShowMenu({item});
    EXPECT_EQ(chosen, c.first);
    PlayKeys("Return Return");
    EXPECT_FALSE(menu->IsConfirmed());
    EXPECT_EQ(item->GetSelection(), c.after_two);
    EXPECT_EQ(chosen, c.after_two);
    window()->ClearFrames();
  }
}

// What Enter commits is inside the range, an emptied field too.
TEST_F(MenuTest, AnIntegerItemCommitsAValueInsideItsRange) {
  struct Case {
    int min_value, max_value;
    const char* keys;
    int value;
  };
  const Case cases[] = {
      {-50, 100, "Return BackSpace BackSpace '150' Return", 100},
      {-50, 100, "Return BackSpace BackSpace '-7' Return", -7},
      {5, 100, "Return BackSpace BackSpace Return", 5},
      {5, 100, "Return BackSpace BackSpace '-' Return", 5},
      {-50, -10, "Return BackSpace BackSpace BackSpace Return", -10},
      {-50, 100, "Return BackSpace '9' Escape", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    int value = 0;
    auto* item =
        new IntegerPromptMenuItem("Volume", 12, c.min_value, c.max_value, &value, gDefaultMenuView);
    ShowMenu({item});
    PlayKeys(c.keys);
    EXPECT_EQ(item->GetValue(), c.value);
    EXPECT_EQ(value, c.value);
    window()->ClearFrames();
  }
}

// Enter on an empty menu confirms nothing and is left to the frames around it.
TEST_F(MenuTest, EnterOnAnEmptyMenuDoesNothing) {
  MenuFrame* menu = ShowMenu({});
  PlayKeys("Return Down KP_Enter Page_Down 'a'");
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(menu->GetSelection(), 0);
  EXPECT_TRUE(focus_->IsFocused());
}

// A menu outside every focus frame has nothing to hold the focus of a confirmed item;
// one whose layer a dialog covers cannot take the focus. Neither is confirmed.
TEST_F(MenuTest, MenusThatCannotTakeTheFocusAreNotConfirmed) {
  auto* bare = new MenuFrame(1, true, gDefaultMenuView, nullptr, MenuFrame::kMouseClickOnly);
  bare->AddItem(new LabelItem("Apple"));
  Add(bare, 0.7f, 0.1f);
  ThinkAfterInput(1);
  bare->SetIsConfirmed(true);
  EXPECT_FALSE(bare->IsConfirmed());

  MenuFrame* menu = ShowFruit();
  window()->PushFocus();
  menu->SetIsConfirmed(true);
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(window()->GetFocusFrame(), nullptr);
  window()->PopFocus();
  EXPECT_TRUE(focus_->IsFocused());
  menu->SetIsConfirmed(true);
  EXPECT_TRUE(menu->IsConfirmed());
}

// With the pointer selecting, moving it over an item selects that item; a pointer that
// has not moved since an unconfirm selects nothing.
TEST_F(MenuTest, HoverSelectsWhenThePointerMoves) {
  MenuFrame* menu = ShowFruit(MenuFrame::kMouseHoverAndClick);
  int x, y;
  CellMiddle(menu, 2, &x, &y);
  MovePointerToAndWait(x, y);
  ThinkAfterInput(2);
  EXPECT_EQ(menu->GetSelection(), 2);
  PlayKeys("Up");
  EXPECT_EQ(menu->GetSelection(), 1);
  CellMiddle(menu, 3, &x, &y);
  MovePointerToAndWait(x, y);
  ThinkAfterInput(2);
  EXPECT_EQ(menu->GetSelection(), 3);
}
