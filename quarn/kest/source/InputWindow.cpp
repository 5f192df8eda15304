// The input object of a real window: events from the window's polling thread, key
// events to the window's focus frames, frames run by the system object.
#include "Kest/Input.h"

#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "Os.h"
#include "OsInput.h"

namespace {

class WindowInputHost : public InputHost {
 public:
  explicit WindowInputHost(KestWindow* window) : window_(window) {}

  std::vector<OsKeyEvent> TakeEvents() override {
    if (OsWindowData* data = window_->GetOsData()) return Os::GetInputEvents(data);
    return {OsKeyEvent(system()->GetTime(), 0, 0, false, false)};
  }
  void RefreshJoysticks() override {
    if (OsWindowData* data = window_->GetOsData()) Os::RefreshJoysticks(data);
  }
  int GetNumJoysticks() override {
    OsWindowData* data = window_->GetOsData();
    return data ? Os::GetNumJoysticks(data) : 0;
  }
  void GetWindowPosition(int* x, int* y) override {
    *x = *y = 0;
    if (OsWindowData* data = window_->GetOsData()) Os::GetWindowPosition(data, x, y);
  }
  void GetWindowSize(int* width, int* height) override {
    *width = *height = 0;
    if (OsWindowData* data = window_->GetOsData()) Os::GetWindowSize(data, width, height);
  }
  // The window's own record of the focus: asking the OS layer would also clear its
  // focus-changed flag.
  bool IsWindowInFocus() override { return window_->IsCreated() && window_->IsInFocus(); }
  void ShowMouseCursor(bool is_shown) override { Os::ShowMouseCursor(is_shown); }
  void SetMousePosition(int x, int y) override { Os::SetMousePosition(x, y); }
  void OnKeyEvent(const KeyEvent& event) override { window_->OnKeyEvent(event); }
  bool RunFrame() override {
    if (!window_->IsCreated()) return false;
    system()->Think();
    return window_->IsCreated();
  }

 private:
  KestWindow* window_;
};

Input* gCurrentInput = nullptr;

}  // namespace

Input::Input(KestWindow* window) : host_(new WindowInputHost(window)) { Init(); }

Input* input() {
  if (gCurrentInput) return gCurrentInput;
  KestWindow* w = window();
  return w ? w->GetInput() : nullptr;
}

void SetCurrentInput(Input* in) { gCurrentInput = in; }
