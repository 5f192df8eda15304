// Buttons under real input: clicks, a click dragged off, hot keys, the confirm key on
// the focused button, and the keys that kAnyKey stands for. The look is read back.
#include "support/widget_test.h"

#include <functional>

#include "Kest/Buttons.h"
#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/KestWindow.h"
#include "test_frames.h"

#include <X11/keysym.h>

namespace {

const Color kUpFace(0.9f, 0.9f, 0.9f, 1);
const Color kDownFace(0.75f, 0.75f, 0.77f, 1);
const Color kBorder(0.2f, 0.2f, 0.2f, 1);
const Color kFocusOutline(0, 0, 1, 1);

// Notes the pings that reach it from below.
class PingRecorder : public SingleParentFrame {
 public:
  explicit PingRecorder(KestFrame* child) : SingleParentFrame(child) {}
  void OnChildPing(KestFrame*, int x1, int y1, int x2, int y2, bool) override {
    pings_.push_back(Format("%d %d %d %d", x1, y1, x2, y2));
  }
  std::vector<std::string> pings_;
};

class ButtonTest : public WidgetTest {
 protected:
  // A button around an inner frame that draws nothing, so its face shows, alone in a
  // focus frame in the middle of the window.
  ButtonFrame* AddButton() {
    auto* button = new ButtonFrame(new BoxFrame(60, 30), gDefaultButtonView);
    Add(new FocusFrame(button));
    ThinkAfterInput(1);
    return button;
  }
  ButtonWidget* AddWidget(const std::string& text, float rel_x) {
    auto* widget = new ButtonWidget(text, gDefaultTextStyle, gDefaultButtonView);
    Add(widget, rel_x, 0.5f);
    return widget;
  }
  // Runs frames and counts those in which the button reported a click.
  static int CountClicks(const ButtonFrame* button, int frames) {
    int clicks = 0;
    for (int i = 0; i < frames; i++) {
      ThinkAfterInput(1);
      clicks += button->WasClicked();
    }
    return clicks;
  }
};

TEST_F(ButtonTest, AClickIsReportedInExactlyOneFrame) {
  ButtonFrame* button = AddButton();
  MovePointerToAndWait(MidX(button), MidY(button));
  ThinkAfterInput(1);

  PressButton(1);
  ReleaseButton(1);  // both in the frame that follows
  int clicks = 0, presses = 0;
  for (int i = 0; i < 6; i++) {
    ThinkAfterInput(1);
    clicks += button->WasClicked();
    presses += button->WasPressed();
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(presses, 1);

  PressButton(1);
  ThinkAfterInput(1);
  EXPECT_TRUE(button->IsDown());
  EXPECT_TRUE(button->WasPressed());
  EXPECT_EQ(CountClicks(button, 3), 0);
  EXPECT_TRUE(button->IsDown());
  ReleaseButton(1);
  EXPECT_EQ(CountClicks(button, 6), 1);
  EXPECT_FALSE(button->IsDown());
}

// The button follows the pointer while the click is held: off it, up without a click;
// back on it, down again; released off it, no click.
TEST_F(ButtonTest, AClickDraggedOffTheButtonDoesNotClick) {
  ButtonFrame* button = AddButton();
  int x = MidX(button), y = MidY(button);
  EXPECT_TRUE(IsColor(probe_->Pixel(x, y), kUpFace));
  MovePointerToAndWait(x, y);
  ThinkAfterInput(1);
  PressButton(1);
  ThinkAfterInput(1);
  EXPECT_TRUE(button->IsDown());
  EXPECT_TRUE(IsColor(probe_->Pixel(x, y), kDownFace));

  MovePointerToAndWait(x + 200, y);
  ThinkAfterInput(2);
  EXPECT_FALSE(button->IsDown());
  EXPECT_TRUE(IsColor(probe_->Pixel(x, y), kUpFace));
  MovePointerToAndWait(x, y);
  ThinkAfterInput(2);
  EXPECT_TRUE(button->IsDown());
  MovePointerToAndWait(x, y + 100);
  ThinkAfterInput(2);
  EXPECT_FALSE(button->IsDown());

  ReleaseButton(1);
  EXPECT_EQ(CountClicks(button, 4), 0);
  EXPECT_TRUE(IsColor(probe_->Pixel(x, y), kUpFace));

  // A click pressed off the button leaves it alone when the pointer then comes over it.
  PressButton(1);
  ThinkAfterInput(1);
  MovePointerToAndWait(x, y);
  ThinkAfterInput(2);
  EXPECT_FALSE(button->IsDown());
  ReleaseButton(1);
  EXPECT_EQ(CountClicks(button, 3), 0);
}

// Going down pings the whole button, so that a scrolling frame above brings it into
// view.
TEST_F(ButtonTest, GoingDownPingsTheButtonUnlessToldNotTo) {
  for (bool ping_on_press : {true, false}) {
    auto* button = new ButtonFrame(new BoxFrame(60, 30), gDefaultButtonView);
    button->SetPingOnPress(ping_on_press);
    auto* recorder = new PingRecorder(button);
    ListId id = Add(new FocusFrame(recorder));
    ThinkAfterInput(1);
    ClickAt(MidX(button), MidY(button));
    EXPECT_EQ(recorder->pings_,
              ping_on_press ? std::vector<std::string>{"0 0 66 36"} : std::vector<std::string>{});
    window()->RemoveFrame(id);
  }
}

// A hot key of a button that is not the focus moves the focus to it and holds it down;
// its release clicks.
TEST_F(ButtonTest, AHotKeyPressAndReleaseClicks) {
  ButtonWidget* one = AddWidget("One", 0.25f);
  ButtonWidget* two = AddWidget("Two", 0.75f);
  two->AddHotKey(KeyId('t', -1));
  ThinkAfterInput(1);
  ASSERT_EQ(window()->GetFocusFrame(), one);

  PressKey(XK_t);
  ThinkAfterInput(1);
  EXPECT_EQ(window()->GetFocusFrame(), two);
  EXPECT_TRUE(two->GetButton()->IsDown());
  EXPECT_FALSE(two->WasClicked());
  ReleaseKey(XK_t);
  ThinkAfterInput(1);
  EXPECT_TRUE(two->WasClicked());
  EXPECT_FALSE(two->GetButton()->IsDown());
  EXPECT_EQ(CountClicks(one->GetButton(), 2) + CountClicks(two->GetButton(), 2), 0);
}

// The confirm key presses only the focused button, which shows the focus outline.
TEST_F(ButtonTest, TabThenEnterClicksTheNextButton) {
  ButtonWidget* one = AddWidget("One", 0.25f);
  ButtonWidget* two = AddWidget("Two", 0.75f);
  ThinkAfterInput(1);
  EXPECT_TRUE(IsColor(probe_->Pixel(one->GetX(), MidY(one)), kFocusOutline));
  EXPECT_TRUE(IsColor(probe_->Pixel(two->GetX(), MidY(two)), kBorder));

  TypeKey(XK_Tab);
  EXPECT_EQ(window()->GetFocusFrame(), two);
  EXPECT_TRUE(IsColor(probe_->Pixel(one->GetX(), MidY(one)), kBorder));
  EXPECT_TRUE(IsColor(probe_->Pixel(two->GetX(), MidY(two)), kFocusOutline));
  EXPECT_TRUE(IsColor(probe_->Pixel(two->GetX2(), two->GetY2()), kFocusOutline));

  TypeKey(XK_Return);
  EXPECT_TRUE(two->WasClicked());
  EXPECT_FALSE(one->WasClicked());
  EXPECT_EQ(CountClicks(two->GetButton(), 3), 0);
}

// kAnyKey holds the button for a letter or a mouse button, not for a modifier, mouse
// motion, the wheel or the derived keys those bring.
TEST_F(ButtonTest, AnyKeyIsHeldByRealKeysOnly) {
  ButtonWidget* widget = AddWidget("Any", 0.5f);
  widget->AddHotKey(kAnyKey);
  ButtonFrame* button = widget->GetButton();
  ThinkAfterInput(1);
  auto key = [](unsigned long sym) {
    return std::pair<std::function<void()>, std::function<void()>>([sym] { PressKey(sym); },
                                                                   [sym] { ReleaseKey(sym); });
  };
  auto mouse = [](int b) {
    return std::pair<std::function<void()>, std::function<void()>>([b] { PressButton(b); },
                                                                   [b] { ReleaseButton(b); });
  };
  struct Case {
    const char* name;
    std::pair<std::function<void()>, std::function<void()>> press_and_release;
    bool is_held;
  } cases[] = {
      {"letter", key(XK_a), true},
      {"digit", key(XK_7), true},
      {"middle button", mouse(2), true},
      {"right button", mouse(3), true},
      {"shift", key(XK_Shift_L), false},
      {"control", key(XK_Control_R), false},
      {"alt", key(XK_Alt_L), false},
      {"wheel", mouse(5), false},
      {"motion", {[] { MovePointerBy(30, 0); }, [] {}}, false},
  };
  for (const Case& c : cases) {
    c.press_and_release.first();
    ThinkAfterInput(1);
    EXPECT_EQ(button->IsDown(), c.is_held) << c.name;
    EXPECT_EQ(button->WasPressed(), c.is_held) << c.name;
    c.press_and_release.second();
    ThinkAfterInput(1);
    EXPECT_EQ(button->WasClicked(), c.is_held) << c.name;
    // Motion and wheel keys go up 100 and 150 ms after the last motion or notch.
    EXPECT_TRUE(ThinkUntil([] { return input()->GetKeysDownThisFrame().empty(); })) << c.name;
    EXPECT_FALSE(button->IsDown()) << c.name;
    MovePointerToAndWait(1, 1);  // off the button, after the motion
    ThinkAfterInput(1);
  }
}

}  // namespace
