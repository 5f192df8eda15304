// Menus without a window: the grid, the layout of cells, the moves, the page moves over
// a clip rectangle, item actions, and the item border factory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kest/FrameViews.h"
#include "Kest/Menus.h"
#include "Kest/ScrollingFrames.h"
#include "Kest/SizingFrames.h"
#include "test_frames.h"

namespace {

// Fixed paddings; draws nothing.
class PaddingMenuView : public MenuView {
 public:
  PaddingMenuView(int left, int top, int right, int bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom) {}
  const GuiTextStyle& GetTextStyle() const override { return style_; }
  const TextPromptView* GetTextPromptView() const override { return nullptr; }
  void OnResize(int, int, int* left, int* top, int* right, int* bottom) const override {
    *left = left_;
    *top = top_;
    *right = right_;
    *bottom = bottom_;
  }
  void Render(int, int, int, int, int, int, int, int, bool,
              const List<KestFrame*>&) const override {}

 private:
  GuiTextStyle style_;
  int left_, top_, right_, bottom_;
};

// The registry deletes views only at ClearFrameStyle, which these tests never reach.
const MenuView* Padded(int left, int top, int right, int bottom) {
  return new PaddingMenuView(left, top, right, bottom);
}

// A box of a fixed size (or the recommended one); an action to ask for when thought.
class BoxItem : public GuiMenuItem {
 public:
  BoxItem(const std::string& name, std::vector<std::string>* deleted, int width = 10,
          int height = 10)
      : GuiMenuItem(new NamedBoxFrame(name, deleted, width, height), name), deleted_(deleted) {}
  void Think(bool is_selected, bool is_confirmed, int dt, int* action) override {
    *action = next_action_;
    next_action_ = kMenuActionNone;
  }
  void OnSelectionChange(bool is_selected, int* action) override {
    if (is_selected && replace_when_selected_)
      SetFrame(new NamedBoxFrame(GetName() + "'", deleted_));
  }

  int next_action_ = kMenuActionNone;
  bool replace_when_selected_ = false;

 private:
  std::vector<std::string>* deleted_;
};

MenuFrame* NewMenu(int count, int line_length, bool is_horizontal, const MenuView* view,
                   std::vector<std::string>* deleted = nullptr, int width = 10, int height = 10) {
  auto* menu = new MenuFrame(line_length, is_horizontal, view, nullptr, MenuFrame::kMouseIgnored);
  for (int i = 0; i < count; i++)
    menu->AddItem(new BoxItem("item" + std::to_string(i), deleted, width, height));
  return menu;
}

std::string NameOf(KestFrame* frame) {
  while (!dynamic_cast<NamedBoxFrame*>(frame))
    frame = static_cast<SingleParentFrame*>(frame)->GetChild();
  return static_cast<NamedBoxFrame*>(frame)->GetName();
}

}  // namespace

TEST(MenuGridTest, ItemsFillRowsOrColumns) {
  struct Case {
    int count, line_length;
    bool is_horizontal;
    int cols, rows;
    int item, row, col;
  };
  const Case cases[] = {
      {5, 3, true, 3, 2, 3, 1, 0},  // the second row holds items 3 and 4
      {5, 3, true, 3, 2, 2, 0, 2},
      {5, 3, false, 2, 3, 3, 0, 1},  // columns first
      {5, 3, false, 2, 3, 2, 2, 0},
      {1, 0, true, 1, 1, 0, 0, 0},  // a line length of 0 is taken as 1
      {3, -4, false, 3, 1, 2, 0, 2},
      {0, 3, true, 3, 0, 0, 0, 0},  // no items, no lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " items in lines of " << c.line_length
                                    << (c.is_horizontal ? " across" : " down"));
    MenuFrame* menu = NewMenu(c.count, c.line_length, c.is_horizontal, Padded(0, 0, 0, 0));
    const DummyMenuFrame* dummy = menu->GetDummyFrame();
    EXPECT_EQ(dummy->GetNumCols(), c.cols);
    EXPECT_EQ(dummy->GetNumRows(), c.rows);
    EXPECT_EQ(dummy->GetItemRow(c.item), c.row);
    EXPECT_EQ(dummy->GetItemColumn(c.item), c.col);
    EXPECT_EQ(dummy->GetItemIndex(c.row, c.col), c.item);
    delete menu;
  }
}

