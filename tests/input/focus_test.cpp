// Focus frames, focus layers and pings in a real window: clicks and the selection keys
// move the focus, a pushed layer takes the key events first, pings climb the tree.
#include <gtest/gtest.h>

#include "Kest/Input.h"
#include "Kest/KestFrameBase.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "support/window.h"

// X11 last: its macros (None, Bool) clash with other headers.
#include <X11/keysym.h>

namespace {

std::vector<std::string> gLog;

// A fixed-size box that logs the key presses it is offered and may claim them.
struct Box : KestFrame {
  std::string name;
  int width, height;
  bool claims = false;
  KeyId hot_key = kNoKey;
  int focus_changes = 0;
  Box(const std::string& n, int w, int h) : name(n), width(w), height(h) {}
  void Render() override {}
  void RecomputeSize(int, int) override { SetSize(width, height); }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    if (!event.IsPressOrRepeat()) return false;
    gLog.push_back(name + " " + event.GetMainKey().GetName() + (gained_focus ? " gained" : ""));
    return claims;
  }
  bool IsHotKeyEvent(const KeyEvent& event) const override {
    return event.IsPress() && event.GetMainKey() == hot_key;
  }
  void OnFocusChange() override { focus_changes++; }
};

// Records the pings that reach it.
struct Scroller : SingleParentFrame {
  std::vector<std::string> pings;
  explicit Scroller(KestFrame* child) : SingleParentFrame(child) {}
  void OnChildPing(KestFrame*, int x1, int y1, int x2, int y2, bool center) override {
    pings.push_back(Format("%d %d %d %d%s", x1, y1, x2, y2, center ? " centred" : ""));
  }
};

// Key presses and clicks go through the X server: each test runs on one of its own.
class FocusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { OpenWindowForInput(320, 240); }
  void SetUp() override { gLog.clear(); }
  void TearDown() override {
    window()->ClearFrames();
    while (window()->GetNumFocusLayers() > 1) window()->PopFocus();
  }

  // A focus frame around a box, at a corner of the window (rel and justify alike).
  FocusFrame* Add(Box* box, float rel_x, float rel_y) {
    auto* frame = new FocusFrame(box);
    window()->AddFrame(frame, rel_x, rel_y, rel_x, rel_y, 0);
    return frame;
  }
};

using Log = std::vector<std::string>;

TEST_F(FocusTest, FirstFrameTakesTheFocusAndEverythingInsideIsInFocus) {
  Box* box = new Box("a", 100, 100);
  FocusFrame* a = Add(box, 0, 0);
  ThinkAfterInput(2);
  EXPECT_EQ(window()->GetFocusFrame(), a);
  EXPECT_TRUE(a->IsFocused());
  EXPECT_TRUE(box->IsInFocus());
  EXPECT_TRUE(box->IsPrimaryFocus());
  EXPECT_EQ(box->focus_changes, 1);
}

TEST_F(FocusTest, SelectionKeysMoveTheFocusAroundTheRing) {
  FocusFrame* a = Add(new Box("a", 100, 100), 0, 0);
  FocusFrame* b = Add(new Box("b", 100, 100), 1, 1);
  ThinkAfterInput(2);
  ASSERT_EQ(window()->GetFocusFrame(), a);
  TypeKey(XK_Tab);
  EXPECT_EQ(window()->GetFocusFrame(), b);
  EXPECT_FALSE(a->IsFocused());
  EXPECT_TRUE(b->IsFocused());
  TypeKey(XK_Tab);
  EXPECT_EQ(window()->GetFocusFrame(), a);
  PressKey(XK_Shift_L);  // all in one frame: Shift held over frames may repeat
  TapKey(XK_Tab);
  ReleaseKey(XK_Shift_L);
  ThinkAfterInput(1);
  EXPECT_EQ(window()->GetFocusFrame(), b);
  // The focus declines each event first; the move hands it to the new focus.
  EXPECT_EQ(gLog, (Log{"a Tab", "b Tab gained", "b Tab", "a Tab gained", "a Left shift", "a Tab",
                       "b Tab gained"}));
}

TEST_F(FocusTest, AClaimedSelectKeyDoesNotMoveTheFocus) {
  Box* box_a = new Box("a", 100, 100);
  box_a->claims = true;
  FocusFrame* a = Add(box_a, 0, 0);
  Add(new Box("b", 100, 100), 1, 1);
  ThinkAfterInput(2);
  TypeKey(XK_Tab);
  EXPECT_EQ(window()->GetFocusFrame(), a);
  EXPECT_EQ(gLog, (Log{"a Tab"}));
}

TEST_F(FocusTest, ClicksMoveTheFocus) {
  FocusFrame* a = Add(new Box("a", 100, 100), 0, 0);
  FocusFrame* b = Add(new Box("b", 100, 100), 1, 1);
  ThinkAfterInput(2);
  ClickAt(250, 200);  // over b only
  EXPECT_EQ(window()->GetFocusFrame(), b);
  ClickAt(260, 210);  // over the focus
  ClickAt(160, 120);  // over no frame
  EXPECT_EQ(window()->GetFocusFrame(), b);
  ClickAt(10, 10);
  EXPECT_EQ(window()->GetFocusFrame(), a);
  // A click over the focus, or over no focus frame, reaches the focus twice: first as
  // any event, then as the click.
  EXPECT_EQ(gLog, (Log{"a Left mouse button", "b Left mouse button gained", "b Left mouse button",
                       "b Left mouse button", "b Left mouse button", "b Left mouse button",
                       "b Left mouse button", "a Left mouse button gained"}));
}

