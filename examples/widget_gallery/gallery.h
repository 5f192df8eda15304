// The gallery's window content: one of every widget, each with a line that shows what
// it holds, and a button for each kind of modal dialog.
#ifndef EXAMPLES_WIDGET_GALLERY_GALLERY_H
#define EXAMPLES_WIDGET_GALLERY_GALLERY_H

#include <string>
#include <vector>

#include "Kest/KestFrameWidgets.h"

class Gallery {
 public:
  // Adds everything to window(), in the default frame style.
  Gallery();
  Gallery(const Gallery&) = delete;
  Gallery& operator=(const Gallery&) = delete;

  // After each frame, between frames: the clicks of the frame, the dialogs they open,
  // and the lines that follow the widgets.
  void Poll();

 private:
  KestFrame* NewButtonsSection();
  KestFrame* NewSliderSection();
  KestFrame* NewPromptsSection();
  KestFrame* NewDialogsSection();
  KestFrame* NewMenuSection();
  KestFrame* NewScrollingSection();
  KestFrame* NewWindowSection();
  TextFrame* NewNote(const std::string& text);
  std::string RunDialog(int index);

  ButtonWidget* press_button_ = nullptr;
  int clicks_ = 0;
  TextFrame* clicks_note_ = nullptr;
  SliderFrame* slider_ = nullptr;
  TextFrame* slider_note_ = nullptr;
  StringPromptWidget* name_prompt_ = nullptr;
  IntegerPromptWidget* number_prompt_ = nullptr;
  TextFrame* prompts_note_ = nullptr;
  std::vector<ButtonWidget*> dialog_buttons_;
  TextFrame* answer_note_ = nullptr;
  KeyId jump_key_;
  int level_ = 0;
  std::string player_;
  int volume_ = 0;
  TextFrame* menu_note_ = nullptr;
};

#endif  // EXAMPLES_WIDGET_GALLERY_GALLERY_H
