// Menus: a grid of items with one selected item, driven by the arrow and page keys, the
// pointer and type-ahead. Confirming the selected item hands it every key until the
// item itself ends the confirmation (a key captured, a text edited, a choice stepped).
//
// DummyMenuFrame is the drawn part: the item frames in equal cells, filled by rows or
// by columns, and the selection drawn by a MenuView, which it does not own. MenuFrame
// is the logic: it owns the items, wraps each item's frame in a holder and a border of
// its item border factory, and moves, selects and confirms. The item kinds are in
// Kest/MenuItems.h.
#ifndef KEST_MENUS_H
#define KEST_MENUS_H

#include <string>
#include <vector>

#include "Kest/KestFrameBase.h"

class EditableSingleParentFrame;
class KeyEvent;
class MenuView;

// What an item asks of its menu from any of its calls; every call starts with
// kMenuActionNone.
enum MenuAction {
  kMenuActionNone = 0,
  kMenuActionSelect = 1,            // select the item (the menu is not confirmed)
  kMenuActionSelectAndPing = 2,     // select it and scroll it into view
  kMenuActionSelectAndConfirm = 3,  // select and confirm it
  kMenuActionUnconfirm = 4,         // end the confirmation (the item is the confirmed one)
};

// One item: a display frame and a name for type-ahead, told of selection, confirmation,
// keys and time. To change its look an item builds a new frame and calls SetFrame; the
// menu puts it in and deletes the old one once the call returns.
class GuiMenuItem {
 public:
  GuiMenuItem(KestFrame* frame, const std::string& name) : frame_(frame), name_(name) {}
  // The frame belongs to the menu's tree once the item is in a menu.
  virtual ~GuiMenuItem() {}
  GuiMenuItem(const GuiMenuItem&) = delete;
  GuiMenuItem& operator=(const GuiMenuItem&) = delete;

  virtual void Think(bool is_selected, bool is_confirmed, int dt, int* action) {}
  virtual bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event, int* action) {
    return false;
  }
  virtual void OnConfirmationChange(bool is_selected, bool is_confirmed, int* action) {}
  virtual void OnSelectionChange(bool is_selected, int* action) {}

  KestFrame* GetFrame() { return frame_; }
  const std::string& GetName() const { return name_; }

 protected:
  void SetFrame(KestFrame* frame) { frame_ = frame; }

 private:
  KestFrame* frame_;
  std::string name_;
};

// The items' frames in cells of one size: item i at row i / line length and column
// i % line length when horizontal, else at row i % line length and column
// i / line length. Coordinates of cells are the frame's own.
class DummyMenuFrame : public MultiParentFrame {
 public:
  // Scrolls an item's cell into view.
  class ItemPing;

  // A line length below 1 is taken as 1.
  DummyMenuFrame(int line_length, bool is_horizontal, const MenuView* view);

  std::string GetType() const override { return "DummyMenuFrame"; }
  void Render() override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  int GetNumItems() const { return int(item_ids_.size()); }
  int GetSelection() const { return selection_; }
  bool IsHorizontal() const { return is_horizontal_; }
  int GetLineLength() const { return line_length_; }
  int GetNumCols() const;
  int GetNumRows() const;
  int GetItemColumn(int item) const;
  int GetItemRow(int item) const;
  int GetItemIndex(int row, int col) const;
  int GetCellWidth() const { return cell_width_; }
  int GetCellHeight() const { return cell_height_; }
  // Whether cells have an area, so that pixels map to items.
  bool HasCells() const { return cell_width_ > 0 && cell_height_ > 0; }

  void SetSelection(int index);  // clamped to the items; 0 without any
  KestFrame* GetItem(int index) { return GetChild(ListId(item_ids_[index])); }
  void InsertItem(KestFrame* frame, int index);
  void AddItem(KestFrame* frame) { InsertItem(frame, GetNumItems()); }
  KestFrame* DetachItem(int index);  // the caller owns it
  void RemoveItem(int index);
  void SetItem(int item, KestFrame* frame);  // deletes the old frame
  KestFrame* SwapItem(int item, KestFrame* frame);
  void ClearItems();

  void GetItemCoords(int item, int* x1, int* y1, int* x2, int* y2) const;
  // The index of the cell under a point, which may lie past the last item; -1 while the
  // cells have no area.
  int GetItemAt(int x, int y) const;
  void NewItemPing(bool center);

 private:
  std::vector<ListId> item_ids_;
  int line_length_;
  int selection_ = 0;
  bool is_horizontal_;
  int left_padding_ = 0, top_padding_ = 0, right_padding_ = 0, bottom_padding_ = 0;
  int cell_width_ = 0, cell_height_ = 0;
  const MenuView* view_;  // not owned
};

