// The editing logic of text prompts: the mouse, the editing and cursor keys, what
// gaining the focus does, and the pings that keep the cursor in view.
//
// The selection runs between the anchor and the cursor after every mouse or cursor-key
// action; a new text empties it.
#include <algorithm>

#include "Kest/Input.h"
#include "Kest/TextPrompts.h"

namespace {

bool IsWordStart(const std::string& text, int pos) {
  return text[pos - 1] == ' ' && text[pos] != ' ';
}

}  // namespace

BaseTextPromptFrame::BaseTextPromptFrame(const std::string& text, const TextPromptView* view)
    : SingleParentFrame(new DummyTextPromptFrame(text, view)) {}

DummyTextPromptFrame* BaseTextPromptFrame::GetDummyFrame() {
  return static_cast<DummyTextPromptFrame*>(GetChild());
}

const DummyTextPromptFrame* BaseTextPromptFrame::GetDummyFrame() const {
  return static_cast<const DummyTextPromptFrame*>(GetChild());
}

// ---- Editing operations ------------------------------------------------------------

void BaseTextPromptFrame::SetText(const std::string& text) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  dummy->SetText(text);
  dummy->SetSelection(0, 0);
  selection_anchor_ = dummy->GetCursorPos();
}

void BaseTextPromptFrame::SetCursorPos(int pos, bool move_anchor) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  dummy->SetCursorPos(pos);
  if (move_anchor) selection_anchor_ = dummy->GetCursorPos();
}

void BaseTextPromptFrame::DeleteSelection() {
  int start, end;
  GetDummyFrame()->GetSelection(&start, &end);
  const std::string& text = GetText();
  SetText(text.substr(0, start) + text.substr(end));
  SetCursorPos(start, true);
  is_dragging_ = false;
}

void BaseTextPromptFrame::DeleteCharacter(bool after_cursor) {
  int index = GetCursorPos() - (after_cursor ? 0 : 1);
  std::string text = GetText();
  text.erase(index, 1);
  SetText(text);
  SetCursorPos(index, true);
}

void BaseTextPromptFrame::InsertCharacter(char ch) {
  int cursor = GetCursorPos();
  std::string text = GetText();
  text.insert(text.begin() + cursor, ch);
  SetText(text);
  SetCursorPos(cursor + 1, true);
}

int BaseTextPromptFrame::GetWordStart(int pos) const {
  const std::string& text = GetText();
  int length = int(text.size());
  pos = std::max(0, std::min(pos, length - 1));
  while (0 < pos && pos < length && !IsWordStart(text, pos)) pos--;
  return pos;
}

// May answer the end of the text, so that a last word of one letter is reached too.
int BaseTextPromptFrame::GetNextWordStart(int pos) const {
  const std::string& text = GetText();
  int length = int(text.size());
  pos = std::max(0, std::min(pos, length));
  while (0 < pos && pos < length && !IsWordStart(text, pos)) pos++;
  return pos;
}

// The anchor's ping goes first: the window handles pings in order, so the cursor wins.
void BaseTextPromptFrame::ScrollToCursor() {
  if (GetDummyFrame()->HasSelection()) NewPing(new CharacterPing(this, selection_anchor_));
  NewPing(new CharacterPing(this, GetCursorPos()));
}

void BaseTextPromptFrame::CharacterPing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  const DummyTextPromptFrame* dummy =
      static_cast<const BaseTextPromptFrame*>(GetFrame())->GetDummyFrame();
  int length = int(dummy->GetText().size());
  int pos = std::max(0, std::min(position_, length));  // the text may have shrunk since
  dummy->GetCursorCell(pos, x1, x2);
  if (length > 0) {
    int before_x1, before_x2, after_x1, after_x2;
    dummy->GetCharCell(std::max(pos - 1, 0), &before_x1, &before_x2);
    dummy->GetCharCell(std::min(pos, length - 1), &after_x1, &after_x2);
    *x1 = std::min(*x1, before_x1);
    *x2 = std::max(*x2, after_x2);
  }
  *y1 = 0;
  *y2 = dummy->GetHeight();
}

// ---- Focus -----------------------------------------------------------------------

// Runs before the dummy's own, which restarts the blink.
void BaseTextPromptFrame::OnFocusChange() {
  if (IsInFocus()) {
    DummyTextPromptFrame* dummy = GetDummyFrame();
    int length = int(GetText().size());
    switch (focus_gain_mode_) {
      case kPromptFocusStart:
      case kPromptFocusEnd:
        SetCursorPos(focus_gain_mode_ == kPromptFocusStart ? 0 : length, true);
        dummy->SetSelection(selection_anchor_, GetCursorPos());
        ScrollToCursor();
        break;
      case kPromptFocusSelectAll:
        selection_anchor_ = 0;
        SetCursorPos(length, false);
        dummy->SetSelection(0, length);
        break;
      default:
        break;
    }
  }
  SingleParentFrame::OnFocusChange();
}

// ---- Keys and the mouse ------------------------------------------------------------

bool BaseTextPromptFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  if (FollowMouse(event)) return true;
  if (!event.IsPressOrRepeat()) return false;
  KeyId key = event.GetMainKey();
  if (key == kKeyBackspace || key == kKeyDelete) {
    Erase(key == kKeyDelete);
    return true;
  }
  char ch = GetInput()->GetAsciiValue(key);
  if (ch != 0 && CanInsertCharacter(ch, true)) {
    Type(ch);
    return true;
  }
  return MoveCursor(key);
}