// Each item is offered its share of the room less the paddings; the cells grow to the
// largest item, and the items sit inside their cells by the paddings.
TEST(MenuGridTest, CellsTakeTheLargestItemAndThePaddings) {
  struct Case {
    int width, height;  // of each item; -1 takes the offer
    int cell_width, cell_height;
  };
  const Case cases[] = {
      {10, 10, 14, 16}, {-1, -1, 100, 50},  // offered 300 / 3 - 4 = 96 by 100 / 2 - 6 = 44
  };
  for (const Case& c : cases) {
    MenuFrame* menu = NewMenu(5, 3, true, Padded(1, 2, 3, 4), nullptr, c.width, c.height);
    LayOut(menu, 300, 100, 20, 30);
    const DummyMenuFrame* dummy = menu->GetDummyFrame();
    EXPECT_EQ(dummy->GetCellWidth(), c.cell_width);
    EXPECT_EQ(dummy->GetCellHeight(), c.cell_height);
    EXPECT_EQ(menu->GetWidth(), 3 * c.cell_width);
    EXPECT_EQ(menu->GetHeight(), 2 * c.cell_height);
    KestFrame* item4 = menu->GetDummyFrame()->GetItem(4);
    EXPECT_EQ(item4->GetX(), 20 + c.cell_width + 1);
    EXPECT_EQ(item4->GetY(), 30 + c.cell_height + 2);
    int x1, y1, x2, y2;
    dummy->GetItemCoords(4, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, c.cell_width);
    EXPECT_EQ(y2, 2 * c.cell_height - 1);
    EXPECT_EQ(dummy->GetItemAt(x1 + 1, y1 + 1), 4);
    delete menu;
  }
}

TEST(MenuGridTest, MovesClampAndContinueOnTheNextLine) {
  enum { kUp, kDown, kLeft, kRight };
  struct Case {
    bool is_horizontal;
    int from, move, to;
    bool moved;
  };
  const Case cases[] = {
      {true, 2, kDown, 4, true},    // past the short last row: clamped to the last item
      {true, 2, kRight, 3, true},   // off the end of a row onto the next
      {true, 4, kRight, 4, false},  // the last item stays
      {true, 0, kUp, 0, false},    {true, 3, kLeft, 2, true},  {true, 4, kUp, 1, true},
      {false, 0, kDown, 1, true},  // columns first: down is the next item
      {false, 2, kDown, 3, true},  // off the end of a column onto the next
      {false, 1, kRight, 4, true}, {false, 3, kLeft, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.is_horizontal ? "across" : "down") << ", from " << c.from
                                    << " move " << c.move);
    MenuFrame* menu = NewMenu(5, 3, c.is_horizontal, Padded(0, 0, 0, 0));
    menu->SetSelection(c.from);
    bool moved = c.move == kUp     ? menu->MoveUp(false)
                 : c.move == kDown ? menu->MoveDown(false)
                 : c.move == kLeft ? menu->MoveLeft(false)
                                   : menu->MoveRight(false);
    EXPECT_EQ(menu->GetSelection(), c.to);
    EXPECT_EQ(moved, c.moved);
    delete menu;
  }
}

// One column of ten 20-pixel rows, three of them visible through the clip rectangle.
TEST(MenuGridTest, PageMovesGoAVisibleHeightAtATime) {
  struct Case {
    int from;
    bool is_down;
    int to;
  };
  const Case cases[] = {
      {0, true, 2},                  // to the last row in view
      {2, true, 4},                  // already there: a visible height further
      {9, true, 9},  {4, false, 2},  // below the view: a visible height up
      {1, false, 0},                 // in view: to the first row in view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << (c.is_down ? " down" : " up"));
    MenuFrame* menu = NewMenu(10, 1, true, Padded(0, 0, 0, 0), nullptr, 50, 20);
    menu->UpdateSize(50, 200);
    menu->SetPosition(0, 0, 0, 0, 49, 59);
    menu->SetSelection(c.from);
    c.is_down ? menu->PageDown(false) : menu->PageUp(false);
    EXPECT_EQ(menu->GetSelection(), c.to);
    delete menu;
  }
}

// Cells of no area (empty frames without padding, or no items) map no pixel to an
// item: nothing is divided by their size and nothing moves.
TEST(MenuGridTest, CellsWithoutAreaAreNeverDividedBy) {
  for (int count : {0, 3}) {
    SCOPED_TRACE(testing::Message() << count << " items");
    MenuFrame* menu = NewMenu(count, 1, true, Padded(0, 0, 0, 0), nullptr, 0, 0);
    LayOut(menu, 100, 100);
    menu->SetSelection(count > 0 ? 1 : 0);
    EXPECT_EQ(menu->GetDummyFrame()->GetItemAt(5, 5), -1);
    EXPECT_FALSE(menu->PageDown(true));
    EXPECT_FALSE(menu->PageUp(true));
    EXPECT_FALSE(menu->PageLeft(true));
    EXPECT_FALSE(menu->PageRight(true));
    EXPECT_EQ(menu->GetSelection(), count > 0 ? 1 : 0);
    delete menu;
  }
}

// An empty menu has nothing to move to, and a menu outside a window has no focus
// frame to take the keys of a confirmed item: neither confirms.
TEST(MenuGridTest, ConfirmingNeedsItemsAndAFocusFrame) {
  for (int count : {0, 2}) {
    MenuFrame* menu = NewMenu(count, 1, true, Padded(0, 0, 0, 0));
    if (count == 0) {
      EXPECT_FALSE(menu->MoveDown(true) || menu->MoveUp(true));
    }
    menu->SetIsConfirmed(true);
    EXPECT_FALSE(menu->IsConfirmed());
    delete menu;
  }
  FocusFrame detached(NewMenu(2, 1, true, Padded(0, 0, 0, 0)));
  auto* menu = static_cast<MenuFrame*>(detached.GetChild());
  menu->SetIsConfirmed(true);
  EXPECT_FALSE(menu->IsConfirmed());
}

