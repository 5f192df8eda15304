/*
 * Builds a window of sample widgets, a titled section for each kind, and keeps the lines of text
 * beside them in step with their values. The constructor makes the sections, stacks them in two
 * columns and hands the finished tree to window(), keeping plain pointers to the widgets it has to
 * reach later. After each frame Poll() reads those widgets, rewrites the notes and, for a clicked
 * dialog button, runs the dialog and shows its answer. Nothing here deletes the frames, so Poll()
 * may run only while the window still holds them.
 */
#include "gallery.h"

#include "Kest/KestWindow.h"

// A caption's index is also its button's place in dialog_buttons_ and the case that RunDialog()
// takes, so a new order here needs the same order there. Each even index is a plain form and the
// odd one after it the same with Cancel.
const char* const kGalleryDialogCaptions[kGalleryDialogs] = {
    "Message", "Okay/Cancel", "Yes/No", "Yes/No/Cancel",
    "Name",    "Name/Cancel", "Number", "Number/Cancel",
};

const char kGalleryScrolledText[] =
    "A scrolling frame shows a content larger than its room and adds a scroll bar along "
    "each side that does not fit. Drag the tab, click the track or the arrows, turn the "
    "wheel or press Page Down while it has the focus.\n\n"
    "Line 1\nLine 2\nLine 3\nLine 4\nLine 5\nLine 6\nLine 7\nLine 8\nLine 9\nLine 10\n"
    "Line 11\nLine 12\nThe end.";

namespace {

// Any code but the three named reads as "Cancel".
const char* AnswerName(int code) {
  switch (code) {
    case kDialogYes:
      return "Yes";
    case kDialogNo:
      return "No";
    case kDialogOkay:
      return "Okay";
    default:
      return "Cancel";
  }
}

GuiTextStyle HeadingStyle() {
  // A copy, so the new color stays out of the shared default. The default style has to be set up
  // before a Gallery is built.
  GuiTextStyle style = gDefaultTextStyle;
  style.color = Color(0.1f, 0.1f, 0.4f, 1);
  return style;
}

// A heading over the widgets of one kind.
KestFrame* NewSection(const std::string& title, KestFrame* content) {
  auto* column = new ColFrame(2, 0);
  column->SetPadding(0.008f);
  column->SetCell(0, new TextFrame(title, HeadingStyle()), 0);
  column->SetCell(1, content, 0);
  return column;
}

KestFrame* NewColumn(const std::vector<KestFrame*>& cells) {
  auto* column = new ColFrame(int(cells.size()), 0);
  column->SetPadding(0.03f);
  for (size_t i = 0; i < cells.size(); i++) column->SetCell(int(i), cells[i], 0);
  return column;
}

KestFrame* NewRow(const std::vector<KestFrame*>& cells) {
  auto* row = new RowFrame(int(cells.size()), 0.5f);
  row->SetPadding(0.015f);
  for (size_t i = 0; i < cells.size(); i++) row->SetCell(int(i), cells[i]);
  return row;
}
}  // namespace

// W is the widest letter; the middle mouse button has the longest key name.
GalleryValues GalleryValues::Widest() {
  // These follow the limits given to the widgets below and change with them: 16 and 24 are the
  // lengths passed for the player and the name, 100 is the top of the volume and -50 the bottom of
  // the number. The answer has the form of RunDialog()'s case 5 with its 20 letters.
  GalleryValues values;
  values.jump_key = kMouseMButton;
  values.player = std::string(16, 'W');
  values.volume = 100;
  values.name = std::string(24, 'W');
  values.number = -50;
  values.slider = 90;
  values.answer = "Answered Cancel with \"" + std::string(20, 'W') + "\"";
  return values;
}

Gallery::Gallery(const GalleryValues& values) : values_(values) {
  // The section builders read values_ and set the widget pointers as they go, so values_ is copied
  // before the body runs.
  KestFrame* left = NewColumn(
      {NewButtonsSection(), NewSliderSection(), NewPromptsSection(), NewDialogsSection()});
  KestFrame* right = NewColumn({NewMenuSection(), NewScrollingSection(), NewWindowSection()});
  // Each column takes its share of the width the window offers.
  auto* content = new RowFrame(left, CellSize(kCellFraction, 0.45f), CellSize::Default(), right,
                               CellSize(kCellFraction, 0.55f), CellSize::Default(), 0);
  content->SetPadding(0.03f);
  auto* gallery =
      new WindowFrame(new ScalingPaddedFrame(content, 0.02f), "Widget gallery", gDefaultWindowView);
  window()->AddFrame(gallery, 0.5f, 0.5f, 0.5f, 0.5f, 0);
}

