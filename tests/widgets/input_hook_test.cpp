// Under the test hook (SetCurrentInput) every frame reads the hook's input: a menu in
// the window follows the hook's pointer as a button does, not the window's own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Kest/FrameViews.h"
#include "Kest/Input.h"
#include "Kest/KestFrameWidgets.h"
#include "Kest/KestWindow.h"
#include "OsInput.h"
#include "support/widget_test.h"

namespace {

// A pointer placed by the test; the events it dispatches go nowhere.
struct PointerHost : InputHost {
  int now = 0, x = 0, y = 0;
  std::vector<OsKeyEvent> TakeEvents() override {
    return {OsKeyEvent(now += 10, x, y, false, false)};
  }
  void RefreshJoysticks() override {}
  int GetNumJoysticks() override { return 0; }
  void GetWindowPosition(int* wx, int* wy) override { *wx = *wy = 0; }
  void GetWindowSize(int* w, int* h) override { *w = 1024, *h = 768; }
  bool IsWindowInFocus() override { return true; }
  void ShowMouseCursor(bool) override {}
  void SetMousePosition(int, int) override {}
  void OnKeyEvent(const KeyEvent&) override {}
  bool RunFrame() override { return true; }
};

class InputHookTest : public WidgetTest {};

TEST_F(InputHookTest, AMenuInTheWindowFollowsTheHooksPointer) {
  auto* menu = new MenuFrame(1, false, gDefaultMenuView, nullptr, MenuFrame::kMouseHoverAndClick);
  for (const char* name : {"One", "Two", "Three"})
    menu->AddItem(new GuiMenuItem(new TextFrame(name, gDefaultTextStyle), name));
  Add(new FocusFrame(menu));
  ThinkAfterInput(2);
  KestFrame* third = menu->GetDummyFrame()->GetItem(2);
  KestFrame* first = menu->GetDummyFrame()->GetItem(0);
  ASSERT_EQ(menu->GetSelection(), 0);
  ASSERT_NE(input()->GetMouseX(), MidX(third));  // the window's pointer is elsewhere

  auto owned_host = std::make_unique<PointerHost>();
  PointerHost* host = owned_host.get();
  Input hook(std::move(owned_host));
  SetCurrentInput(&hook);
  // The first look only notes where the pointer is; a move then selects.
  host->x = MidX(first), host->y = MidY(first);
  hook.Think(false, 10);
  menu->OnKeyEvent(KeyEvent(10), false);
  host->x = MidX(third), host->y = MidY(third);
  hook.Think(false, 10);
  menu->OnKeyEvent(KeyEvent(10), false);
  EXPECT_EQ(menu->GetSelection(), 2);
  EXPECT_EQ(menu->GetInput(), &hook);
  SetCurrentInput(nullptr);
  EXPECT_EQ(menu->GetInput(), window()->GetInput());
}

}  // namespace
