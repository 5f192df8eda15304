// The library used before it is set up: a widget given a null view takes the default
// view of its kind, and without one (no frame style yet) stops with a message that says
// so; a key listener made or a dialog opened before System::Init stops likewise. Never
// a segfault.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kest/Base.h"
#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/Input.h"
#include "Kest/KestFrameWidgets.h"
#include "Kest/KestWindow.h"
#include "support/fonts.h"

namespace {

void PrintToStderr(const std::string& message) { fprintf(stderr, "%s\n", message.c_str()); }

GuiTextStyle TestStyle() { return GuiTextStyle(Color(0, 0, 0, 1), 0.025f, TestFont(), 0); }

int selection_out;
std::string string_out;

// A widget of each kind that takes a view, built with the view given.
struct ViewCase {
  const char* name;
  const char* kind;  // as the fatal message names it
  std::function<KestFrame*(bool use_default)> make;
};

template <class View>
const View* Pick(bool use_default, View* default_view) {
  return use_default ? default_view : nullptr;
}

const std::vector<ViewCase>& ViewCases() {
  static const std::vector<ViewCase> cases = {
      {"ButtonWidget", "button",
       [](bool d) {
         return new ButtonWidget("Press", TestStyle(), Pick<ButtonView>(d, gDefaultButtonView));
       }},
      {"InputBoxFrame", "input box",
       [](bool d) {
         return new InputBoxFrame(nullptr, Pick<InputBoxView>(d, gDefaultInputBoxView));
       }},
      {"ArrowFrame", "arrow",
       [](bool d) { return new ArrowFrame(kArrowUp, Pick<ArrowView>(d, gDefaultArrowView)); }},
      {"StringPromptFrame", "text prompt",
       [](bool d) {
         return new StringPromptFrame("text", 10, Pick<TextPromptView>(d, gDefaultTextPromptView));
       }},
      {"SliderFrame", "slider",
       [](bool d) {
         return new SliderFrame(false, 10, 100, 0, Pick<SliderView>(d, gDefaultSliderView));
       }},
      {"ScrollingFrame", "slider",
       [](bool d) {
         return new ScrollingFrame(new TextFrame("content", TestStyle()),
                                   Pick<SliderView>(d, gDefaultSliderView));
       }},
      {"WindowFrame", "window",
       [](bool d) {
         return new WindowFrame(new TextFrame("content", TestStyle()), "Title",
                                Pick<WindowView>(d, gDefaultWindowView));
       }},
      {"MenuFrame", "menu",
       [](bool d) {
         auto* menu = new MenuFrame(1, false, Pick<MenuView>(d, gDefaultMenuView), nullptr,
                                    MenuFrame::kMouseClickOnly);
         menu->AddItem(new GuiMenuItem(new TextFrame("item", TestStyle()), "item"));
         return menu;
       }},
      {"StringSelectMenuItem", "menu",
       [](bool d) {
         auto* menu =
             new MenuFrame(1, false, gDefaultMenuView, nullptr, MenuFrame::kMouseClickOnly);
         menu->AddItem(new StringSelectMenuItem("Choice", {"a", "b"}, 0, &selection_out,
                                                Pick<MenuView>(d, gDefaultMenuView)));
         return menu;
       }},
      {"StringPromptMenuItem", "menu",
       [](bool d) {
         auto* menu =
             new MenuFrame(1, false, gDefaultMenuView, nullptr, MenuFrame::kMouseClickOnly);
         menu->AddItem(new StringPromptMenuItem("Name", "x", 8, &string_out,
                                                Pick<MenuView>(d, gDefaultMenuView)));
         return menu;
       }},
  };
  return cases;
}

// Built, laid out and drawn: before the change a null view crashed at its first frame.
void BuildAndLayOut(const ViewCase& c, bool use_default, int* width, int* height) {
  std::unique_ptr<KestFrame> frame(c.make(use_default));
  frame->UpdateSize(400, 300);
  frame->SetPosition(0, 0, 0, 0, 399, 299);
  *width = frame->GetWidth();
  *height = frame->GetHeight();
}

TEST(NullViewDeathTest, WithoutAFrameStyleIsAFatalErrorThatSaysSo) {
  ASSERT_NE(TestFont(), nullptr);
  ASSERT_EQ(gDefaultButtonView, nullptr);  // no System, so no frame style
  for (const ViewCase& c : ViewCases()) {
    if (c.name == std::string("StringSelectMenuItem") ||
        c.name == std::string("StringPromptMenuItem"))
      continue;  // their menu needs a default view of its own
    std::string expected = std::string("given no ") + c.kind +
                           " view, and there is no default one: the default frame style is "
                           "not set up \\(InitDefaultFrameStyle\\)";
    int width, height;
    EXPECT_EXIT((SetFatalErrorHandler(PrintToStderr), BuildAndLayOut(c, false, &width, &height)),
                testing::ExitedWithCode(255), expected)
        << c.name;
  }
}

TEST(NullView, MeansTheDefaultViewOfItsKind) {
  ASSERT_NE(TestFont(), nullptr);
  InitDefaultFrameStyle(TestFont());
  for (const ViewCase& c : ViewCases()) {
    int null_width, null_height, default_width, default_height;
    BuildAndLayOut(c, false, &null_width, &null_height);
    BuildAndLayOut(c, true, &default_width, &default_height);
    EXPECT_EQ(null_width, default_width) << c.name;
    EXPECT_EQ(null_height, default_height) << c.name;
  }
  InitDefaultFrameStyle(nullptr);
  ClearFrameStyle();
}

class Listener : public KeyListener {
 public:
  Listener() : KeyListener(true) {}
  void OnKeyEvent(const KeyEvent&) override {}
};

TEST(KeyListenerDeathTest, ListeningBeforeSystemInitIsAFatalError) {
  ASSERT_EQ(input(), nullptr);
  EXPECT_EXIT(
      {
        SetFatalErrorHandler(PrintToStderr);
        Listener listener;
      },
      testing::ExitedWithCode(255), "A key listener cannot listen before System::Init");
}

// The prompts build their widget first: the window is asked for before that.
TEST(DialogDeathTest, OpeningBeforeSystemInitIsAFatalError) {
  ASSERT_EQ(window(), nullptr);
  const std::pair<const char*, std::function<void()>> dialogs[] = {
      {"message", [] { DialogOkay("title", "message"); }},
      {"string", [] { DialogStringPrompt("title", "message", "prompt", "text", 10); }},
      {"integer", [] { DialogIntegerPrompt("title", "message", "prompt", 1, 0, 9); }},
  };
  for (const auto& dialog : dialogs)
    EXPECT_EXIT(
        {
          SetFatalErrorHandler(PrintToStderr);
          dialog.second();
        },
        testing::ExitedWithCode(255), "A modal dialog cannot open before System::Init")
        << dialog.first;
}

}  // namespace
