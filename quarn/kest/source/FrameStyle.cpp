// The default frame style: the default text style and one default view of each kind.
#include "Kest/FrameStyle.h"

#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"

namespace {

template <class View>
void DeleteAll(ViewRegistry<View>* registry) {
  for (View* view : registry->TakeAll()) delete view;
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
