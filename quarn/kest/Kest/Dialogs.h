// Modal dialogs: a titled window over the game with a message, optionally a one-line
// string or integer prompt, and a row of buttons out of Yes, No, Okay and Cancel. A
// call shows its dialog on a focus layer of its own, runs whole frames of the library
// (System::Think) until a button is clicked, removes the dialog, gives the focus back
// and answers which button it was.
//
// The frames run inside the call, so a dialog is opened from the program's own loop,
// between frames: opening one from inside the window's frame (a frame's Think or key
// handler, a key listener) is a fatal error. When the window is closed while a dialog
// is up, the call answers as if its last button (the most cautious one) was clicked.
//
// The view may be null for the default look (gDefaultDialogView).
#ifndef KEST_DIALOGS_H
#define KEST_DIALOGS_H

#include <string>

class DialogView;

// What a dialog answers: the button clicked.
enum DialogAnswer { kDialogYes = 0, kDialogNo = 1, kDialogOkay = 2, kDialogCancel = 3 };

int DialogOkay(const std::string& title, const std::string& message,
               const DialogView* view = nullptr);
int DialogOkayCancel(const std::string& title, const std::string& message,
                     const DialogView* view = nullptr);
int DialogYesNo(const std::string& title, const std::string& message,
                const DialogView* view = nullptr);
int DialogYesNoCancel(const std::string& title, const std::string& message,
                      const DialogView* view = nullptr);

// The prompt is the caption in front of the field. The text, or the value, is what the
// field held when the dialog closed, whichever button closed it; a value is always
// inside min_value..max_value.
std::string DialogStringPrompt(const std::string& title, const std::string& message,
                               const std::string& prompt, const std::string& initial_text,
                               int max_length, const DialogView* view = nullptr);
int DialogStringPromptCancel(const std::string& title, const std::string& message,
                             const std::string& prompt, const std::string& initial_text,
                             int max_length, std::string* result, const DialogView* view = nullptr);
int DialogIntegerPrompt(const std::string& title, const std::string& message,
                        const std::string& prompt, int initial_value, int min_value, int max_value,
                        const DialogView* view = nullptr);
int DialogIntegerPromptCancel(const std::string& title, const std::string& message,
                              const std::string& prompt, int initial_value, int min_value,
                              int max_value, int* result, const DialogView* view = nullptr);

#endif  // KEST_DIALOGS_H
