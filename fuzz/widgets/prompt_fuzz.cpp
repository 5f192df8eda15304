// A string or integer prompt edited by any sequence of key presses, releases, clicks
// and pointer moves, read through the real input model (the test hook's input object,
// so no window): the cursor and selection stay inside the text, a string prompt holds
// only printable characters up to its length, and an integer prompt answers inside its
// range.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/Input.h"
#include "Kest/InputStream.h"
#include "Kest/TextPrompts.h"
#include "OsInput.h"

namespace {

// The keys a prompt minds, and a few it does not.
const KeyId kKeys[] = {
    kKeyBackspace, kKeyDelete,      kKeyLeft,     kKeyRight,     kKeyHome,
    kKeyEnd,       kKeyPad1,        kKeyPad4,     kKeyPad6,      kKeyPad7,
    kKeyLeftShift, kKeyLeftControl, kKeyRightAlt, kMouseLButton, kKeyEnter,
    kKeyEscape,    kKeyTab,         kKeyCapsLock, kKeyNumLock,   kMouseRButton,
};
const int kNumKeys = int(sizeof(kKeys) / sizeof(kKeys[0]));

// Events the fuzzer chooses; each frame's ends in the timing event.
struct FuzzHost : InputHost {
  std::vector<OsKeyEvent> pending;
  int now = 0, cursor_x = 0, cursor_y = 10;
  bool num_lock = false, caps_lock = false;
  BaseTextPromptFrame* prompt = nullptr;

  std::vector<OsKeyEvent> TakeEvents() override {
    std::vector<OsKeyEvent> events;
    events.swap(pending);
    events.emplace_back(now, cursor_x, cursor_y, num_lock, caps_lock);
    return events;
  }
  void RefreshJoysticks() override {}
  int GetNumJoysticks() override { return 0; }
  void GetWindowPosition(int* x, int* y) override { *x = *y = 0; }
  void GetWindowSize(int* w, int* h) override { *w = 320, *h = 200; }
  bool IsWindowInFocus() override { return true; }
  void ShowMouseCursor(bool) override {}
  void SetMousePosition(int x, int y) override { cursor_x = x, cursor_y = y; }
  void OnKeyEvent(const KeyEvent& event) override { prompt->OnKeyEvent(event, false); }
  bool RunFrame() override { return true; }
};

KeyId ChosenKey(uint8_t byte) {
  if (byte < 96) return KeyId(short(32 + byte % 95), kDeviceKeyboard);  // printable keys
  return kKeys[(byte - 96) % kNumKeys];
}

void LayOut(BaseTextPromptFrame* prompt) {
  prompt->UpdateSize(200, 40);
  prompt->SetPosition(0, 0, 0, 0, 199, 39);
}

void Check(bool holds) {
  if (!holds) abort();
}

void CheckPrompt(BaseTextPromptFrame* prompt, bool is_integer, int max_length, int lo, int hi) {
  const std::string& text = prompt->GetText();
  int size = int(text.size());
  Check(prompt->GetCursorPos() >= 0 && prompt->GetCursorPos() <= size);
  int start, end;
  prompt->GetDummyFrame()->GetSelection(&start, &end);
  Check(0 <= start && start <= end && end <= size);
  if (is_integer) {
    int value = static_cast<IntegerPromptFrame*>(prompt)->Get();
    Check(lo <= value && value <= hi);
  } else {
    Check(size <= max_length);
    for (char ch : text) Check(ch >= 32 && ch <= 126);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Font* font = [] {
    Input::InitDerivedKeys();
    Font* f = Font::Load(InputStream(DEJAVU_SANS));
    if (!f) abort();
    InitDefaultFrameStyle(f);
    return f;
  }();
  (void)font;
  if (size < 3) return 0;
  bool is_integer = data[0] & 1;
  int max_length = data[1] % 24;
  int lo = -int(data[1]) * 37, hi = int(data[2]) * 41;
  std::unique_ptr<BaseTextPromptFrame> prompt;
  if (is_integer)
    prompt.reset(new IntegerPromptFrame(0, lo, hi, nullptr));
  else
    prompt.reset(new StringPromptFrame("", max_length, nullptr));

  auto owned_host = std::make_unique<FuzzHost>();
  FuzzHost* host = owned_host.get();
  host->prompt = prompt.get();
  Input in(std::move(owned_host));
  SetCurrentInput(&in);
  LayOut(prompt.get());
  // Two bytes an event: the key, then what happens to it (press or release, where the
  // pointer is, whether a frame ends and how long it was).
  for (size_t i = 3; i + 1 < size; i += 2) {
    uint8_t what = data[i + 1];
    host->cursor_x = (what >> 2) * 4 - 8;
    host->pending.emplace_back(ChosenKey(data[i]), (what & 1) != 0, host->now, host->cursor_x,
                               host->cursor_y, host->num_lock, host->caps_lock);
    if (what & 2) {
      host->now += (what >> 4) * 40;
      in.Think(false, (what >> 4) * 40);
      LayOut(prompt.get());
      CheckPrompt(prompt.get(), is_integer, max_length, lo, hi);
    }
  }
  in.Think(false, 10);
  LayOut(prompt.get());
  CheckPrompt(prompt.get(), is_integer, max_length, lo, hi);
  SetCurrentInput(nullptr);
  return 0;
}
