// What the window draws, read back from the back buffer just before the swap: depth
// order, placement in a tableau, clipping; and a tree that changes while it is drawn.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "Kest/System.h"
#include "support/window.h"

namespace {

const unsigned kRedPixel = 0xFF0000, kGreenPixel = 0x00FF00, kBluePixel = 0x0000FF;

// Opens the window before the probe joins it, so tests get a probe already in the tree and add
// their own frames afterwards.
ProbeFrame* OpenWithProbe(int width, int height) {
  OpenFreshWindow(width, height, KestWindowSettings());
  return AddProbeFrame();
}

// Both squares cover the centre, so the one drawn last decides the pixel. Green joined later and
// covers red until red is given its depth again, which counts as a new arrival at that depth.
TEST(Draw, EqualDepthsDrawInTheOrderTheyGotTheirDepth) {
  ProbeFrame* probe = OpenWithProbe(640, 480);
  ListId a = window()->AddFrame(new ColorFrame(kRed, 200, 200), 5);
  window()->AddFrame(new ColorFrame(kGreen, 200, 200), 5);
  ThinkFrames(1);
  EXPECT_EQ(probe->Pixel(320, 240), kGreenPixel);
  window()->SetFrameDepth(a, 5);  // the same depth again: A comes to the top
  ThinkFrames(1);
  EXPECT_EQ(probe->Pixel(320, 240), kRedPixel);
}

TEST(Draw, GreaterDepthDrawsOverEverythingBelowWheneverAdded) {
  ProbeFrame* probe = OpenWithProbe(640, 480);
  // Blue joins first but has the greatest depth, so the order of joining must not matter here.
  // Green at 99999 likewise covers red at 0.
  window()->AddFrame(new ColorFrame(kBlue, 200, 200), 100000);
  window()->AddFrame(new ColorFrame(kRed, 300, 300), 0);
  window()->AddFrame(new ColorFrame(kGreen, 300, 300), 99999);
  ThinkFrames(1);
  EXPECT_EQ(probe->Pixel(320, 240), kBluePixel);
  // The blue square is 200 wide and centred, so it spans x 220 to 419. At x = 200 only the two 300
  // wide squares (170 to 469) remain, and green is the deeper number.
  EXPECT_EQ(probe->Pixel(320 - 120, 240), kGreenPixel);
}

TEST(Draw, RelativePositionAndJustificationPlaceTheChildren) {
  ProbeFrame* probe = OpenWithProbe(640, 480);
  // The left edge is 0.5 * 640 - 0.5 * 100 = 270 and the top is 0.5 * 480 - 0.5 * 50 = 215, so red
  // covers 270 to 369 by 215 to 264. With 1 for all four values green ends flush with the bottom
  // right corner, starting at 600, 450.
  window()->AddFrame(new ColorFrame(kRed, 100, 50), 0.5f, 0.5f, 0.5f, 0.5f, 0);
  window()->AddFrame(new ColorFrame(kGreen, 40, 30), 1, 1, 1, 1, 0);
  window()->AddFrame(new ColorFrame(kBlue, 40, 30), 0, 0, 0, 0, 0);
  ThinkFrames(1);
  ASSERT_TRUE(probe->HasPicture());
  // For each rectangle the cases take corners just inside it and points one pixel outside an edge,
  // where the background must read 0. An error of one pixel in placement or size therefore fails.
  struct Case {
    int x, y;
    unsigned pixel;
  } cases[] = {
      {270, 215, kRedPixel},
      {369, 264, kRedPixel},
      {269, 215, 0},
      {270, 214, 0},
      {370, 264, 0},
      {369, 265, 0},
      {600, 450, kGreenPixel},
      {639, 479, kGreenPixel},
      {599, 479, 0},
      {639, 449, 0},
      {0, 0, kBluePixel},
      {39, 29, kBluePixel},
      {40, 0, 0},
      {0, 30, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(probe->Pixel(c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

// Positions its child at a fixed offset from itself.
class OffsetFrame : public SingleParentFrame {
 public:
  OffsetFrame(KestFrame* child, int dx, int dy) : SingleParentFrame(child), dx_(dx), dy_(dy) {}
  // Stores its own position through KestFrame directly, then places the child with the offset. The
  // clip goes down unchanged, so narrowing it is left to the child.
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override {
    KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
    GetChild()->SetPosition(x + dx_, y + dy_, clip_x1, clip_y1, clip_x2, clip_y2);
  }

 private:
  int dx_, dy_;
};

// Notes the scissor state it is drawn under.
class ScissorRecorder : public ColorFrame {
 public:
  ScissorRecorder(int width, int height) : ColorFrame(kGreen, width, height) {}
  // Reads the scissor state before drawing, so that what is noted is the state set up by the
  // frames above it.
  void Render() override {
    is_enabled_ = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, box_);
    ColorFrame::Render();
  }
  // Starts at the value the test does not expect, as does the flag in ScissorAfter, so a frame
  // that was never drawn cannot pass for a right answer.
  bool is_enabled_ = false;
  GLint box_[4] = {};
};

class ScissorAfter : public KestFrame {
 public:
  void Render() override { is_enabled_ = glIsEnabled(GL_SCISSOR_TEST); }
  bool is_enabled_ = true;
};

TEST(Draw, ClippedFrameScissorsToItsRectangleAndRestores) {
  OpenFreshWindow(1024, 768, KestWindowSettings());
  auto* recorder = new ScissorRecorder(200, 100);
  // The offset puts the clipped frame at 100, 50, away from the origin, so a box that ignored the
  // position would show. The frame at depth 1 is drawn afterwards and sees what the clipped frame
  // leaves behind.
  window()->AddFrame(new OffsetFrame(new ClippedFrame(recorder), 100, 50), 0, 0, 0, 0, 0);
  auto* after = new ScissorAfter;
  window()->AddFrame(after, 1);
  ThinkFrames(1);
  EXPECT_EQ(recorder->GetClipX1(), 100);
  EXPECT_EQ(recorder->GetClipY1(), 50);
  EXPECT_EQ(recorder->GetClipX2(), 299);
  EXPECT_EQ(recorder->GetClipY2(), 149);
  EXPECT_TRUE(recorder->is_enabled_);
  EXPECT_EQ(recorder->box_[0], 100);
  // GL counts the scissor box from the bottom, the frames from the top with inclusive edges: 768 -
  // 149 - 1 = 618. The size is 299 - 100 + 1 = 200 by 149 - 50 + 1 = 100.
  EXPECT_EQ(recorder->box_[1], 618);
  EXPECT_EQ(recorder->box_[2], 200);
  EXPECT_EQ(recorder->box_[3], 100);
  EXPECT_FALSE(after->is_enabled_);
}

TEST(Draw, ClippedFrameShowsOnlyItsClipRectangleOfALargerChild) {
  ProbeFrame* probe = OpenWithProbe(640, 480);
  auto* clipped = new ClippedFrame(new ColorFrame(kRed, 400, 300));
  // The child covers 0 to 399 by 0 to 299, so every sampled point lies on it, and a black one can
  // only come from the clip.
  clipped->SetClipping(100, 50, 299, 149);
  window()->AddFrame(clipped, 0, 0, 0, 0, 0);
  ThinkFrames(1);
  struct Case {
    int x, y;
    unsigned pixel;
  } cases[] = {{100, 50, kRedPixel}, {299, 149, kRedPixel}, {99, 50, 0}, {100, 49, 0},
               {300, 149, 0},        {299, 150, 0},         {10, 10, 0}, {399, 299, 0}};
  for (const Case& c : cases) EXPECT_EQ(probe->Pixel(c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

TEST(Draw, NestedClippedFramesGiveTheOuterBoxBack) {
  OpenFreshWindow(640, 480, KestWindowSettings());
  auto* inner_recorder = new ScissorRecorder(50, 50);
  auto* outer_recorder = new ScissorRecorder(50, 50);
  auto* inner = new ClippedFrame(inner_recorder);
  inner->SetClipping(10, 20, 29, 39);
  auto* both = new MultiParentFrame;
  // The order matters: the second recorder is drawn after the inner clipped frame has finished, so
  // it sees whether the outer box was put back rather than scissoring being switched off or left
  // narrow.
  both->AddChild(inner);
  both->AddChild(outer_recorder);
  auto* outer = new ClippedFrame(both);
  outer->SetClipping(0, 0, 99, 199);
  window()->AddFrame(outer, 0, 0, 0, 0, 0);
  ThinkFrames(1);
  // Inclusive clip edges become an origin from the bottom and a size: 480 - 39 - 1 = 440 with 29 -
  // 10 + 1 = 20 wide, and 480 - 199 - 1 = 280 for the outer box.
  GLint inner_box[4] = {10, 480 - 39 - 1, 20, 20};
  GLint outer_box[4] = {0, 480 - 199 - 1, 100, 200};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(inner_recorder->box_[i], inner_box[i]) << i;
    EXPECT_EQ(outer_recorder->box_[i], outer_box[i]) << i;
  }
}

TEST(Draw, ClippedFrameOutsideItsParentsClipDrawsNothing) {
  OpenFreshWindow(640, 480, KestWindowSettings());
  auto* recorder = new ScissorRecorder(20, 20);
  auto* clipped = new ClippedFrame(recorder);
  // This clip lies wholly outside the 640 by 480 window, so its meeting with the parent's clip is
  // empty. The child must not be drawn at all, and scissoring must not stay on.
  clipped->SetClipping(1000, 1000, 1100, 1100);
  window()->AddFrame(clipped, 0, 0, 0, 0, 0);
  ThinkFrames(1);
  EXPECT_EQ(recorder->renders_, 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Changes the tree around it while it draws and thinks, as render layers and script
// objects collected by Lua do.
class MeddlingFrame : public ColorFrame {
 public:
  MeddlingFrame(TableauFrame* tableau) : ColorFrame(kBlue, 10, 10), tableau_(tableau) {}
  // Each requested change is made once, in the middle of the tableau's own draw walk, and its
  // pointer is then cleared. A new child is added on every call, so the tableau grows by one for
  // each frame drawn.
  void Render() override {
    ColorFrame::Render();
    if (detach_) detached_ = tableau_->DetachChild(*detach_);
    if (remove_in_render_) tableau_->RemoveChild(*remove_in_render_);
    if (redepth_) tableau_->SetChildDepth(*redepth_, 50);
    detach_ = remove_in_render_ = redepth_ = nullptr;
    added_ = new ColorFrame(kGreen, 5, 5);
    tableau_->AddChild(added_, 3);
  }
  void Think(int dt) override {
    ColorFrame::Think(dt);
    if (remove_in_think_) tableau_->RemoveChild(*remove_in_think_);
    remove_in_think_ = nullptr;
  }

  TableauFrame* tableau_;
  // Null means nothing to do. The ids belong to the test, which must keep them alive until the
  // frame that uses them is over.
  ListId *detach_ = nullptr, *remove_in_render_ = nullptr, *redepth_ = nullptr;
  ListId* remove_in_think_ = nullptr;
  KestFrame* detached_ = nullptr;
  ColorFrame* added_ = nullptr;
};

TEST(Draw, TreeChangedWhileDrawnAndThoughtDoesNotBreak) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  TableauFrame* root = window()->GetRootFrame();
  auto* meddler = new MeddlingFrame(root);
  // The meddler has the lowest depth, so it is drawn before the frames it detaches, removes and
  // moves, while they are still ahead in the walk.
  window()->AddFrame(meddler, 0);
  ListId detach = window()->AddFrame(new ColorFrame(kRed, 10, 10), 1);
  ListId remove_render = window()->AddFrame(new ColorFrame(kRed, 10, 10), 2);
  auto* redepthed = new ColorFrame(kRed, 10, 10);
  ListId redepth = window()->AddFrame(redepthed, 3);
  ListId remove_think = window()->AddFrame(new ColorFrame(kRed, 10, 10), 4);
  meddler->detach_ = &detach;
  meddler->remove_in_render_ = &remove_render;
  meddler->redepth_ = &redepth;
  meddler->remove_in_think_ = &remove_think;
  ThinkFrames(1);

  ASSERT_NE(meddler->detached_, nullptr);
  EXPECT_EQ(meddler->detached_->GetParent(), nullptr);
  EXPECT_EQ(meddler->detached_->GetWindow(), nullptr);
  EXPECT_EQ(static_cast<ColorFrame*>(meddler->detached_)->renders_, 0);
  EXPECT_EQ(redepthed->renders_, 0);  // moved behind the walk: drawn from the next frame on
  // Five frames went in; one was removed in Think, one detached and one removed in Render, and one
  // was added: 5 - 3 + 1 = 3.
  EXPECT_EQ(root->GetNumChildren(), 1 + 1 + 1);  // meddler, redepthed, one added
  ColorFrame* first_added = meddler->added_;
  ThinkFrames(2);
  EXPECT_EQ(redepthed->renders_, 2);
  EXPECT_GE(first_added->renders_, 1);
  // The draw order may hold no leftover entries for children that were removed, detached or given
  // a new depth.
  EXPECT_EQ(root->GetDrawOrderLength(), root->GetNumChildren());
  // Detaching hands the frame to the caller, so the tree will not delete it.
  delete meddler->detached_;
}

TEST(Draw, ContainerWalkSkipsSiblingsRemovedByAnEarlierChild) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  struct Remover : ColorFrame {
    Remover() : ColorFrame(kRed, 5, 5) {}
    // Acts once: the victim is replaced by a new child, then the id is zeroed. Between the two
    // steps the old id serves only as a flag, since its child is gone.
    void Think(int dt) override {
      ColorFrame::Think(dt);
      if (victim_ != ListId(0)) container_->RemoveChild(victim_);
      if (victim_ != ListId(0)) container_->AddChild(new ColorFrame(kRed, 5, 5));
      victim_ = ListId(0);
    }
    MultiParentFrame* container_ = nullptr;
    ListId victim_;
  };
  auto* container = new MultiParentFrame;
  auto* remover = new Remover;
  remover->container_ = container;
  container->AddChild(remover);
  // The victim comes right after the remover, so it is the very child the walk would step to next.
  remover->victim_ = container->AddChild(new ColorFrame(kRed, 5, 5));
  window()->AddFrame(container, 0);
  ThinkFrames(3);
  // The remover and the replacement remain; the victim has gone.
  EXPECT_EQ(container->GetNumChildren(), 2);
  EXPECT_EQ(remover->thinks_, 3);
}

// A walk that a child starts inside another walk of the same container goes on from a
// place of its own in the live list, and leaves the outer walk's place as it was.
TEST(Draw, WalkNestedInAChildsThinkLeavesTheOuterWalkWhole) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  struct Nester : ColorFrame {
    Nester() : ColorFrame(kRed, 5, 5) {}
    void Think(int dt) override {
      ColorFrame::Think(dt);
      // The nested walk reaches this frame too. Without the flag it would start another walk
      // inside that one, without end.
      if (is_nesting_) return;
      is_nesting_ = true;
      container_->Think(dt);
      is_nesting_ = false;
    }
    MultiParentFrame* container_ = nullptr;
    bool is_nesting_ = false;
  };
  auto* container = new MultiParentFrame;
  auto* nester = new Nester;
  nester->container_ = container;
  container->AddChild(nester);
  std::vector<ColorFrame*> others;
  for (int i = 0; i < 5; i++) {
    others.push_back(new ColorFrame(kRed, 5, 5));
    container->AddChild(others.back());
  }
  window()->AddFrame(container, 0);
  ThinkFrames(2);
  // Each frame holds an outer and a nested walk, and both reach every child: 2 walks * 2 frames =
  // 4.
  EXPECT_EQ(nester->thinks_, 4);
  for (ColorFrame* other : others) EXPECT_EQ(other->thinks_, 4);  // twice a frame
}

}  // namespace
