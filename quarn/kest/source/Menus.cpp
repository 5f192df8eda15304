// The logic of menus: the items and their holders, the actions items ask for, moving
// the selection by keys, the pointer and type-ahead, and confirming.
#include "Kest/Menus.h"

#include <algorithm>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "Kest/ScrollingFrames.h"
#include "Kest/SizingFrames.h"

namespace {

const int kTypeAheadMs = 300;

bool StartsWith(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

}  // namespace

// The actions of one round of item calls, each checked when it is asked for, applied
// together once every item was called.
class MenuFrame::ActionBatch {
 public:
  explicit ActionBatch(MenuFrame* menu) : menu_(menu) {}
  void Apply() { menu_->ApplyItemActions(actions_); }

  int* Next() {
    action_ = kMenuActionNone;
    return &action_;
  }
  void Take(int item) {
    if (action_ == kMenuActionNone) return;
    if (action_ >= kMenuActionSelect && action_ <= kMenuActionSelectAndConfirm)
      ASSERT(!menu_->is_confirmed_);
    else if (action_ == kMenuActionUnconfirm)
      ASSERT(menu_->is_confirmed_ && menu_->GetSelection() == item);
    else
      FatalErrorf("Menu item %d asked for the unknown action %d", item, action_);
    actions_.push_back({item, action_});
  }