// Notes wrap at the width their cell offers, so a long value makes them taller, never
// wider than the column.
FancyTextFrame* Gallery::NewNote(const std::string& text) {
  return new FancyTextFrame(text, true, 0, gDefaultTextStyle);
}

KestFrame* Gallery::NewButtonsSection() {
  press_button_ = new ButtonWidget("Press me", gDefaultTextStyle, gDefaultButtonView);
  // The note beside the button names this key, so the two change together.
  press_button_->AddHotKey(CharKey('p'));
  clicks_note_ = NewNote("Or press P");
  return NewSection("Button", NewRow({press_button_, clicks_note_}));
}

KestFrame* Gallery::NewSliderSection() {
  // A tab of 10 in a total of 100 leaves positions 0 to 90, so the note Poll() writes runs from
  // "At 0 of 90" to "At 90 of 90".
  slider_ = new SliderFrame(false, 10, 100, 0, gDefaultSliderView);
  slider_->SetTabPosition(values_.slider);
  // Empty only until the first Poll() writes the slider's position into it.
  slider_note_ = NewNote("");
  auto* sized = new RecWidthFrame(new FocusFrame(slider_), 0.25f);
  return NewSection("Slider", NewRow({sized, slider_note_}));
}

KestFrame* Gallery::NewPromptsSection() {
  name_prompt_ =
      new StringPromptWidget(values_.name, 24, 0.2f, gDefaultTextPromptView, gDefaultInputBoxView);
  number_prompt_ = new IntegerPromptWidget(values_.number, -50, 100, 0.07f, gDefaultTextPromptView,
                                           gDefaultInputBoxView);
  prompts_note_ = NewNote("");
  auto* fields = NewRow({name_prompt_, number_prompt_});
  auto* column = new ColFrame(fields, CellSize::Default(), CellSize::Default(), prompts_note_,
                              CellSize::Default(), CellSize::Default(), 0);
  return NewSection("Text prompts", column);
}

KestFrame* Gallery::NewDialogsSection() {
  // Each kind beside its form with Cancel.
  auto* grid = new TableFrame(2, 4, 0, 0.5f);
  grid->SetPadding(0.01f, 0.01f);
  for (int i = 0; i < kGalleryDialogs; i++) {
    auto* button =
        new ButtonWidget(kGalleryDialogCaptions[i], gDefaultTextStyle, gDefaultButtonView);
    // Pushed in caption order, since Poll() passes the position in this list to RunDialog().
    dialog_buttons_.push_back(button);
    // Column, then row: index 4 goes to column 0 of row 2, and 5, its form with Cancel, to column
    // 1 beside it.
    grid->SetCell(i % 2, i / 2, button);
  }
  answer_note_ = NewNote(values_.answer);
  auto* column = new ColFrame(grid, CellSize::Default(), CellSize::Default(), answer_note_,
                              CellSize::Default(), CellSize::Default(), 0);
  return NewSection("Modal dialogs", column);
}

KestFrame* Gallery::NewMenuSection() {
  const MenuView* view = gDefaultMenuView;
  auto* menu = new MenuFrame(1, true, view, new MenuFrame::BasicItemBorderFactory(2, 0, 1, 3),
                             MenuFrame::kMouseHoverAndClick);
  // The items are given the addresses of jump_key_, level_, player_ and volume_, which is how
  // their values reach Poll(). The Gallery must therefore outlive the menu and stay where it is in
  // memory.
  menu->AddItem(new KeyPromptMenuItem("Jump key", values_.jump_key, kKeyEscape, kKeyBackspace,
                                      &jump_key_, view));
  // Choices count from zero, so 1 starts at "Normal" and the note shows "level 1".
  menu->AddItem(new StringSelectMenuItem("Level", {"Easy", "Normal", "Hard"}, 1, &level_, view));
  menu->AddItem(new StringPromptMenuItem("Player", values_.player, 16, &player_, view));
  menu->AddItem(new IntegerPromptMenuItem("Volume", values_.volume, 0, 100, &volume_, view));
  menu_note_ = NewNote("");
  // The box takes the menu's own width: its items fill what they are offered and their
  // borders add to it, so a box cut to a width would lose its right side.
  auto* boxed = new RecWidthFrame(new HollowBoxFrame(menu, Color(0.3f, 0.3f, 0.5f, 1)), 0.3f);
  auto* column = new ColFrame(new FocusFrame(boxed), CellSize::Default(), CellSize::Default(),
                              menu_note_, CellSize::Default(), CellSize::Default(), 0);
  return NewSection("Menu", column);
}

