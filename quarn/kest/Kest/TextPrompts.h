// Text prompts: one-line editable texts with a blinking cursor and a selection.
//
// DummyTextPromptFrame is the drawn part: the text, the cursor, the selection and the
// measuring of characters; it draws through a TextPromptView, which it does not own.
// BaseTextPromptFrame is the editing logic over it: the mouse, the editing and cursor
// keys, and what gaining the focus does. StringPromptFrame and IntegerPromptFrame decide
// what may be typed and tidy the text after each edit. The widgets are the boxed,
// focusable forms; menus put the bare prompt frames into their items.
//
// Positions are character boundaries, 0..length; x values are in the frame's own
// coordinates (0 is its left edge).
#ifndef KEST_TEXT_PROMPTS_H
#define KEST_TEXT_PROMPTS_H

#include <string>

#include "Kest/KestFrameBase.h"
#include "Kest/KeyId.h"

class ExactWidthFrame;
class InputBoxView;
class KeyEvent;
class TextFrame;
class TextPromptView;

// What a prompt does when it gains the focus; other values do nothing.
enum PromptFocusMode {
  kPromptFocusNone = 0,
  kPromptFocusStart = 1,      // the cursor to the start
  kPromptFocusEnd = 2,        // the cursor to the end
  kPromptFocusSelectAll = 3,  // the whole text selected, the cursor at its end
};

class DummyTextPromptFrame : public SingleParentFrame {
 public:
  DummyTextPromptFrame(const std::string& text, const TextPromptView* view);

  std::string GetType() const override { return "DummyTextPromptFrame"; }
  void Render() override;
  void Think(int dt) override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;
  void OnFocusChange() override;

  const std::string& GetText() const;
  TextFrame* GetTextFrame();
  const TextFrame* GetTextFrame() const;
  int GetCursorPos() const { return cursor_pos_; }
  int GetCursorTimer() const { return cursor_timer_; }
  bool HasSelection() const { return selection_start_ != selection_end_; }
  void GetSelection(int* start, int* end) const;

  // A different text puts the cursor at its end and drops the selection; the same
  // text changes nothing.
  void SetText(const std::string& text);
  void SetCursorPos(int pos);  // clamped to the text; restarts the blink
  void SetSelection(int a, int b);

  // Measuring needs the text's renderer, which comes with the first layout; before it
  // every character is 0 wide.
  bool IsMeasurable() const;
  int GetCursorPosAt(int x) const;  // the boundary nearest to x
  int GetCharAt(int x) const;       // the character under x; 0 for an empty text
  // Where the view draws the cursor glyph for a boundary: it begins the left padding
  // before the boundary.
  void GetCursorCell(int pos, int* x1, int* x2) const;
  void GetCharCell(int index, int* x1, int* x2) const;

 private:
  int MeasureChar(int index, bool is_first, bool is_last) const;
  int CharWidth(int index) const;
  int WidthBefore(int pos) const;
  int ClampToText(int pos) const;

  int cursor_pos_ = 0;
  int cursor_timer_ = 0;  // ms since the cursor last moved; the view blinks it
  int selection_start_ = 0;
  int selection_end_ = 0;  // one past the last selected character
  int left_padding_ = 0, top_padding_ = 0, right_padding_ = 0;
  const TextPromptView* view_;
};

class BaseTextPromptFrame : public SingleParentFrame {
 public:
  // Asks the prompt's parents to scroll a boundary and the characters on both sides of
  // it into view.
  class CharacterPing;

  BaseTextPromptFrame(const std::string& text, const TextPromptView* view);

  std::string GetType() const override { return "BaseTextPromptFrame"; }
  // The child never sees key events.
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void OnFocusChange() override;

  // Whether ch may be typed: first whether it is a character of this prompt at all,
  // then, with the text as it would be edited, whether it fits there.
  virtual bool CanInsertCharacter(char ch, bool is_first_check) const = 0;
  // Tidies the text after each edit.
  virtual void ReformatText() = 0;

  void SetFocusGainMode(int mode) { focus_gain_mode_ = mode; }
  int GetFocusGainMode() const { return focus_gain_mode_; }
  const std::string& GetText() const { return GetDummyFrame()->GetText(); }
  int GetCursorPos() const { return GetDummyFrame()->GetCursorPos(); }
  DummyTextPromptFrame* GetDummyFrame();
  const DummyTextPromptFrame* GetDummyFrame() const;

