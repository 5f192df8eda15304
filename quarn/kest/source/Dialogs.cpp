// Modal dialogs: building the dialog's tree, running frames until a button is clicked
// or the window goes, and giving the focus back.
#include "Kest/Dialogs.h"

#include <vector>

#include "Kest/Buttons.h"
#include "Kest/FrameViews.h"
#include "Kest/KestWindow.h"
#include "Kest/ScrollingFrames.h"
#include "Kest/SizingFrames.h"
#include "Kest/System.h"
#include "Kest/TableFrame.h"
#include "Kest/TextFrames.h"
#include "Kest/TextPrompts.h"
#include "Kest/WindowFrame.h"

namespace {

// One possible button: its caption, the code the dialog returns when it is clicked, and the key
// that works it without the pointer.
struct ButtonKind {
  const char* caption;
  int code;
  KeyId hot_key;
};

// In the order the buttons appear.
const ButtonKind kButtonKinds[] = {
    {"Yes", kDialogYes, CharKey('y')},
    {"No", kDialogNo, CharKey('n')},
    {"Okay", kDialogOkay, kGuiKeyConfirm},
    {"Cancel", kDialogCancel, kGuiKeyCancel},
};

// Parallel lists: a click on buttons[i] answers codes[i]. The pointers are borrowed and must not
// be used once the dialog's frame is removed.
struct DialogButtons {
  std::vector<ButtonWidget*> buttons;  // in the dialog's tree
  std::vector<int> codes;
};

// asked uses the order of kButtonKinds. Buttons not asked for leave no gap: yes, no and cancel
// give three cells and the codes kDialogYes, kDialogNo, kDialogCancel.
KestFrame* NewButtonRow(const bool asked[4], const DialogView* view, DialogButtons* out) {
  for (int i = 0; i < 4; i++) {
    if (!asked[i]) continue;
    auto* button = new ButtonWidget(kButtonKinds[i].caption, view->GetButtonTextStyle(),
                                    view->GetButtonView());
    button->AddHotKey(kButtonKinds[i].hot_key);
    out->buttons.push_back(button);
    out->codes.push_back(kButtonKinds[i].code);
  }
  // The row needs its number of cells up front, so the buttons are collected first and placed in a
  // second pass.
  auto* row = new RowFrame(int(out->buttons.size()), 0.5f);
  row->SetPadding(view->GetButtonSpacing());
  for (size_t i = 0; i < out->buttons.size(); i++) row->SetCell(int(i), out->buttons[i]);
  return row;
}

// The prompt widget takes all the width its caption leaves.
KestFrame* NewPromptRow(const std::string& caption, KestFrame* prompt, const DialogView* view) {
  return new RowFrame(new TextFrame(caption, view->GetTextStyle()), CellSize::Default(),
                      CellSize::Default(), prompt, CellSize::Max(), CellSize::Default(), 0.5f);
}

// The outermost frame of the dialog; the caller owns it.
KestFrame* BuildDialog(const std::string& title, const std::string& message,
                       const std::string& caption, KestFrame* prompt, const bool asked[4],
                       const DialogView* view, DialogButtons* buttons) {
  // The message is cell 0 and the buttons take the last cell: index 2 with a prompt between them,
  // index 1 without.
  auto* column = new ColFrame(prompt ? 3 : 2, 0.5f);
  column->SetPadding(view->GetSectionSpacing());
  float text_justify = view->GetTextHorzJustify();
  column->SetCell(0, new FancyTextFrame(message, true, text_justify, view->GetTextStyle()),
                  text_justify);
  if (prompt) column->SetCell(1, NewPromptRow(caption, prompt, view), text_justify);
  column->SetCell(column->GetNumCells() - 1, NewButtonRow(asked, view, buttons),
                  view->GetButtonsHorzJustify());

  float left, top, right, bottom;
  view->GetPadding(&left, &top, &right, &bottom);
  // Built from the inside out. The padding lies inside the scrolling frame and so scrolls with the
  // content, the titled window goes around that, and the size recommendation is outermost.
  KestFrame* padded = new ScalingPaddedFrame(column, left, top, right, bottom);
  KestFrame* scrolling = new ScrollingFrame(padded, view->GetSliderView());
  KestFrame* framed = new WindowFrame(scrolling, title, view->GetWindowView());
  return new RecSizeFrame(framed, view->GetRecWidth(), view->GetRecHeight());
}

// The first clicked button in order wins. A window that is closed can click nothing
// any more: the last button answers then.
int WaitForDialogButton(const DialogButtons& buttons) {
  for (;;) {
    // Tested before each frame, since the window may have gone during the previous one. There must
    // be at least one button, or back() has nothing to return.
    if (!window()->IsCreated()) return buttons.codes.back();
    system()->Think();
    // A button forgets its click in its next Think, so the clicks are read after every frame.
    for (size_t i = 0; i < buttons.buttons.size(); i++)
      if (buttons.buttons[i]->WasClicked()) return buttons.codes[i];
  }
}

// The window a dialog opens on: there must be one, and it must be between frames.
KestWindow* WindowForDialog() {
  KestWindow* w = window();
  // The next test dereferences w, so this relies on FatalError not returning.
  if (!w) FatalError("A modal dialog cannot open before System::Init: there is no window yet.");
  if (w->IsInThink())
    FatalError(
        "A modal dialog was opened from inside the window's frame (a frame's Think or key "
        "handler, or a key listener); dialogs run frames themselves and must be opened from "
        "the program's own loop, between frames.");
  return w;
}

// Shows the dialog on a focus layer of its own until it is answered; then reads the
// prompt, if any, while the dialog still exists.
template <class ReadPrompt>
int RunDialog(const std::string& title, const std::string& message, const std::string& caption,
              KestFrame* prompt, const bool asked[4], const DialogView* view,
              ReadPrompt read_prompt) {
  // The check comes first, before the focus or the window's frames are changed.
  KestWindow* w = WindowForDialog();
  // A null view selects the default one; everything below uses the resolved pointer.
  view = ViewOrDefault(view);
  // Pushed before the dialog is added and popped after it is removed, so the two calls must stay
  // paired around it.
  w->PushFocus();
  DialogButtons buttons;
  KestFrame* dialog = BuildDialog(title, message, caption, prompt, asked, view, &buttons);
  float v = view->GetVertJustify();
  ListId id = w->AddFrame(dialog, 0.5f, v, 0.5f, v, 0);
  int code = WaitForDialogButton(buttons);
  // Runs whatever the answer was, Cancel and a closed window included. It must come before
  // RemoveFrame, because the prompt widget is part of the dialog's tree.
  read_prompt();
  w->RemoveFrame(id);
  w->PopFocus();
  return code;
}

// The empty caption is never shown, since there is no prompt to put it beside, and the reader has
// nothing to do.
int RunMessageDialog(const std::string& title, const std::string& message, bool yes, bool no,
                     bool okay, bool cancel, const DialogView* view) {
  const bool asked[4] = {yes, no, okay, cancel};
  return RunDialog(title, message, "", nullptr, asked, view, [] {});
}

// Okay is always offered and cancel adds the second button. result must not be null: it is
// overwritten with the widget's text before this returns, whichever button was clicked.
int RunStringDialog(const std::string& title, const std::string& message, const std::string& prompt,
                    const std::string& initial_text, int max_length, std::string* result,
                    bool cancel, const DialogView* view) {
  WindowForDialog();  // before the prompt is built
  // Resolved here already, because the prompt widget takes its own views from it before RunDialog
  // is reached.
  const DialogView* v = ViewOrDefault(view);
  auto* widget = new StringPromptWidget(initial_text, max_length, kRecommendedSize,
                                        v->GetTextPromptView(), v->GetInputBoxView());
  const bool asked[4] = {false, false, true, cancel};
  // The added blank separates the caption from the input box. The lambda captures by reference,
  // which works because RunDialog calls it before returning.
  return RunDialog(title, message, prompt + " ", widget, asked, v,
                   [&] { *result = widget->Get(); });
}

// Follows the same steps as RunStringDialog, with the range handed to the widget; *result is
// likewise written on every answer.
int RunIntegerDialog(const std::string& title, const std::string& message,
                     const std::string& prompt, int initial_value, int min_value, int max_value,
                     int* result, bool cancel, const DialogView* view) {
  WindowForDialog();  // before the prompt is built
  const DialogView* v = ViewOrDefault(view);
  auto* widget = new IntegerPromptWidget(initial_value, min_value, max_value, kRecommendedSize,
                                         v->GetTextPromptView(), v->GetInputBoxView());
  const bool asked[4] = {false, false, true, cancel};
  return RunDialog(title, message, prompt + " ", widget, asked, v,
                   [&] { *result = widget->Get(); });
}

}  // namespace

