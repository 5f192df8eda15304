// Push buttons and the hot keys that press them. A button is two frames: the logic
// (ButtonFrame) reads keys and clicks and owns the drawn part (DummyButtonFrame), which
// lays out and draws through a ButtonView. Callers poll a button for its presses and
// clicks once per frame.
#ifndef KEST_BUTTONS_H
#define KEST_BUTTONS_H

#include <string>

#include "Kest/Containers.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/Input.h"
#include "Kest/KestFrameBase.h"

class ButtonView;
class PaddedFrame;

// A set of hot keys seen as one key: down while any key that matched one of them on its
// press is still held. kAnyKey stands for every real key: not a modifier, a motion
// (mouse motion and wheel, joystick axes and hats) or a derived key.
class HotKeyTracker {
 public:
  HotKeyTracker() {}
  HotKeyTracker(const HotKeyTracker&) = delete;
  HotKeyTracker& operator=(const HotKeyTracker&) = delete;

  static bool KeyMatches(const KeyId& hot_key, const KeyId& key);

  void StartFrame() { state_.StartFrame(); }
  ListId AddHotKey(const KeyId& key);
  // True when the state is down with no key left holding it: the caller releases it.
  bool RemoveHotKey(ListId id);
  // Whether the event concerned a hot key; *type_out is the event's type for a press,
  // repeat or double press of one, else KeyEvent::Nothing.
  bool OnKeyEvent(const KeyEvent& event, int* type_out);
  // Forgets the held keys and goes up without recording a press.
  void Reset();
  bool IsHotKeyEvent(const KeyEvent& event) const;
  bool IsDown() const { return state_.IsDownNow(); }

 private:
  bool MatchesAnyHotKey(const KeyId& key) const;

  KeyState state_;
  List<KeyId> hot_keys_;
  List<KeyId> down_keys_;  // once per hot key each held key matched
};

// The drawn part of a button: a padded frame around the inner frame (a caption, an
// arrow), padded and drawn as the view says for the up or down look.
class DummyButtonFrame : public SingleParentFrame {
 public:
  DummyButtonFrame(KestFrame* inner, bool is_down, const ButtonView* view);

  std::string GetType() const override { return "DummyButtonFrame"; }
  void Render() override;
  void RecomputeSize(int rec_width, int rec_height) override;

  void SetIsDown(bool is_down);
  bool IsDown() const { return is_down_; }
  PaddedFrame* GetPaddedFrame();

 private:
  bool is_down_;
  const ButtonView* view_;  // not owned
};

// A button's logic: held down by a hot key, by the confirm key while it is its focus
// frame's primary focus, or by a primary click that began on it while the pointer stays
// over it. It goes up with a click when the last of these ends, and without one when
// the pointer leaves with the click held or the focus goes.
class ButtonFrame : public SingleParentFrame {
 public:
  // The argument of SetButtonState.
  enum ButtonState { kDown = 0, kUpWithoutClick = 1, kUpWithClick = 2 };

  ButtonFrame(KestFrame* inner, const ButtonView* view);

  std::string GetType() const override { return "ButtonFrame"; }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;
  bool IsHotKeyEvent(const KeyEvent& event) const override;
  void OnFocusChange() override;

  ListId AddHotKey(const KeyId& key) { return hot_key_tracker_.AddHotKey(key); }
  // Whether going down pings the whole button, so that a scrolling frame shows it.
  void SetPingOnPress(bool ping_on_press) { ping_on_press_ = ping_on_press; }
  bool IsDown() const;
  // Pressed, double-pressed or repeated during this frame.
  bool WasPressed() const { return button_state_.WasPressed(true); }
  // Went up with a click during this frame.
  bool WasClicked() const { return was_clicked_; }
  DummyButtonFrame* GetDummyFrame() { return static_cast<DummyButtonFrame*>(GetChild()); }
  const DummyButtonFrame* GetDummyFrame() const {
    return static_cast<const DummyButtonFrame*>(GetChild());
  }

 protected:
  void SetButtonState(int mode);

 private:
  bool IsPointerOver() const;

  bool ping_on_press_ = true;
  bool is_confirm_down_ = false;
  HotKeyTracker hot_key_tracker_;
  KeyState button_state_;
  bool was_clicked_ = false;
  bool is_mouse_locked_on_ = false;
};

// A focusable button with a text caption.
class ButtonWidget : public FocusFrame {
 public:
  ButtonWidget(const std::string& text, const GuiTextStyle& style, const ButtonView* view);

  std::string GetType() const override { return "ButtonWidget"; }

  ButtonFrame* GetButton() { return static_cast<ButtonFrame*>(GetChild()); }
  const ButtonFrame* GetButton() const { return static_cast<const ButtonFrame*>(GetChild()); }
  ListId AddHotKey(const KeyId& key) { return GetButton()->AddHotKey(key); }
  bool WasClicked() const { return GetButton()->WasClicked(); }
};

#endif  // KEST_BUTTONS_H
