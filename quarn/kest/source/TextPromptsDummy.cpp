// The drawn part of a text prompt: its text, cursor and selection, and where each
// character and boundary lies.
#include <algorithm>

#include "Kest/FrameViews.h"
#include "Kest/TextFrames.h"
#include "Kest/TextPrompts.h"

DummyTextPromptFrame::DummyTextPromptFrame(const std::string& text, const TextPromptView* view)
    : SingleParentFrame(new TextFrame(text, ViewOrDefault(view)->GetTextStyle())),
      view_(ViewOrDefault(view)) {}

TextFrame* DummyTextPromptFrame::GetTextFrame() { return static_cast<TextFrame*>(GetChild()); }

const TextFrame* DummyTextPromptFrame::GetTextFrame() const {
  return static_cast<const TextFrame*>(GetChild());
}

const std::string& DummyTextPromptFrame::GetText() const { return GetTextFrame()->GetText(); }

void DummyTextPromptFrame::GetSelection(int* start, int* end) const {
  *start = selection_start_;
  *end = selection_end_;
}

int DummyTextPromptFrame::ClampToText(int pos) const {
  return std::max(0, std::min(pos, int(GetText().size())));
}

void DummyTextPromptFrame::SetText(const std::string& text) {
  if (text == GetText()) return;
  GetTextFrame()->SetText(text);
  SetCursorPos(int(text.size()));
  SetSelection(0, 0);
}

void DummyTextPromptFrame::SetCursorPos(int pos) {
  cursor_pos_ = ClampToText(pos);
  cursor_timer_ = 0;
}

void DummyTextPromptFrame::SetSelection(int a, int b) {
  selection_start_ = ClampToText(std::min(a, b));
  selection_end_ = ClampToText(std::max(a, b));
}

// ---- Layout and drawing ----------------------------------------------------------

void DummyTextPromptFrame::RecomputeSize(int rec_width, int rec_height) {
  TextFrame* text = GetTextFrame();
  text->UpdateSize(rec_width, rec_height);
  int bottom_padding = 0;
  view_->OnResize(rec_width, rec_height, text, &left_padding_, &top_padding_, &right_padding_,
                  &bottom_padding);
  SetSize(text->GetWidth() + left_padding_ + right_padding_,
          text->GetHeight() + top_padding_ + bottom_padding);
}

void DummyTextPromptFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2,
                                       int clip_y2) {
  GetTextFrame()->SetPosition(x + left_padding_, y + top_padding_, clip_x1, clip_y1, clip_x2,
                              clip_y2);
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
}

// The cursor shows only while the prompt is in focus.
void DummyTextPromptFrame::Render() {
  view_->Render(GetX(), GetY(), GetX2(), GetY2(), cursor_pos_, &cursor_timer_, selection_start_,
                selection_end_, IsInFocus(), GetTextFrame());
}

void DummyTextPromptFrame::Think(int dt) {
  cursor_timer_ += dt;
  SingleParentFrame::Think(dt);
}

void DummyTextPromptFrame::OnFocusChange() {
  if (IsInFocus()) {
    cursor_timer_ = 0;
  } else {
    selection_start_ = selection_end_ = 0;
  }
  KestFrame::OnFocusChange();
}

// ---- Measuring -------------------------------------------------------------------
//
// A first character counts from its glyph's left edge and a last one to its glyph's
// right edge, as the text frame measures them. Halves are whole pixels: a character's
// left half is width / 2, its right half (width + 1) / 2.

bool DummyTextPromptFrame::IsMeasurable() const { return GetTextFrame()->GetRenderer() != nullptr; }

// 0 outside the text, so a position that went stale while it waited measures safely.
int DummyTextPromptFrame::MeasureChar(int index, bool is_first, bool is_last) const {
  const std::string& text = GetText();
  TextRenderer* renderer = GetTextFrame()->GetRenderer();
  if (!renderer || index < 0 || index >= int(text.size())) return 0;
  return renderer->GetCharWidth(text[index], is_first, is_last);
}

int DummyTextPromptFrame::CharWidth(int index) const {
  return MeasureChar(index, index == 0, index == int(GetText().size()) - 1);
}

int DummyTextPromptFrame::WidthBefore(int pos) const {
  int width = 0;
  for (int i = 0; i < ClampToText(pos); i++) width += CharWidth(i);
  return width;
}

int DummyTextPromptFrame::GetCursorPosAt(int x) const {
  int length = int(GetText().size());
  if (length == 0) return 0;
  x -= CharWidth(0) / 2 + left_padding_;
  int i = 0;
  while (x > 0) {
    if (i + 1 == length) return length;
    x -= (MeasureChar(i, i == 0, false) + 1) / 2 + CharWidth(i + 1) / 2;
    i++;
  }
  return i;
}

// Beyond the text's right end, the last character: the walk stops there even when the
// text has a single character.
int DummyTextPromptFrame::GetCharAt(int x) const {
  int length = int(GetText().size());
  if (length == 0) return 0;
  x -= CharWidth(0) + left_padding_;
  int i = 0;
  while (x > 0) {
    if (i + 2 >= length) return length - 1;
    i++;
    x -= MeasureChar(i, false, false);
  }
  return i;
}

void DummyTextPromptFrame::GetCharCell(int index, int* x1, int* x2) const {
  *x1 = left_padding_ + WidthBefore(index);
  *x2 = *x1 + CharWidth(index) - 1;
}

void DummyTextPromptFrame::GetCursorCell(int pos, int* x1, int* x2) const {
  int before = WidthBefore(pos);
  *x1 = before;
  *x2 = left_padding_ + before + right_padding_ - 1;
}