// With a single button, the answer is kDialogOkay even when the window is closed.
int DialogOkay(const std::string& title, const std::string& message, const DialogView* view) {
  return RunMessageDialog(title, message, false, false, true, false, view);
}

// Cancel comes last in the row, so a closed window counts as kDialogCancel.
int DialogOkayCancel(const std::string& title, const std::string& message, const DialogView* view) {
  return RunMessageDialog(title, message, false, false, true, true, view);
}

// A closed window answers kDialogNo here, as No is the last button.
int DialogYesNo(const std::string& title, const std::string& message, const DialogView* view) {
  return RunMessageDialog(title, message, true, true, false, false, view);
}

// The flags run yes, no, okay, cancel. Closing the window gives kDialogCancel, not kDialogNo.
int DialogYesNoCancel(const std::string& title, const std::string& message,
                      const DialogView* view) {
  return RunMessageDialog(title, message, true, true, false, true, view);
}

// The code is dropped because Okay is the only answer; if the window is closed, the text entered
// so far is returned.
std::string DialogStringPrompt(const std::string& title, const std::string& message,
                               const std::string& prompt, const std::string& initial_text,
                               int max_length, const DialogView* view) {
  std::string result;
  RunStringDialog(title, message, prompt, initial_text, max_length, &result, false, view);
  return result;
}

// *result also changes on kDialogCancel, so callers should test the returned code before using it.
int DialogStringPromptCancel(const std::string& title, const std::string& message,
                             const std::string& prompt, const std::string& initial_text,
                             int max_length, std::string* result, const DialogView* view) {
  return RunStringDialog(title, message, prompt, initial_text, max_length, result, true, view);
}

// The returned number alone does not tell a click on Okay from a closed window.
int DialogIntegerPrompt(const std::string& title, const std::string& message,
                        const std::string& prompt, int initial_value, int min_value, int max_value,
                        const DialogView* view) {
  int result = 0;
  RunIntegerDialog(title, message, prompt, initial_value, min_value, max_value, &result, false,
                   view);
  return result;
}

// As with the string version, the return value is the button's code and the number goes to
// *result, even on Cancel.
int DialogIntegerPromptCancel(const std::string& title, const std::string& message,
                              const std::string& prompt, int initial_value, int min_value,
                              int max_value, int* result, const DialogView* view) {
  return RunIntegerDialog(title, message, prompt, initial_value, min_value, max_value, result, true,
                          view);
}
