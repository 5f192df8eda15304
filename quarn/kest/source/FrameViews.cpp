// The registries of the eight view kinds: a view joins its kind's registry when it is
// made and leaves it when it is deleted, so ClearFrameStyle deletes only live views.
// Then the default views of the last InitDefaultFrameStyle, which a null view means.
#include "Kest/FrameViews.h"

#include "Kest/Base.h"

// Keeps a list of the live views of each kind and turns the view pointer a widget was given, which
// may be null, into one it can use. Base class constructors and destructors do the listing, so a
// derived view joins and leaves without code of its own. ClearFrameStyle then deletes through
// these lists, by base class pointer, which needs virtual destructors. The ViewOrDefault overloads
// read the gDefault pointers at each call, so a widget that passes null gets whichever default is
// current.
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

// These stay null until InitDefaultFrameStyle sets them. They are plain pointers beside the
// registries: deleting a default view goes through its registry, and its destructor nulls the
// pointer here.
DefaultInputBoxView* gDefaultInputBoxView = nullptr;
DefaultTextPromptView* gDefaultTextPromptView = nullptr;
DefaultArrowView* gDefaultArrowView = nullptr;
DefaultButtonView* gDefaultButtonView = nullptr;
DefaultSliderView* gDefaultSliderView = nullptr;
DefaultWindowView* gDefaultWindowView = nullptr;
DefaultMenuView* gDefaultMenuView = nullptr;
DefaultDialogView* gDefaultDialogView = nullptr;

namespace {

template <class View>
const View* ViewOr(const View* view, const View* default_view, const char* kind) {
  // The given view is tested first, so a widget with its own view works even when no default style
  // is set up.
  if (view) return view;
  if (!default_view)
    FatalErrorf(
        "A widget was given no %s view, and there is no default one: the default "
        "frame style is not set up (InitDefaultFrameStyle).",
        kind);
  return default_view;
}

}  // namespace

// The template argument is spelled out because the two pointers have different types, from which
// View could not be deduced; the default then converts to its base class.
const InputBoxView* ViewOrDefault(const InputBoxView* view) {
  return ViewOr<InputBoxView>(view, gDefaultInputBoxView, "input box");
}
const TextPromptView* ViewOrDefault(const TextPromptView* view) {
  return ViewOr<TextPromptView>(view, gDefaultTextPromptView, "text prompt");
}
const ArrowView* ViewOrDefault(const ArrowView* view) {
  return ViewOr<ArrowView>(view, gDefaultArrowView, "arrow");
}
const ButtonView* ViewOrDefault(const ButtonView* view) {
  return ViewOr<ButtonView>(view, gDefaultButtonView, "button");
}
const SliderView* ViewOrDefault(const SliderView* view) {
  return ViewOr<SliderView>(view, gDefaultSliderView, "slider");
}
const WindowView* ViewOrDefault(const WindowView* view) {
  return ViewOr<WindowView>(view, gDefaultWindowView, "window");
}
const MenuView* ViewOrDefault(const MenuView* view) {
  return ViewOr<MenuView>(view, gDefaultMenuView, "menu");
}
const DialogView* ViewOrDefault(const DialogView* view) {
  return ViewOr<DialogView>(view, gDefaultDialogView, "dialog");
}
