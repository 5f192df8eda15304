// The default frame style: the default text style and one default view of each kind.
#include "Kest/FrameStyle.h"

#include "Kest/Base.h"

#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"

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
void DeleteAll(ViewRegistry<View>* registry) {
  for (View* view : registry->TakeAll()) delete view;
}

template <class View>
const View* ViewOr(const View* view, const View* default_view, const char* kind) {
  if (view) return view;
  if (!default_view)
    FatalErrorf(
        "A widget was given no %s view, and there is no default one: the default "
        "frame style is not set up (InitDefaultFrameStyle).",
        kind);
  return default_view;
}

}  // namespace

// Every view there is goes, the callers' own with the defaults; the default views'
// destructors clear their globals.
void ClearFrameStyle() {
  DeleteAll(&gInputBoxViews);
  DeleteAll(&gTextPromptViews);
  DeleteAll(&gArrowViews);
  DeleteAll(&gButtonViews);
  DeleteAll(&gSliderViews);
  DeleteAll(&gWindowViews);
  DeleteAll(&gMenuViews);
  DeleteAll(&gDialogViews);
}

void InitDefaultFrameStyle(Font* font) {
  ClearFrameStyle();
  gDefaultTextStyle = GuiTextStyle(Color(0, 0, 0, 1), 0.025f, font, 0);
  gDefaultInputBoxView = new DefaultInputBoxView;
  gDefaultTextPromptView = new DefaultTextPromptView(font);
  gDefaultArrowView = new DefaultArrowView;
  gDefaultButtonView = new DefaultButtonView;
  gDefaultSliderView = new DefaultSliderView(gDefaultArrowView, gDefaultButtonView);
  gDefaultWindowView = new DefaultWindowView(font);

  // The menus' prompts: a lighter selection, kept only by the menu view.
  DefaultTextPromptView* menu_prompt_view = new DefaultTextPromptView(font);
  menu_prompt_view->SetTextStyle(GuiTextStyle(Color(0, 0, 0.5f, 1), 0.025f, font, 0));
  menu_prompt_view->SetCursorColor(Color(0, 0, 0.75f, 1));
  menu_prompt_view->SetSelectionColor(Color(0.75f, 0.75f, 1, 1));
  gDefaultMenuView = new DefaultMenuView(font, menu_prompt_view);

  gDefaultDialogView =
      new DefaultDialogView(gDefaultInputBoxView, gDefaultTextPromptView, gDefaultWindowView,
                            gDefaultButtonView, gDefaultSliderView, font);
}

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
