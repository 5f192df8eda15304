// The gallery's window content: one of every widget, each with a line that shows what
// it holds, and a button for each kind of modal dialog.
#ifndef EXAMPLES_WIDGET_GALLERY_GALLERY_H
#define EXAMPLES_WIDGET_GALLERY_GALLERY_H

#include <string>
#include <vector>

#include "Kest/KestFrameWidgets.h"

// The dialog buttons' captions, in the order of the dialogs, and the scrolling frame's text.
constexpr int kGalleryDialogs = 8;
extern const char* const kGalleryDialogCaptions[kGalleryDialogs];
extern const char kGalleryScrolledText[];

// What the widgets start with: the gallery's usual values, or the widest that each can
// hold, to see that the layout has room for them.
struct GalleryValues {
  KeyId jump_key = CharKey(' ');
  std::string player = "Ann";
  int volume = 80;
  std::string name = "Edit me";
  int number = 42;
  int slider = 0;
  std::string answer = "Click one to open it";

  static GalleryValues Widest();
};

class Gallery {
 public:
  // Adds everything to window(), in the default frame style.
  explicit Gallery(const GalleryValues& values);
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
  FancyTextFrame* NewNote(const std::string& text);
  std::string RunDialog(int index);

  GalleryValues values_;
  ButtonWidget* press_button_ = nullptr;
  int clicks_ = 0;
  FancyTextFrame* clicks_note_ = nullptr;
  SliderFrame* slider_ = nullptr;
  FancyTextFrame* slider_note_ = nullptr;
  StringPromptWidget* name_prompt_ = nullptr;
  IntegerPromptWidget* number_prompt_ = nullptr;
  FancyTextFrame* prompts_note_ = nullptr;
  std::vector<ButtonWidget*> dialog_buttons_;
  FancyTextFrame* answer_note_ = nullptr;
  KeyId jump_key_;
  int level_ = 0;
  std::string player_;
  int volume_ = 0;
  FancyTextFrame* menu_note_ = nullptr;
};

#endif  // EXAMPLES_WIDGET_GALLERY_GALLERY_H
