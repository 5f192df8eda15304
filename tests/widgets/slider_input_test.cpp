// Sliders in a 1024 x 768 window: the tab laid out in pixels, arrow clicks and keys,
// page keys, paging by a held click on the track, and dragging the tab.
#include "support/widget_test.h"

#include "Kest/FrameViews.h"
#include "Kest/KestWindow.h"
#include "Kest/SizingFrames.h"
#include "Kest/Sliders.h"

#include <X11/keysym.h>

namespace {

const Color kTabFace(0.9f, 0.9f, 0.9f, 1);
const Color kTrack(0.7f, 0.7f, 0.7f, 1);

// Counts the pings that reach it from the slider.
class PingCounter : public SingleParentFrame {
 public:
  explicit PingCounter(KestFrame* child) : SingleParentFrame(child) {}
  void OnChildPing(KestFrame*, int, int, int, int, bool) override { pings_++; }
  int pings_ = 0;
};

// Whether the button was down right after the click's press. Sent with its release,
// the press leaves no time for repeats, whatever the frames' length.
struct DownAtPress : KeyListener {
  const ButtonFrame* button;
  bool was_down = false;
  explicit DownAtPress(const ButtonFrame* b) : KeyListener(true), button(b) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (event.IsPress() && event.HasKey(kMouseLButton)) was_down = button->IsDown();
  }
};

// Each move of the tab, noted after the event that made it ("press 90", "repeat
// 180"): a frame holds as many repeats of a held click as its length allows.
struct TabMoves : KeyListener {
  const SliderFrame* slider;
  int position;
  std::vector<std::string> moves;
  explicit TabMoves(const SliderFrame* s)
      : KeyListener(true), slider(s), position(s->GetTabPosition()) {}
  void OnKeyEvent(const KeyEvent& event) override {
    if (slider->GetTabPosition() == position) return;
    position = slider->GetTabPosition();
    const char* kind = event.IsPress() ? "press" : event.IsRepeatPress() ? "repeat" : "other";
    moves.push_back(Format("%s %d", kind, position));
  }
};

class SliderTest : public WidgetTest {
 protected:
  // A slider alone in a focus frame in the middle of the window, offered a fraction of
  // the window's height (vertical) or width (horizontal).
  SliderFrame* AddSlider(bool is_vertical, float fraction, int tab, int total, int position) {
    slider_ = new SliderFrame(is_vertical, tab, total, position, gDefaultSliderView);
    slider_->AddPageBackHotKey(kGuiKeyPageUp);
    slider_->AddPageForwardHotKey(kGuiKeyPageDown);
    pings_ = new PingCounter(slider_);
    id_ = Add(new FocusFrame(
        new RecSizeFrame(pings_, is_vertical ? 0.5f : fraction, is_vertical ? fraction : 0.5f)));
    ThinkAfterInput(1);
    return slider_;
  }
  // The tab's first and last pixel along the track, from the track's start.
  int TabStart() const { return TabCoord(true); }
  int TabEnd() const { return TabCoord(false); }
  int TabCoord(bool is_start) const {
    int x1, y1, x2, y2;
    const DummySliderFrame* dummy = slider_->GetDummyFrame();
    dummy->GetTabCoords(&x1, &y1, &x2, &y2);
    return is_start ? dummy->GetTrackCoord(x1, y1) : dummy->GetTrackCoord(x2, y2);
  }
  // Window coordinates of a point on a vertical slider's track.
  int TrackX() const { return MidX(slider_); }
  int TrackY(int track_coord) const {
    return slider_->GetY() + slider_->GetBackButton()->GetHeight() + track_coord;
  }

  SliderFrame* slider_ = nullptr;
  PingCounter* pings_ = nullptr;
  ListId id_;
};