class DummyMenuFrame::ItemPing : public KestFrame::Ping {
 public:
  ItemPing(DummyMenuFrame* menu, int item, bool center) : Ping(menu, center), item_(item) {}
  void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

 private:
  int item_;
};

class MenuFrame : public SingleParentFrame {
 public:
  // Makes the frame that goes into the menu around an item's holder: the holder itself
  // or frames around it.
  class ItemBorderFactory {
   public:
    virtual ~ItemBorderFactory() {}
    virtual KestFrame* AddBorder(SingleParentFrame* holder) = 0;
  };
  class BasicItemBorderFactory;

  // How the pointer acts.
  enum MouseMode {
    kMouseIgnored = 0,
    kMouseHoverAndClick = 1,  // moving over an item selects it; clicks select and confirm
    kMouseClickOnly = 2,      // any other value acts so too
  };

  // Takes the factory (null: each holder goes in bare).
  MenuFrame(int line_length, bool is_horizontal, const MenuView* view,
            ItemBorderFactory* item_border_factory, int mouse_mode);
  ~MenuFrame() override;

  std::string GetType() const override { return "MenuFrame"; }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;

  int GetNumItems() const { return int(items_.size()); }
  int GetSelection() const { return GetDummyFrame()->GetSelection(); }
  bool IsConfirmed() const { return is_confirmed_; }
  GuiMenuItem* GetItem(int index) { return items_[index].item; }
  DummyMenuFrame* GetDummyFrame() { return static_cast<DummyMenuFrame*>(GetChild()); }
  const DummyMenuFrame* GetDummyFrame() const {
    return static_cast<const DummyMenuFrame*>(GetChild());
  }

  // Takes the item; index in 0..GetNumItems(). Returns the index.
  int InsertItem(GuiMenuItem* item, int index);
  int AddItem(GuiMenuItem* item) { return InsertItem(item, GetNumItems()); }
  // Deletes the item and its frames; the confirmed item cannot be removed.
  void RemoveItem(int index);
  void ClearItems();
  // Deletes the old factory and wraps every item's frame anew.
  void SetItemBorderFactory(ItemBorderFactory* factory);

  // The menu must not be confirmed. Every item hears of it, changed or not.
  void SetSelection(int index);
  void SelectAndPing(int index, bool center);
  void PingSelection(bool center);
  // Confirming needs an item, a focus frame around the menu that can take the focus,
  // and that frame's layer on top; otherwise the menu stays as it is.
  void SetIsConfirmed(bool confirmed);

  // Each returns whether the selection could move that way.
  bool MoveUp(bool ping);
  bool MoveDown(bool ping);
  bool MoveLeft(bool ping);
  bool MoveRight(bool ping);
  // A visible height (horizontal menus) or width (vertical ones) at a time.
  bool PageUp(bool ping);
  bool PageDown(bool ping);
  bool PageLeft(bool ping);
  bool PageRight(bool ping);

 private:
  struct ItemInfo {
    GuiMenuItem* item;                  // owned
    EditableSingleParentFrame* holder;  // shows the item's frame; in the dummy's tree
  };
  struct QueuedAction {
    int item, action;
  };
  // Gathers the actions of one round of item calls, then applies them.
  class ActionBatch;

  EditableSingleParentFrame* NewHolder(GuiMenuItem* item);
  KestFrame* AddBorder(EditableSingleParentFrame* holder);
  void ApplyItemActions(const std::vector<QueuedAction>& actions);
  bool CanConfirm();
  bool MoveTo(int index, bool ping, bool can_move);
  bool MoveBy(int rows, int cols, bool ping);
  bool Page(bool is_vertical, bool is_forward, bool ping);
  int HoveredItem();
  bool OnTypeAhead(char ch);

  ItemBorderFactory* item_border_factory_;  // owned; may be null
  std::vector<ItemInfo> items_;
  int mouse_mode_;
  bool is_confirmed_ = false;
  int last_mouse_x_ = -1, last_mouse_y_ = -1;
  std::string type_ahead_;
  int type_ahead_timer_ = 0;  // ms left before type_ahead_ is forgotten
};

// Sizes each holder by width and height modes, then pads it. Modes: 0 exactly, 1 at
// least, 2 at most the recommended size; other values leave that axis alone.
class MenuFrame::BasicItemBorderFactory : public MenuFrame::ItemBorderFactory {
 public:
  // The padding in pixels, then as a fraction of the window's smaller side; each only
  // when above 0.
  BasicItemBorderFactory(int padding, float scaling_padding, int horz_mode, int vert_mode)
      : padding_(padding),
        scaling_padding_(scaling_padding),
        horz_mode_(horz_mode),
        vert_mode_(vert_mode) {}
  KestFrame* AddBorder(SingleParentFrame* holder) override;

 private:
  int padding_;
  float scaling_padding_;
  int horz_mode_, vert_mode_;
};

#endif  // KEST_MENUS_H