// Removing an item before the selection leaves the index, now on the next item.
TEST(MenuItemsTest, RemovingAnItemKeepsTheSelectionIndex) {
  std::vector<std::string> deleted;
  MenuFrame* menu = NewMenu(4, 1, true, Padded(0, 0, 0, 0), &deleted);
  menu->SetSelection(2);
  menu->RemoveItem(0);
  EXPECT_EQ(deleted, std::vector<std::string>{"item0"});
  EXPECT_EQ(menu->GetSelection(), 2);
  EXPECT_EQ(NameOf(menu->GetDummyFrame()->GetItem(2)), "item3");
  menu->RemoveItem(2);  // the selected last item: the selection is clamped
  EXPECT_EQ(menu->GetSelection(), 1);
  delete menu;
  EXPECT_EQ(deleted.size(), 4u);
}

// Actions asked for in one round apply after it; a frame an item hands over is shown
// and the one it replaces deleted.
TEST(MenuItemsTest, ItemActionsAndNewFramesApplyAfterTheRound) {
  std::vector<std::string> deleted;
  MenuFrame* menu = NewMenu(3, 1, true, Padded(0, 0, 0, 0), &deleted);
  auto* item2 = static_cast<BoxItem*>(menu->GetItem(2));
  item2->replace_when_selected_ = true;
  item2->next_action_ = kMenuActionSelect;
  menu->Think(10);
  EXPECT_EQ(menu->GetSelection(), 2);
  EXPECT_EQ(deleted, std::vector<std::string>{"item2"});
  EXPECT_EQ(NameOf(menu->GetDummyFrame()->GetItem(2)), "item2'");
  delete menu;
}

namespace {

// Pads each holder by its number and counts the factories deleted.
class CountingFactory : public MenuFrame::ItemBorderFactory {
 public:
  CountingFactory(int padding, int* deleted) : padding_(padding), deleted_(deleted) {}
  ~CountingFactory() override { ++*deleted_; }
  KestFrame* AddBorder(SingleParentFrame* holder) override {
    return new PaddedFrame(holder, padding_);
  }

 private:
  int padding_;
  int* deleted_;
};

}  // namespace

// A replaced factory and the last one go with the menu, through their own destructor;
// every item keeps its frame and its place.
TEST(MenuItemsTest, BorderFactoriesAreOwnedAndReplacedInPlace) {
  std::vector<std::string> deleted;
  int factories_deleted = 0;
  auto* menu = new MenuFrame(1, true, Padded(0, 0, 0, 0),
                             new CountingFactory(1, &factories_deleted), MenuFrame::kMouseIgnored);
  for (int i = 0; i < 3; i++) menu->AddItem(new BoxItem("item" + std::to_string(i), &deleted));
  LayOut(menu, 100, 100);
  EXPECT_EQ(menu->GetDummyFrame()->GetCellHeight(), 12);

  menu->SetItemBorderFactory(new CountingFactory(3, &factories_deleted));
  EXPECT_EQ(factories_deleted, 1);
  EXPECT_TRUE(deleted.empty());
  LayOut(menu, 100, 100);
  EXPECT_EQ(menu->GetDummyFrame()->GetCellHeight(), 16);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(NameOf(menu->GetDummyFrame()->GetItem(i)), "item" + std::to_string(i));

  delete menu;
  EXPECT_EQ(factories_deleted, 2);
  EXPECT_EQ(deleted.size(), 3u);
}

// Width and height modes 0, 1, 2 give the exact, least and most frames at the
// recommended size; paddings go around.
TEST(MenuItemsTest, BasicBordersSizeAndPadTheHolder) {
  struct Case {
    int horz_mode, vert_mode;
    int width, height;  // of a 10 x 10 item offered 40 x 30, with 2 pixels of padding
  };
  const Case cases[] = {
      {0, 0, 44, 34},
      {1, 1, 44, 34},
      {2, 2, 14, 14},
      {3, 3, 14, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << c.horz_mode << ", " << c.vert_mode);
    EditableSingleParentFrame holder(new BoxFrame(10, 10));
    MenuFrame::BasicItemBorderFactory factory(2, 0, c.horz_mode, c.vert_mode);
    KestFrame* border = factory.AddBorder(&holder);
    border->UpdateSize(44, 34);
    EXPECT_EQ(border->GetWidth(), c.width);
    EXPECT_EQ(border->GetHeight(), c.height);
    if (border != &holder) {
      static_cast<SingleParentFrame*>(holder.GetParent())->DetachChild();
      delete border;
    }
  }
}
