// The registries of the eight view kinds: a view joins its kind's registry when it is
// made and leaves it when it is deleted, so ClearFrameStyle deletes only live views.
#include "Kest/FrameViews.h"

ViewRegistry<InputBoxView> gInputBoxViews;
ViewRegistry<TextPromptView> gTextPromptViews;
ViewRegistry<WindowView> gWindowViews;
ViewRegistry<ButtonView> gButtonViews;
ViewRegistry<ArrowView> gArrowViews;
ViewRegistry<SliderView> gSliderViews;
ViewRegistry<MenuView> gMenuViews;
ViewRegistry<DialogView> gDialogViews;

ArrowView::ArrowView() { gArrowViews.Add(this); }
ArrowView::~ArrowView() { gArrowViews.Remove(this); }

ButtonView::ButtonView() { gButtonViews.Add(this); }
ButtonView::~ButtonView() { gButtonViews.Remove(this); }

InputBoxView::InputBoxView() { gInputBoxViews.Add(this); }
InputBoxView::~InputBoxView() { gInputBoxViews.Remove(this); }

TextPromptView::TextPromptView() { gTextPromptViews.Add(this); }
TextPromptView::~TextPromptView() { gTextPromptViews.Remove(this); }

MenuView::MenuView() { gMenuViews.Add(this); }
MenuView::~MenuView() { gMenuViews.Remove(this); }

SliderView::SliderView() { gSliderViews.Add(this); }
SliderView::~SliderView() { gSliderViews.Remove(this); }

WindowView::WindowView() { gWindowViews.Add(this); }
WindowView::~WindowView() { gWindowViews.Remove(this); }

DialogView::DialogView() { gDialogViews.Add(this); }
DialogView::~DialogView() { gDialogViews.Remove(this); }