 protected:
  // A new text without a selection; the anchor goes to the cursor.
  void SetText(const std::string& text);
  void SetCursorPos(int pos, bool move_anchor);
  void DeleteSelection();
  void DeleteCharacter(bool after_cursor);
  void InsertCharacter(char ch);
  // Words are separated by spaces only.
  int GetWordStart(int pos) const;
  int GetNextWordStart(int pos) const;
  void ScrollToCursor();

 private:
  bool FollowMouse(const KeyEvent& event);
  void SelectWordAt(int x);
  void DragTo(int x, bool widen);
  void Erase(bool after_cursor);
  void Type(char ch);
  void ReplaceSelection(char ch);
  bool MoveCursor(const KeyId& key);

  int focus_gain_mode_ = kPromptFocusSelectAll;
  bool is_dragging_ = false;   // a primary click began in the prompt and is held
  int selection_anchor_ = -1;  // the fixed end of the selection; the cursor is the other
};

class BaseTextPromptFrame::CharacterPing : public KestFrame::Ping {
 public:
  CharacterPing(BaseTextPromptFrame* prompt, int position)
      : Ping(prompt, false), position_(position) {}
  void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

 private:
  int position_;
};

// Any printable ASCII character, up to a maximum length.
class StringPromptFrame : public BaseTextPromptFrame {
 public:
  // The initial text is kept whole, even beyond the maximum length.
  StringPromptFrame(const std::string& text, int max_length, const TextPromptView* view);

  std::string GetType() const override { return "StringPromptFrame"; }
  bool CanInsertCharacter(char ch, bool is_first_check) const override;
  void ReformatText() override {}

  const std::string& Get() const { return GetText(); }
  void Set(const std::string& text);  // cut to the maximum length
  int GetMaxLength() const { return max_length_; }

 private:
  int max_length_;
};

// A signed integer kept within a range. While typing, a negative text is held only at
// the minimum and any other text only at the maximum, so "" and "-" and values short
// of a positive minimum can stand as typed; Get always answers inside the range.
class IntegerPromptFrame : public BaseTextPromptFrame {
 public:
  IntegerPromptFrame(int value, int min_value, int max_value, const TextPromptView* view);

  std::string GetType() const override { return "IntegerPromptFrame"; }
  bool CanInsertCharacter(char ch, bool is_first_check) const override;
  void ReformatText() override;

  // The text's value held inside the range ("" and "-" count as 0 before that); with a
  // minimum above the maximum, the minimum.
  int Get() const;
  void Set(int value);
  int GetMinValue() const { return min_value_; }
  int GetMaxValue() const { return max_value_; }

 private:
  int min_value_;
  int max_value_;
};

// The boxed, focusable prompts: FocusFrame > InputBoxFrame > PaddedFrame of 1 >
// ExactWidthFrame > the prompt frame. The width is a fraction of the window's width,
// or kRecommendedSize for the width the widget is offered.
class StringPromptWidget : public FocusFrame {
 public:
  StringPromptWidget(const std::string& text, int max_length, float width,
                     const TextPromptView* prompt_view, const InputBoxView* box_view);

  std::string GetType() const override { return "StringPromptWidget"; }
  const std::string& Get() const { return prompt_->Get(); }
  StringPromptFrame* GetPrompt() { return prompt_; }
  ExactWidthFrame* GetSizer() { return sizer_; }

 private:
  ExactWidthFrame* sizer_;
  StringPromptFrame* prompt_;
};

class IntegerPromptWidget : public FocusFrame {
 public:
  IntegerPromptWidget(int value, int min_value, int max_value, float width,
                      const TextPromptView* prompt_view, const InputBoxView* box_view);

  std::string GetType() const override { return "IntegerPromptWidget"; }
  int Get() const { return prompt_->Get(); }
  IntegerPromptFrame* GetPrompt() { return prompt_; }
  ExactWidthFrame* GetSizer() { return sizer_; }

 private:
  ExactWidthFrame* sizer_;
  IntegerPromptFrame* prompt_;
};

#endif  // KEST_TEXT_PROMPTS_H