// In a 1024 x 768 window the bar is 23 pixels thick and so are its arrow buttons; the
// tab is (track - 1) x tab / total long, at least 6, and its offset takes position x
// (track - tab length) / (total - tab size), in 64 bits.
TEST_F(SliderTest, TheTabIsLaidOutInPixels) {
  struct Case {
    bool is_vertical;
    int tab, total, position;
    int length, tab_first, tab_last;  // along the bar, from its start
  } cases[] = {
      {true, 100, 400, 100, 384, 107, 190},
      {true, 10, 10000, 0, 384, 23, 28},
      {true, 10, 10000, 9990, 384, 355, 360},
      {true, 500, 400, 0, 384, 23, 360},  // larger than the range: the whole track
      {true, 1000000000, 2000000000, 500000000, 384, 108, 275},
      {true, 1000, 2000000000, 1999999000, 384, 355, 360},
      {false, 50, 200, 150, 512, 373, 488},
  };
  for (const Case& c : cases) {
    AddSlider(c.is_vertical, 0.5f, c.tab, c.total, c.position);
    slider_->SetTabPosition(c.position);
    ThinkAfterInput(1);
    std::string label = Format("%d/%d at %d", c.tab, c.total, c.position);
    const DummySliderFrame* dummy = slider_->GetDummyFrame();
    EXPECT_EQ(c.is_vertical ? slider_->GetWidth() : slider_->GetHeight(), 23) << label;
    EXPECT_EQ(c.is_vertical ? slider_->GetHeight() : slider_->GetWidth(), c.length) << label;
    EXPECT_EQ(slider_->GetBackButton()->GetWidth(), 23) << label;
    EXPECT_EQ(slider_->GetForwardButton()->GetHeight(), 23) << label;
    EXPECT_EQ(dummy->GetTrackLength(), c.length - 46) << label;
    int x1, y1, x2, y2;
    dummy->GetTabCoords(&x1, &y1, &x2, &y2);
    EXPECT_EQ(c.is_vertical ? y1 : x1, c.tab_first) << label;
    EXPECT_EQ(c.is_vertical ? y2 : x2, c.tab_last) << label;
    EXPECT_EQ(c.is_vertical ? x2 : y2, 22) << label;
    window()->RemoveFrame(id_);
  }
}

TEST_F(SliderTest, TheTabIsDrawnOverTheTrack) {
  AddSlider(true, 0.5f, 100, 400, 100);
  int top = slider_->GetY();
  EXPECT_TRUE(IsColor(probe_->Pixel(TrackX(), top + (107 + 190) / 2), kTabFace));
  EXPECT_TRUE(IsColor(probe_->Pixel(TrackX(), top + 100), kTrack));
  EXPECT_TRUE(IsColor(probe_->Pixel(TrackX(), top + 200), kTrack));
}

// An arrow steps a line each click; at the end of the range it still draws pressed but
// claims nothing and pings nothing.
TEST_F(SliderTest, AnArrowClickStepsOneLine) {
  struct Case {
    int position;
    bool is_forward;
    int stepped;
    int pings;
  } cases[] = {{50, true, 60, 1}, {50, false, 40, 1}, {0, false, 0, 0}, {900, true, 900, 0}};
  AddSlider(true, 0.75f, 100, 1000, 0);
  for (const Case& c : cases) {
    slider_->SetTabPosition(c.position);
    pings_->pings_ = 0;
    SliderButtonFrame* arrow =
        c.is_forward ? slider_->GetForwardButton() : slider_->GetBackButton();
    MovePointerToAndWait(MidX(arrow), MidY(arrow));
    ThinkAfterInput(1);
    DownAtPress down(arrow);
    PressButton(1);
    ReleaseButton(1);
    ThinkAfterInput(3);
    EXPECT_TRUE(down.was_down) << c.position;
    EXPECT_EQ(slider_->GetTabPosition(), c.stepped) << c.position;
    EXPECT_EQ(pings_->pings_, c.pings) << c.position;
  }
}