KestFrame* Gallery::NewScrollingSection() {
  auto* text = new FancyTextFrame(kGalleryScrolledText, true, 0, gDefaultTextStyle);
  auto* scrolling = new ScrollingFrame(text, gDefaultSliderView);
  // The box is 0.2 of the window's height, less than the text's fifteen or more lines need, so
  // there is something to scroll.
  auto* sized =
      new RecSizeFrame(new HollowBoxFrame(scrolling, Color(0.3f, 0.3f, 0.5f, 1)), 0.3f, 0.2f);
  return NewSection("Scrolling frame", sized);
}

KestFrame* Gallery::NewWindowSection() {
  auto* inner = new WindowFrame(NewNote("Any frame, in a titled window"), "A window frame",
                                gDefaultWindowView);
  return NewSection("Window frame", inner);
}

void Gallery::Poll() {
  // Adds at most one click a call, however the note then words it: "Clicked 1 time", "Clicked 2
  // times".
  if (press_button_->WasClicked()) {
    clicks_++;
    clicks_note_->SetText(Format("Clicked %d time%s", clicks_, clicks_ == 1 ? "" : "s"));
  }
  slider_note_->SetText(Format("At %d of %d", slider_->GetTabPosition(),
                               slider_->GetTotalSize() - slider_->GetTabSize()));
  prompts_note_->SetText(
      Format("Holding \"%s\" and %d", name_prompt_->Get().c_str(), number_prompt_->Get()));
  // The key may be unset, which is shown as "no key". A string returned by GetName() lives until
  // the whole call to Format() ends, so its c_str() is still valid there.
  menu_note_->SetText(Format("%s, level %d, %s, %d",
                             jump_key_ == kNoKey ? "no key" : jump_key_.GetName().c_str(), level_,
                             player_.c_str(), volume_));
  // RunDialog() returns only once the dialog is answered, so the notes above stay as they were
  // meanwhile, and the remaining buttons are looked at after that.
  for (size_t i = 0; i < dialog_buttons_.size(); i++)
    if (dialog_buttons_[i]->WasClicked()) answer_note_->SetText(RunDialog(int(i)));
}

// Between frames, so the dialog may run frames itself.
std::string Gallery::RunDialog(int index) {
  // Both start with a value because cases 5 and 7 print them whatever the answer, even if a
  // cancelled dialog leaves them untouched.
  std::string text;
  int number = 0;
  switch (index) {
    case 0:
      DialogOkay("A message", "Dialogs hold the program until they are answered.");
      return "The message was read";
    case 1:
      return Format("Answered %s", AnswerName(DialogOkayCancel("Go on", "Shall we go on?")));
    case 2:
      return Format("Answered %s", AnswerName(DialogYesNo("A question", "Do you like it?")));
    case 3:
      return Format("Answered %s",
                    AnswerName(DialogYesNoCancel("Save", "Save the changes before leaving?")));
    case 4:
      // The forms without Cancel return the entry itself; those with Cancel return a code for
      // AnswerName() and write the entry through the last argument.
      text = DialogStringPrompt("A name", "What shall we call you?", "Name:", "Ann", 20);
      return "The name is \"" + text + "\"";
    case 5: {
      int code =
          DialogStringPromptCancel("A name", "What shall we call you?", "Name:", "Ann", 20, &text);
      return Format("Answered %s with \"%s\"", AnswerName(code), text.c_str());
    }
    case 6:
      // The count starts at 3, and the limits 1 and 10 are repeated in the question's words, so
      // they change together.
      number = DialogIntegerPrompt("A number", "How many, from 1 to 10?", "Count:", 3, 1, 10);
      return Format("The number is %d", number);
    // Index 7, the number with Cancel; as the default it also gives every index a return value.
    default: {
      int code = DialogIntegerPromptCancel("A number", "How many, from 1 to 10?", "Count:", 3, 1,
                                           10, &number);
      return Format("Answered %s with %d", AnswerName(code), number);
    }
  }
}