// While the primary click is held: a double click in the focus frame selects a word, a
// click there starts a drag, and a drag moves the cursor with the pointer. True when the
// event was the click's and so is handled.
bool BaseTextPromptFrame::FollowMouse(const KeyEvent& event) {
  Input* in = GetInput();
  if (!in->IsKeyDownNow(kGuiKeyPrimaryClick) || !GetDummyFrame()->IsMeasurable()) {
    is_dragging_ = false;
    return false;
  }
  int x = in->GetMouseX() - GetX();
  bool is_click = event.HasKey(kGuiKeyPrimaryClick);
  bool is_over = IsPointVisibleInFocusFrame(in->GetMouseX(), in->GetMouseY());
  if (is_click && event.IsDoublePress() && is_over) {
    SelectWordAt(x);
  } else if (is_click && event.IsPress() && is_over) {
    selection_anchor_ = GetDummyFrame()->GetCursorPosAt(x);
    is_dragging_ = true;
  }
  if (!is_dragging_) return false;
  DragTo(x, is_click && event.IsPressOrRepeat());
  if (!is_click) return false;
  ScrollToCursor();
  return true;
}

// The word and the spaces after it.
void BaseTextPromptFrame::SelectWordAt(int x) {
  int ch = GetDummyFrame()->GetCharAt(x);
  int start = GetWordStart(ch), end = GetNextWordStart(ch + 1);
  selection_anchor_ = start;
  SetCursorPos(end, false);
  GetDummyFrame()->SetSelection(start, end);
}

// The cursor follows the pointer within the visible part of the text; each repeat of the
// held click widens that part by a character on each side, so a pointer held beyond an
// edge scrolls the text a character per repeat.
void BaseTextPromptFrame::DragTo(int x, bool widen) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  int pos = dummy->GetCursorPosAt(x);
  int lo = dummy->GetCursorPosAt(GetClipX1() - GetX());
  int hi = dummy->GetCursorPosAt(GetClipX2() - GetX());
  if (widen) {
    lo = std::max(lo - 1, 0);
    hi = std::min(hi + 1, int(GetText().size()));
  }
  pos = std::max(std::min(pos, hi), lo);
  SetCursorPos(pos, false);
  dummy->SetSelection(selection_anchor_, pos);
}

// Backspace and Delete: the selection, else the character before or after the cursor.
void BaseTextPromptFrame::Erase(bool after_cursor) {
  int cursor = GetCursorPos();
  if (GetDummyFrame()->HasSelection())
    DeleteSelection();
  else if (after_cursor ? cursor < int(GetText().size()) : cursor > 0)
    DeleteCharacter(after_cursor);
  ReformatText();
  ScrollToCursor();
}

// A character of this prompt counts as handled even when it does not fit.
void BaseTextPromptFrame::Type(char ch) {
  if (GetDummyFrame()->HasSelection()) {
    ReplaceSelection(ch);
  } else if (CanInsertCharacter(ch, false)) {
    InsertCharacter(ch);
    ReformatText();
  }
  ScrollToCursor();
}

// A character that does not fit in place of the selection leaves everything as it was.
void BaseTextPromptFrame::ReplaceSelection(char ch) {
  DummyTextPromptFrame* dummy = GetDummyFrame();
  int cursor = GetCursorPos(), anchor = selection_anchor_, start, end;
  dummy->GetSelection(&start, &end);
  std::string text = GetText();
  DeleteSelection();
  if (CanInsertCharacter(ch, false)) {
    InsertCharacter(ch);
    ReformatText();
    return;
  }
  dummy->SetText(text);
  dummy->SetSelection(start, end);
  selection_anchor_ = anchor;
  SetCursorPos(cursor, false);
}

// Left, Right, Home and End, and their keypad keys while Num lock is off; Control moves
// by words, Shift keeps the anchor and so extends the selection. A key still held that
// moves the other way blocks the move.
bool BaseTextPromptFrame::MoveCursor(const KeyId& key) {
  Input* in = GetInput();
  bool is_pad = !in->IsNumLockSet();
  auto down = [in](const KeyId& k) { return in->IsKeyDownNow(k); };
  auto is = [&](const KeyId& main, const KeyId& pad) {
    return key == main || (is_pad && key == pad);
  };
  int c = GetCursorPos(), length = int(GetText().size());
  bool can_back = c > 0 && !down(kKeyRight) && !down(kKeyEnd) &&
                  !(is_pad && (down(kKeyPad6) || down(kKeyPad1)));
  bool can_forward = c < length && !down(kKeyLeft) && !down(kKeyHome) &&
                     !(is_pad && (down(kKeyPad4) || down(kKeyPad7)));
  bool by_words = in->IsKeyDownFrame(kKeyEitherControl);
  if (is(kKeyLeft, kKeyPad4)) {
    if (can_back) c = by_words ? GetWordStart(c - 1) : c - 1;
  } else if (is(kKeyHome, kKeyPad7)) {
    if (can_back) c = 0;
  } else if (is(kKeyRight, kKeyPad6)) {
    if (can_forward) c = by_words ? GetNextWordStart(c + 1) : c + 1;
  } else if (is(kKeyEnd, kKeyPad1)) {
    if (can_forward) c = length;
  } else {
    return false;
  }
  SetCursorPos(c, !down(kKeyEitherShift));
  is_dragging_ = false;
  GetDummyFrame()->SetSelection(selection_anchor_, c);
  ScrollToCursor();
  return true;
}