 private:
  MenuFrame* menu_;
  int action_ = kMenuActionNone;
  std::vector<QueuedAction> actions_;
};

MenuFrame::MenuFrame(int line_length, bool is_horizontal, const MenuView* view,
                     ItemBorderFactory* item_border_factory, int mouse_mode)
    : SingleParentFrame(new DummyMenuFrame(line_length, is_horizontal, view)),
      item_border_factory_(item_border_factory),
      mouse_mode_(mouse_mode) {}

MenuFrame::~MenuFrame() {
  ClearItems();
  type_ahead_.clear();
  SetChild(nullptr);
  delete item_border_factory_;
}

// ---- Items -------------------------------------------------------------------------

EditableSingleParentFrame* MenuFrame::NewHolder(GuiMenuItem* item) {
  return new EditableSingleParentFrame(item->GetFrame());
}

KestFrame* MenuFrame::AddBorder(EditableSingleParentFrame* holder) {
  return item_border_factory_ ? item_border_factory_->AddBorder(holder) : holder;
}

int MenuFrame::InsertItem(GuiMenuItem* item, int index) {
  ASSERT(index >= 0 && index <= GetNumItems());
  EditableSingleParentFrame* holder = NewHolder(item);
  items_.insert(items_.begin() + index, ItemInfo{item, holder});
  GetDummyFrame()->InsertItem(AddBorder(holder), index);
  return index;
}

void MenuFrame::RemoveItem(int index) {
  ASSERT(!is_confirmed_ || GetSelection() != index);
  GetDummyFrame()->RemoveItem(index);
  delete items_[index].item;
  items_.erase(items_.begin() + index);
}

void MenuFrame::ClearItems() {
  SetIsConfirmed(false);
  GetDummyFrame()->ClearItems();
  for (ItemInfo& info : items_) delete info.item;
  items_.clear();
}

void MenuFrame::SetItemBorderFactory(ItemBorderFactory* factory) {
  delete item_border_factory_;
  item_border_factory_ = factory;
  for (int i = 0; i < GetNumItems(); i++) {
    KestFrame* frame = items_[i].holder->DetachChild();
    EditableSingleParentFrame* holder = new EditableSingleParentFrame(frame);
    items_[i].holder = holder;
    GetDummyFrame()->SetItem(i, AddBorder(holder));
  }
}

// An item that built a new frame has it shown first, so that the actions see the
// menu as the items left it.
void MenuFrame::ApplyItemActions(const std::vector<QueuedAction>& actions) {
  for (ItemInfo& info : items_)
    if (info.item->GetFrame() != info.holder->GetChild())
      info.holder->SetChild(info.item->GetFrame());
  for (const QueuedAction& queued : actions) {
    switch (queued.action) {
      case kMenuActionSelect:
        SetSelection(queued.item);
        break;
      case kMenuActionSelectAndPing:
        SelectAndPing(queued.item, false);
        break;
      case kMenuActionSelectAndConfirm:
        SetSelection(queued.item);
        SetIsConfirmed(true);
        break;
      case kMenuActionUnconfirm:
        SetIsConfirmed(false);
        break;
    }
  }
}

// ---- Selection and confirmation ----------------------------------------------------

void MenuFrame::SetSelection(int index) {
  ASSERT(!IsConfirmed());
  GetDummyFrame()->SetSelection(index);
  ActionBatch batch(this);
  for (int i = 0; i < GetNumItems(); i++) {
    items_[i].item->OnSelectionChange(i == GetSelection(), batch.Next());
    batch.Take(i);
  }
  batch.Apply();
}

void MenuFrame::SelectAndPing(int index, bool center) {
  SetSelection(index);
  GetDummyFrame()->NewItemPing(center);
}

void MenuFrame::PingSelection(bool center) { GetDummyFrame()->NewItemPing(center); }

// The confirmed item takes every key through the menu's focus frame, which must be
// able to hold the focus now: a leaf of the window's top layer.
bool MenuFrame::CanConfirm() {
  FocusFrame* focus = GetFocusFrame();
  KestWindow* w = GetWindow();
  return GetNumItems() > 0 && focus && w && focus->CanBePrimaryFocus() &&
         focus->GetLayer() == w->GetNumFocusLayers() - 1;
}

void MenuFrame::SetIsConfirmed(bool confirmed) {
  if (confirmed == is_confirmed_) return;
  if (confirmed) {
    if (!CanConfirm()) return;
    GetFocusFrame()->DemandFocus();
    if (GetWindow()->GetFocusFrame() != GetFocusFrame()) return;
    GetDummyFrame()->NewItemPing(false);
  } else {
    last_mouse_x_ = last_mouse_y_ = -1;
  }
  is_confirmed_ = confirmed;
  ActionBatch batch(this);
  for (int i = 0; i < GetNumItems(); i++) {
    items_[i].item->OnConfirmationChange(i == GetSelection(), is_confirmed_, batch.Next());
    batch.Take(i);
  }
  batch.Apply();
}

// ---- Moves ---------------------------------------------------------------------------

bool MenuFrame::MoveTo(int index, bool ping, bool can_move) {
  if (GetNumItems() == 0) return false;
  SetSelection(index);
  if (ping) PingSelection(false);
  return can_move;
}

bool MenuFrame::MoveBy(int rows, int cols, bool ping) {
  const DummyMenuFrame* dummy = GetDummyFrame();
  int s = GetSelection();
  bool is_forward = rows > 0 || cols > 0;
  return MoveTo(dummy->GetItemIndex(dummy->GetItemRow(s) + rows, dummy->GetItemColumn(s) + cols),
                ping, is_forward ? s != GetNumItems() - 1 : s != 0);
}

bool MenuFrame::MoveUp(bool ping) { return MoveBy(-1, 0, ping); }
bool MenuFrame::MoveDown(bool ping) { return MoveBy(1, 0, ping); }
bool MenuFrame::MoveLeft(bool ping) { return MoveBy(0, -1, ping); }
bool MenuFrame::MoveRight(bool ping) { return MoveBy(0, 1, ping); }

namespace {

// Along one axis, with the cell at lo..hi from the menu's start and the visible part
// clip_lo..clip_hi: where a page back or forward lands, from the menu's start. A cell
// wholly in view and off the edge goes to the edge; otherwise a visible length further,
// and at least one pixel past the cell.
int PageTarget(bool is_forward, int start, int lo, int hi, int clip_lo, int clip_hi) {
  if (!is_forward)
    return start + lo > clip_lo && start + hi <= clip_hi ? clip_lo - start
                                                         : std::min(clip_lo + hi - clip_hi, lo - 1);
  return start + lo >= clip_lo && start + hi < clip_hi ? clip_hi - start
                                                       : std::max(clip_hi - clip_lo + lo, hi + 1);
}

}  // namespace

// The page moves measure in cells; cells without an area (no items, or empty frames
// without padding) give nothing to measure, and the moves are not made.
bool MenuFrame::Page(bool is_vertical, bool is_forward, bool ping) {
  const DummyMenuFrame* dummy = GetDummyFrame();
  if (!dummy->HasCells()) return false;
  int s = GetSelection(), x1, y1, x2, y2;
  dummy->GetItemCoords(s, &x1, &y1, &x2, &y2);
  int index = is_vertical ? dummy->GetItemAt(x1, PageTarget(is_forward, dummy->GetY(), y1, y2,
                                                            dummy->GetClipY1(), dummy->GetClipY2()))
                          : dummy->GetItemAt(PageTarget(is_forward, dummy->GetX(), x1, x2,
                                                        dummy->GetClipX1(), dummy->GetClipX2()),
                                             y1);
  return MoveTo(index, ping, is_forward ? s != GetNumItems() - 1 : s != 0);
}

bool MenuFrame::PageUp(bool ping) { return Page(true, false, ping); }
bool MenuFrame::PageDown(bool ping) { return Page(true, true, ping); }
bool MenuFrame::PageLeft(bool ping) { return Page(false, false, ping); }
bool MenuFrame::PageRight(bool ping) { return Page(false, true, ping); }

// ---- Time, keys and the pointer ------------------------------------------------------

void MenuFrame::Think(int dt) {
  SingleParentFrame::Think(dt);
  if (type_ahead_timer_ < 1)
    type_ahead_.clear();
  else
    type_ahead_timer_ -= dt;
  ActionBatch batch(this);
  for (int i = 0; i < GetNumItems(); i++) {
    items_[i].item->Think(i == GetSelection(), is_confirmed_, dt, batch.Next());
    batch.Take(i);
  }
  batch.Apply();
}

// The item under the pointer, -1 for none; the first call after an unconfirm only
// notes where the pointer is.
int MenuFrame::HoveredItem() {
  const Input* in = GetInput();
  if (!in) return -1;
  int mx = in->GetMouseX(), my = in->GetMouseY();
  if (last_mouse_x_ == -1 && last_mouse_y_ == -1) {
    last_mouse_x_ = mx;
    last_mouse_y_ = my;
  }
  if (!IsPointVisible(mx, my)) return -1;
  int hover = GetDummyFrame()->GetItemAt(mx - GetX(), my - GetY());
  return hover < GetNumItems() ? hover : -1;
}

// A search of more than one character that matches nothing swallows keys until it is
// forgotten, so that typing on does not jump to names starting with later letters.
bool MenuFrame::OnTypeAhead(char ch) {
  type_ahead_ += ch;
  int found = -1;
  for (int i = 0; i < GetNumItems() && found < 0; i++)
    if (StartsWith(items_[i].item->GetName(), type_ahead_)) found = i;
  if (found >= 0) SelectAndPing(found, false);
  if (found >= 0 || type_ahead_.size() > 1) {
    type_ahead_timer_ = kTypeAheadMs;
    return true;
  }
  type_ahead_.clear();
  return false;
}

// While confirmed every event belongs to the menu; the item frames see each event
// first (a text being edited takes its keys there), then the items.
bool MenuFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  bool handled = SingleParentFrame::OnKeyEvent(event, gained_focus);
  ActionBatch batch(this);
  for (int i = 0; i < GetNumItems(); i++) {
    if (items_[i].item->OnKeyEvent(i == GetSelection(), is_confirmed_, event, batch.Next()))
      handled = true;
    batch.Take(i);
  }
  batch.Apply();
  if (is_confirmed_ || handled) return true;