TEST_F(FocusTest, HotKeysMoveTheFocus) {
  Add(new Box("a", 100, 100), 0, 0);
  Box* box_b = new Box("b", 100, 100);
  box_b->hot_key = KeyId('h', -1);
  FocusFrame* b = Add(box_b, 1, 1);
  ThinkAfterInput(2);
  TypeKey(XK_h);
  EXPECT_EQ(window()->GetFocusFrame(), b);
  EXPECT_EQ(gLog, (Log{"a H", "b H gained"}));
}

TEST_F(FocusTest, APushedLayerTakesTheKeyEventsFirst) {
  FocusFrame* a = Add(new Box("a", 100, 100), 0, 0);
  ThinkAfterInput(2);
  window()->PushFocus();
  EXPECT_FALSE(a->IsFocused());
  auto* dialog = new FocusFrame(new Box("dialog", 50, 50));
  ListId dialog_id = window()->AddFrame(dialog, 0.5f, 0.5f, 0.5f, 0.5f, 1);
  ThinkAfterInput(1);
  EXPECT_EQ(window()->GetFocusFrame(), dialog);
  EXPECT_TRUE(dialog->IsFocused());
  TypeKey(XK_z);
  window()->RemoveFrame(dialog_id);
  window()->PopFocus();
  EXPECT_EQ(window()->GetFocusFrame(), a);
  EXPECT_TRUE(a->IsFocused());
  TypeKey(XK_z);
  EXPECT_EQ(gLog, (Log{"dialog Z", "a Z"}));
}

TEST_F(FocusTest, AFrameAddedToTheSceneUnderADialogJoinsTheScene) {
  auto* scene = new FocusFrame(nullptr);
  auto* inner = new MultiParentFrame();
  scene->SetChild(inner);
  window()->AddFrame(scene, 0, 0, 0, 0, 0);
  ThinkAfterInput(1);
  window()->PushFocus();
  auto* dialog = new FocusFrame(new Box("dialog", 50, 50));
  ListId dialog_id = window()->AddFrame(dialog, 1, 1, 1, 1, 1);
  auto* late = new FocusFrame(new Box("late", 10, 10));
  inner->AddChild(late);  // while the dialog is on top
  ThinkAfterInput(1);
  EXPECT_EQ(window()->GetFocusFrame(), dialog);
  EXPECT_FALSE(late->IsFocused());
  window()->RemoveFrame(dialog_id);
  window()->PopFocus();  // must not fail
  EXPECT_EQ(window()->GetFocusFrame(), late);
  EXPECT_TRUE(late->IsFocused());
  EXPECT_TRUE(scene->IsFocused());
}

TEST_F(FocusTest, LosingTheWindowFocusClearsTheChain) {
  Box* box = new Box("a", 100, 100);
  FocusFrame* a = Add(box, 0, 0);
  ThinkAfterInput(2);
  SetInputFocus(0);
  ThinkAfterInput(2);
  EXPECT_FALSE(a->IsFocused());
  EXPECT_EQ(box->focus_changes, 2);
  SetInputFocus(XWindowOf(window()));
  ThinkAfterInput(2);
  EXPECT_TRUE(a->IsFocused());
  EXPECT_EQ(box->focus_changes, 3);
}

TEST_F(FocusTest, RemovingTheOnlyLeafLeavesTheLayerWithoutFocus) {
  FocusFrame* a = Add(new Box("a", 10, 10), 0, 0);
  (void)a;
  ThinkAfterInput(1);
  window()->ClearFrames();
  EXPECT_EQ(window()->GetFocusFrame(), nullptr);
}

TEST_F(FocusTest, NestedFocusFramesTakeTheFocusInward) {
  auto* inner_box = new Box("inner", 10, 10);
  auto* inner = new FocusFrame(inner_box);
  auto* outer = new FocusFrame(inner);
  window()->AddFrame(outer, 0, 0, 0, 0, 0);
  ThinkAfterInput(1);
  EXPECT_EQ(window()->GetFocusFrame(), inner);
  EXPECT_TRUE(inner->IsDescendantOf(outer));
  EXPECT_FALSE(inner->IsDescendantOf(inner));
  EXPECT_FALSE(outer->CanBePrimaryFocus());
  EXPECT_TRUE(outer->IsFocused());
  EXPECT_TRUE(inner->IsFocused());
}

TEST_F(FocusTest, PingsClimbToAScrollingFrameInOnePass) {
  auto* leaf = new Box("leaf", 101, 20);
  KestFrame* chain = leaf;
  for (int i = 0; i < 5; i++) chain = new SingleParentFrame(chain);
  auto* scroller = new Scroller(chain);
  window()->AddFrame(scroller, 0, 0, 0, 0, 0);
  ThinkAfterInput(1);
  leaf->NewRelativePing(0.25f, 0, 0.75f, 1, false);
  leaf->NewAbsolutePing(1, 2, 3, 4, true);
  ThinkAfterInput(1);
  EXPECT_EQ(scroller->pings, (std::vector<std::string>{"25 0 75 19", "1 2 3 4 centred"}));
}

TEST_F(FocusTest, PingsOfDeletedAndDetachedFrames) {
  auto* scroller = new Scroller(new Box("b", 10, 10));
  window()->AddFrame(scroller, 0, 0, 0, 0, 0);
  ThinkAfterInput(1);
  Box* loose = new Box("loose", 10, 10);
  loose->NewAbsolutePing(0, 0, 1, 1, false);  // no window: dropped by the next pass
  scroller->GetChild()->NewAbsolutePing(0, 0, 5, 5, false);
  scroller->SetChild(new Box("c", 10, 10));  // deletes the pinged frame
  ThinkAfterInput(1);
  EXPECT_TRUE(scroller->pings.empty());
  delete loose;
  window()->GetRootFrame()->NewAbsolutePing(0, 0, 1, 1, false);  // the root: no effect
  ThinkAfterInput(1);
}

}  // namespace
