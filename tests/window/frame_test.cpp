// The frame core without drawing: the size protocol, hit tests, joining and leaving a
// tree, the text description and the generic containers.
#include <gtest/gtest.h>
#include "Kest/System.h"
#include "support/window.h"

namespace {

TEST(KestFrame, UpdateSizeRecomputesOnlyForANewRecommendation) {
  BoxFrame frame("f", nullptr);
  // A recommendation below 1 is raised to 1 for the frame's use, but the old recommendation keeps
  // the raw 0 and -5. The next call compares with those raw values.
  frame.UpdateSize(0, -5);
  EXPECT_EQ(frame.recomputes_, 1);
  EXPECT_EQ(frame.rec_width_, 1);
  EXPECT_EQ(frame.rec_height_, 1);
  EXPECT_EQ(frame.GetOldRecWidth(), 0);
  EXPECT_EQ(frame.GetOldRecHeight(), -5);
  frame.UpdateSize(0, -5);
  EXPECT_EQ(frame.recomputes_, 1);
  // Both -5 and -4 are raised to 1, yet this recomputes, because the comparison is made before the
  // raising.
  frame.UpdateSize(0, -4);
  EXPECT_EQ(frame.recomputes_, 2);
  frame.DirtySize();
  frame.UpdateSize(0, -4);
  EXPECT_EQ(frame.recomputes_, 3);
}

TEST(KestFrame, DirtySizeClimbsToTheRoot) {
  // The root lives on the stack and its descendants on the heap, since a container deletes its
  // children when it is destroyed.
  MultiParentFrame root;
  auto* middle = new SingleParentFrame(nullptr);
  auto* leaf = new BoxFrame("leaf", nullptr, 7, 9);
  middle->SetChild(leaf);
  root.AddChild(middle);
  root.UpdateSize(100, 50);
  EXPECT_EQ(root.GetWidth(), 7);
  EXPECT_EQ(middle->GetHeight(), 9);
  // An old recommended width of -1 marks a dirty size. Checking that it is absent here proves that
  // the marks below come from DirtySize.
  EXPECT_NE(root.GetOldRecWidth(), -1);
  EXPECT_NE(middle->GetOldRecWidth(), -1);

  leaf->DirtySize();
  EXPECT_EQ(leaf->GetOldRecWidth(), -1);
  EXPECT_EQ(middle->GetOldRecWidth(), -1);
  EXPECT_EQ(root.GetOldRecWidth(), -1);
  // The recommendation is the same as before, so only the marks let the call get down to the leaf.
  // A mark that stopped halfway would leave the leaf with its old size.
  root.UpdateSize(100, 50);
  EXPECT_EQ(leaf->recomputes_, 2);
}

TEST(KestFrame, PointVisibilityUsesTheFrameAndItsClip) {
  BoxFrame frame("f", nullptr, 10, 5);
  frame.UpdateSize(1, 1);
  // The 10 by 5 frame covers x 20 to 29 and y 30 to 34, both ends included. The clip is wide open,
  // so the frame alone decides these cases.
  frame.SetPosition(20, 30, -1000, -1000, 1000, 1000);
  struct Case {
    int x, y;
    bool visible;
  } cases[] = {{20, 30, true}, {29, 34, true}, {19, 30, false}, {30, 34, false}, {29, 35, false}};
  for (const Case& c : cases)
    EXPECT_EQ(frame.IsPointVisible(c.x, c.y), c.visible) << c.x << "," << c.y;

  // The clip's edges are inclusive as well: x = 26 is visible, while x = 24 is on the frame but
  // left of the clip.
  frame.SetPosition(20, 30, 25, 0, 26, 1000);
  EXPECT_FALSE(frame.IsPointVisible(24, 31));
  EXPECT_TRUE(frame.IsPointVisible(26, 31));
  frame.SetPosition(20, 30, 25, 0, 24, 1000);  // empty clip
  EXPECT_FALSE(frame.IsPointVisible(24, 31));
  EXPECT_FALSE(frame.IsPointVisible(25, 31));

  BoxFrame empty("e", nullptr, 0, 5);
  empty.UpdateSize(1, 1);
  empty.SetPosition(0, 0, -1000, -1000, 1000, 1000);
  EXPECT_FALSE(empty.IsPointVisible(0, 0));
}

TEST(KestFrame, DescribeDrawsTheTreeWithBarsAndPluses) {
  MultiParentFrame root;
  auto* a = new MultiParentFrame;
  auto* a1 = new BoxFrame("a1", nullptr, 4, 3);
  a->AddChild(a1);
  auto* b = new SingleParentFrame(new BoxFrame("b1", nullptr, 2, 2));
  root.AddChild(a);
  root.AddChild(b);
  root.UpdateSize(100, 100);
  root.SetPosition(10, 20, -1000, -1000, 1000, 1000);
  // Corners are inclusive, so a 4 by 3 frame at 10, 20 ends at 13, 22, and the containers take the
  // size of their largest child. A bar runs beside the children of a frame that has a later
  // sibling, a space beside those of the last one.
  EXPECT_EQ(root.Describe(),
            "MultiParentFrame: (10, 20) - (13, 22)\n"
            "+MultiParentFrame: (10, 20) - (13, 22)\n"
            "|+KestFrame: (10, 20) - (13, 22)\n"
            "+SingleParentFrame: (10, 20) - (11, 21)\n"
            " +KestFrame: (10, 20) - (11, 21)\n");
  // Called on a frame below the root, the text is the path from the root down to it, without marks
  // and without siblings.
  EXPECT_EQ(a1->Describe(),
            "MultiParentFrame: (10, 20) - (13, 22)\n"
            "MultiParentFrame: (10, 20) - (13, 22)\n"
            "KestFrame: (10, 20) - (13, 22)\n");
}

TEST(KestFrame, JoiningAWindowsTreeKnowsTheWindowBeforeTheNotice) {
  StartTestSystem();
  window()->ClearFrames();
  auto* container = new MultiParentFrame;
  auto* leaf = new BoxFrame("leaf", nullptr);
  // Joining a container that is in no window gives the leaf neither a window nor a notice. Both
  // come when the container itself joins.
  container->AddChild(leaf);
  EXPECT_EQ(leaf->GetWindow(), nullptr);
  EXPECT_FALSE(leaf->attached_with_window_);

  ListId id = window()->AddFrame(container, 0);
  EXPECT_TRUE(leaf->attached_with_window_);
  EXPECT_EQ(leaf->GetWindow(), window());

  KestFrame* detached = window()->DetachFrame(id);
  // On leaving, the notice comes while the window is still known; only afterwards is the window
  // cleared throughout the subtree.
  EXPECT_TRUE(leaf->detached_with_window_);
  EXPECT_EQ(detached, container);
  EXPECT_EQ(container->GetParent(), nullptr);
  EXPECT_EQ(leaf->GetWindow(), nullptr);
  EXPECT_EQ(container->GetWindow(), nullptr);
  delete detached;
}

// Counts its destructions through the pointer, so the counter must outlive the frame. The tests
// declare it before the container for that reason.
struct CountedFrame : BoxFrame {
  explicit CountedFrame(int* deaths) : BoxFrame("c", nullptr), deaths_(deaths) {}
  ~CountedFrame() override { (*deaths_)++; }
  int* deaths_;
};

TEST(SingleParentFrame, SetChildDeletesTheOldChildAndDetachKeepsIt) {
  int deaths = 0;
  SingleParentFrame holder(new CountedFrame(&deaths));
  holder.SetChild(new CountedFrame(&deaths));
  EXPECT_EQ(deaths, 1);
  // From here the caller owns the child, and the holder's destructor has nothing left to delete.
  KestFrame* child = holder.DetachChild();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(child->GetParent(), nullptr);
  EXPECT_EQ(holder.GetChild(), nullptr);
  delete child;
  EXPECT_EQ(deaths, 2);
}

TEST(MultiParentFrame, RemoveReturnsTheNextIdAndLeavesTheSizeAlone) {
  int deaths = 0;
  MultiParentFrame container;
  ListId first = container.AddChild(new CountedFrame(&deaths));
  ListId second = container.AddChild(new CountedFrame(&deaths));
  container.UpdateSize(10, 10);
  // The returned id lets a loop remove children as it goes; ListId(0) says that none follows.
  EXPECT_EQ(container.RemoveChild(first), second);
  EXPECT_EQ(container.RemoveChild(second), ListId(0));
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(container.GetOldRecWidth(), 10);  // removal marks nothing dirty
  container.AddChild(new CountedFrame(&deaths));
  EXPECT_EQ(container.GetOldRecWidth(), -1);
}

TEST(MultiParentFrame, DrawsOnlyChildrenThatMeetItsClip) {
  std::vector<std::string> log;
  MultiParentFrame container;
  auto* inside = new BoxFrame("inside", &log, 10, 10);
  auto* outside = new BoxFrame("outside", &log, 10, 10);
  auto* hidden = new BoxFrame("hidden", &log, 10, 10);
  container.AddChild(inside);
  container.AddChild(outside);
  container.AddChild(hidden);
  hidden->Hide();
  container.UpdateSize(10, 10);
  container.SetPosition(0, 0, 0, 0, 99, 99);
  // Placing the container also places its children, so this must come after it. At x = 100 the
  // frame starts one pixel beyond the clip's last column, 99.
  outside->SetPosition(100, 0, 0, 0, 99, 99);
  container.Render();
  EXPECT_EQ(log, std::vector<std::string>{"inside"});

  // A single-parent frame draws its child wherever it lies.
  log.clear();
  SingleParentFrame holder(new BoxFrame("far", &log, 10, 10));
  holder.SetPosition(0, 0, 0, 0, 9, 9);
  holder.GetChild()->SetPosition(5000, 5000, 0, 0, 9, 9);
  holder.Render();
  EXPECT_EQ(log, std::vector<std::string>{"far"});
}

TEST(ClippedFrame, NarrowsTheClipItPassesDown) {
  ClippedFrame clipped(new BoxFrame("child", nullptr, 200, 100));
  clipped.UpdateSize(1000, 1000);
  // The incoming clip is practically unlimited, so the result is the frame's own rectangle: 100 +
  // 200 - 1 = 299 and 50 + 100 - 1 = 149.
  clipped.SetPosition(100, 50, -1000000000, -1000000000, 1000000000, 1000000000);
  const KestFrame* child = clipped.GetChild();
  EXPECT_EQ(child->GetClipX1(), 100);
  EXPECT_EQ(child->GetClipY1(), 50);
  EXPECT_EQ(child->GetClipX2(), 299);
  EXPECT_EQ(child->GetClipY2(), 149);

  // The set clip is in window coordinates and does not move with the frame: at 500, 500 the child
  // still gets 0 to 9. It reaches the child with the next SetPosition.
  clipped.SetClipping(0, 0, 9, 9);
  clipped.SetPosition(500, 500, -1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(child->GetClipX1(), 0);
  EXPECT_EQ(child->GetClipX2(), 9);
  EXPECT_EQ(child->GetY(), 500);
}

}  // namespace