  int hover = HoveredItem();
  if (mouse_mode_ == kMouseHoverAndClick && hover != -1) {
    const Input* in = GetInput();
    if (in->GetMouseX() != last_mouse_x_ || in->GetMouseY() != last_mouse_y_) {
      last_mouse_x_ = in->GetMouseX();
      last_mouse_y_ = in->GetMouseY();
      SelectAndPing(hover, false);
    }
  }
  if (!event.IsPressOrRepeat()) return false;

  bool is_horizontal = GetDummyFrame()->IsHorizontal();
  if (event.HasKey(kGuiKeyUp)) handled |= MoveUp(true);
  if (event.HasKey(kGuiKeyDown)) handled |= MoveDown(true);
  if (event.HasKey(kGuiKeyRight)) handled |= MoveRight(true);
  if (event.HasKey(kGuiKeyLeft)) handled |= MoveLeft(true);
  if (event.HasKey(kGuiKeyPageUp) || event.HasKey(kGuiKeyPageLeft))
    handled |= is_horizontal ? PageUp(true) : PageLeft(true);
  if (event.HasKey(kGuiKeyPageDown) || event.HasKey(kGuiKeyPageRight))
    handled |= is_horizontal ? PageDown(true) : PageRight(true);
  // A menu that cannot be confirmed leaves the key to the frames around it.
  if (event.HasKey(kGuiKeyConfirm) && CanConfirm()) {
    handled = true;
    SetIsConfirmed(true);
  }
  if (event.IsPress() && event.HasKey(kGuiKeyPrimaryClick) && hover != -1 &&
      mouse_mode_ != kMouseIgnored && !is_confirmed_) {
    handled = true;
    if (hover == GetSelection() && !gained_focus)
      SetIsConfirmed(true);
    else
      SelectAndPing(hover, false);
  }
  if (!handled && !is_confirmed_) {
    const Input* in = GetInput();
    char ch = in ? in->GetAsciiValue(event.GetMainKey()) : 0;
    if (ch >= 32 && ch <= 126) handled = OnTypeAhead(ch);
  }
  return handled;
}

// ---- The ready-made border ---------------------------------------------------------

KestFrame* MenuFrame::BasicItemBorderFactory::AddBorder(SingleParentFrame* holder) {
  KestFrame* f = holder;
  if (horz_mode_ == 0) f = new ExactWidthFrame(f, kRecommendedSize, 0);
  if (horz_mode_ == 1) f = new MinWidthFrame(f, kRecommendedSize, 0);
  if (horz_mode_ == 2) f = new MaxWidthFrame(f, kRecommendedSize);
  if (vert_mode_ == 0) f = new ExactHeightFrame(f, kRecommendedSize, 0);
  if (vert_mode_ == 1) f = new MinHeightFrame(f, kRecommendedSize, 0);
  if (vert_mode_ == 2) f = new MaxHeightFrame(f, kRecommendedSize);
  if (padding_ > 0) f = new PaddedFrame(f, padding_);
  if (scaling_padding_ > 0) f = new ScalingPaddedFrame(f, scaling_padding_);
  return f;
}