// The arrow keys are the arrows' hot keys; both held move nothing.
TEST_F(SliderTest, ArrowKeysStepAndCancelEachOther) {
  AddSlider(true, 0.75f, 100, 1000, 500);
  slider_->SetTabPosition(500);
  TypeKey(XK_Down);
  ThinkAfterInput(1);  // the step is taken in the next frame's think
  EXPECT_EQ(slider_->GetTabPosition(), 510);
  TypeKey(XK_Up);
  ThinkAfterInput(1);
  EXPECT_EQ(slider_->GetTabPosition(), 500);
  PressKey(XK_Up);
  PressKey(XK_Down);
  ThinkAfterInput(3);
  ReleaseKey(XK_Up);
  ReleaseKey(XK_Down);
  ThinkAfterInput(2);
  EXPECT_EQ(slider_->GetTabPosition(), 500);
}

// A page key at the end it pages toward is not handled and pings nothing.
TEST_F(SliderTest, PageKeysPageAndPing) {
  struct Case {
    int position;
    unsigned long key;
    int paged;
    int pings;
  } cases[] = {
      {0, XK_Prior, 0, 0}, {0, XK_Next, 90, 1}, {900, XK_Next, 900, 0}, {500, XK_Prior, 410, 1}};
  AddSlider(true, 0.75f, 100, 1000, 0);
  for (const Case& c : cases) {
    slider_->SetTabPosition(c.position);
    pings_->pings_ = 0;
    TypeKey(c.key);
    EXPECT_EQ(slider_->GetTabPosition(), c.paged) << c.position;
    EXPECT_EQ(pings_->pings_, c.pings) << c.position;
  }
}

// Track 530 pixels, tab 52 pixels: the pointer 400 pixels down the track is reached
// by the eighth page, at position 720 (tab pixels 382..433). The press pages at once,
// each repeat once more, until the tab covers the pointer.
TEST_F(SliderTest, AHeldClickOnTheTrackPagesUntilTheTabReachesThePointer) {
  AddSlider(true, 0.75f, 100, 1000, 0);
  ASSERT_EQ(slider_->GetDummyFrame()->GetTrackLength(), 530);
  ASSERT_EQ(TabEnd() - TabStart() + 1, 52);
  MovePointerToAndWait(TrackX(), TrackY(400));
  ThinkAfterInput(1);
  TabMoves tab(slider_);
  PressButton(1);
  EXPECT_TRUE(ThinkUntil([this] { return TabStart() <= 400 && TabEnd() >= 400; }));
  ThinkForInputTime(300);  // five repeats more, which page no further
  ReleaseButton(1);
  ThinkAfterInput(1);
  EXPECT_EQ(tab.moves,
            (std::vector<std::string>{"press 90", "repeat 180", "repeat 270", "repeat 360",
                                      "repeat 450", "repeat 540", "repeat 630", "repeat 720"}));

  ClickAt(TrackX(), TrackY(100));  // one click above the tab: one page back
  ThinkAfterInput(2);
  EXPECT_EQ(tab.moves.back(), "press 630");
  EXPECT_EQ(slider_->GetTabPosition(), 630);
}

// Track 530, tab 52 pixels over 9000 positions: every offset is reachable, so the
// grabbed pixel stays exactly under the pointer, inside the track's ends.
TEST_F(SliderTest, DraggingTheTabKeepsTheGrabbedPixelUnderThePointer) {
  AddSlider(true, 0.75f, 1000, 10000, 0);
  MovePointerToAndWait(TrackX(), TrackY(20));
  ThinkAfterInput(1);
  PressButton(1);
  ThinkAfterInput(2);
  EXPECT_EQ(slider_->GetTabPosition(), 0);  // a press alone moves nothing

  struct Case {
    int pointer;  // track coordinate
    int tab_start;
  } cases[] = {{120, 100}, {57, 37}, {21, 1}, {10, 0}, {600, 478}, {300, 280}};
  for (const Case& c : cases) {
    MovePointerToAndWait(TrackX() + 40, TrackY(c.pointer));  // off the bar too
    ThinkAfterInput(2);
    EXPECT_EQ(TabStart(), c.tab_start) << c.pointer;
  }
  ReleaseButton(1);
  ThinkAfterInput(1);
  MovePointerToAndWait(TrackX(), TrackY(100));
  ThinkAfterInput(2);
  EXPECT_EQ(TabStart(), 280);
}

}  // namespace
