// TableauFrame without drawing: the drawing order by depth, placement by relative
// position and justification, the recommended sizes, and the walk of a key event.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Kest/Input.h"
#include "support/frames.h"

namespace {

// Frames under test append their names here as they are drawn or given a key event, so comparing a
// log with a literal checks both which children were reached and in what order. Tests clear it
// between passes.
typedef std::vector<std::string> Log;

// The size pass comes first because it hands each child its recommended size, and the placement
// then depends on the size the child settled on. The last two arguments are inclusive clip edges,
// hence the minus one: a width of 640 clips at 639.
void Layout(TableauFrame& tableau, int width, int height) {
  tableau.UpdateSize(width, height);
  tableau.SetPosition(0, 0, 0, 0, width - 1, height - 1);
}

TEST(TableauFrame, EqualDepthsKeepTheOrderInWhichTheyGotTheirDepth) {
  Log log;
  TableauFrame tableau;
  ListId a = tableau.AddChild(new BoxFrame("A", &log), 5);
  tableau.AddChild(new BoxFrame("B", &log), 5);
  tableau.Render();
  EXPECT_EQ(log, (Log{"A", "B"}));
  log.clear();
  // The depth is the one A already has, yet setting it counts as getting it anew, so A now goes
  // behind B among equals.
  tableau.SetChildDepth(a, 5);
  tableau.Render();
  EXPECT_EQ(log, (Log{"B", "A"}));
}

TEST(TableauFrame, DeepChildDrawsLastWheneverAdded) {
  Log log;
  TableauFrame tableau;
  tableau.AddChild(new BoxFrame("bar", &log), 100000);
  // Depths cycle through 0, 1 and 2, so children 0, 3, 6 and 9 share depth 0 and come out ahead of
  // the others. The bar was added first but has the greatest depth.
  for (int i = 0; i < 12; i++) tableau.AddChild(new BoxFrame(std::to_string(i), &log), i % 3);
  tableau.Render();
  ASSERT_EQ(log.size(), 13u);
  EXPECT_EQ(log.back(), "bar");
  EXPECT_EQ(log[0], "0");
  EXPECT_EQ(log[1], "3");  // stable within depth 0
}

TEST(TableauFrame, RemovalsBetweenRendersCompactTheOrder) {
  Log log;
  TableauFrame tableau;
  std::vector<ListId> ids;
  // Depths run from 10 down to 5, so the drawing order starts as the reverse of the adding order.
  for (int i = 0; i < 6; i++)
    ids.push_back(tableau.AddChild(new BoxFrame(std::to_string(i), &log), 10 - i));
  tableau.Render();
  log.clear();
  tableau.RemoveChild(ids[1]);
  // DetachChild hands the frame back to the caller, who must delete it.
  delete tableau.DetachChild(ids[3]);
  tableau.RemoveChild(ids[5]);
  tableau.SetChildDepth(ids[0], 0);
  tableau.Render();
  // Children 0, 2 and 4 remain at depths 0, 8 and 6, which gives 0, 4, 2.
  EXPECT_EQ(log, (Log{"0", "4", "2"}));
  EXPECT_EQ(tableau.GetDrawOrderLength(), 3);
  EXPECT_EQ(tableau.GetNumChildren(), 3);
}

TEST(TableauFrame, HiddenChildKeepsItsPlace) {
  Log log;
  TableauFrame tableau;
  tableau.AddChild(new BoxFrame("A", &log), 0);
  ListId b = tableau.AddChild(new BoxFrame("B", &log), 0);
  tableau.AddChild(new BoxFrame("C", &log), 0);
  tableau.GetChild(b)->Hide();
  tableau.Render();
  EXPECT_EQ(log, (Log{"A", "C"}));
  log.clear();
  tableau.GetChild(b)->Show();
  tableau.Render();
  EXPECT_EQ(log, (Log{"A", "B", "C"}));
}

TEST(TableauFrame, PlacementAndRecommendationFollowPositionAndJustification) {
  struct Case {
    float rel_x, rel_y, horz, vert;
    int width, height;
    int x, y, rec_width, rec_height;
  } cases[] = {
      {0.5f, 0.5f, 0.5f, 0.5f, 100, 50, 270, 215, 640, 480},
      {0.25f, 0.5f, 0.5f, 0.5f, 100, 50, 110, 215, 320, 480},
      {1, 0.5f, 0, 0.5f, 100, 50, 640, 215, 1, 480},  // a recommendation of 0 arrives as 1
      {0.5f, 0.5f, 0.5f, 0.5f, 101, 50, 269, 215, 640, 480},
      {0, 0.5f, 0.5f, 0.5f, 101, 50, -50, 215, 1, 480},
      {1, 1, 1, 1, 40, 30, 600, 450, 640, 480},
  };
  // A child's x is the tableau width times rel_x, less the child's width times horz: 640 * 0.25 -
  // 100 * 0.5 = 110. Halves are cut toward zero, so 269.5 gives 269 and -50.5 gives -50. The
  // recommended width is the widest that still fits at that anchor: centred at a quarter of 640,
  // there are 160 on the shorter side, so 320.
  for (const Case& c : cases) {
    TableauFrame tableau;
    auto* child = new BoxFrame("c", nullptr, c.width, c.height);
    tableau.AddChild(child, c.rel_x, c.rel_y, c.horz, c.vert, 0);
    Layout(tableau, 640, 480);
    EXPECT_EQ(child->GetX(), c.x) << c.rel_x << " " << c.horz << " " << c.width;
    EXPECT_EQ(child->GetY(), c.y) << c.rel_y;
    EXPECT_EQ(child->rec_width_, c.rec_width) << c.rel_x << " " << c.horz;
    EXPECT_EQ(child->rec_height_, c.rec_height);
    EXPECT_EQ(tableau.GetWidth(), 640);
    EXPECT_EQ(child->GetClipX2(), 639);
  }
}

TEST(TableauFrame, MovingAChildLaysOutAgain) {
  TableauFrame tableau;
  auto* moved = new BoxFrame("moved", nullptr, 10, 10);
  auto* still = new BoxFrame("still", nullptr, 10, 10);
  ListId id = tableau.AddChild(moved, 0, 0, 0, 0, 0);
  tableau.AddChild(still, 0, 0, 0, 0, 0);
  Layout(tableau, 100, 100);
  EXPECT_EQ(moved->recomputes_, 1);
  tableau.SetChildPosition(id, 0.5f, 0.5f);
  // The remembered recommendation is reset in both the child and the tableau; otherwise a layout
  // at the unchanged 100 by 100 would have nothing to recompute. The sibling keeps its own, so its
  // count stays at 1.
  EXPECT_EQ(moved->GetOldRecWidth(), -1);
  EXPECT_EQ(tableau.GetOldRecWidth(), -1);
  Layout(tableau, 100, 100);
  EXPECT_EQ(moved->recomputes_, 2);
  EXPECT_EQ(still->recomputes_, 1);
  EXPECT_EQ(moved->GetX(), 50);
  EXPECT_EQ(tableau.GetChildRelX(id), 0.5f);
  tableau.SetChildJustify(id, 1, 1);
  Layout(tableau, 100, 100);
  // The anchor is still at 50, but full justification puts the child's right edge there: 50 - 10 =
  // 40.
  EXPECT_EQ(moved->GetX(), 40);
  EXPECT_EQ(tableau.GetChildHorzJustify(id), 1);
  tableau.MoveChild(id, 1, 1, 7);
  EXPECT_EQ(tableau.GetChildDepth(id), 7);
  Layout(tableau, 100, 100);
  EXPECT_EQ(moved->GetX(), 90);
}

TEST(TableauFrame, ClearChildrenDeletesThemAll) {
  TableauFrame tableau;
  for (int i = 0; i < 5; i++) tableau.AddChild(new BoxFrame("x", nullptr), i);
  tableau.ClearChildren();
  EXPECT_EQ(tableau.GetNumChildren(), 0);
  Log log;
  tableau.AddChild(new BoxFrame("y", &log), 0);
  tableau.Render();
  EXPECT_EQ(log, (Log{"y"}));
}

// Notes each key event under its name; at the first it runs what it was given: what a
// script's key handler, or Lua's collector inside one, may do to the tableau.
class KeyLogFrame : public BoxFrame {
 public:
  using BoxFrame::BoxFrame;
  // The action is moved to a local and the member cleared before it runs. It may delete this
  // frame, so nothing of the frame is touched afterwards, and a nested walk that comes back here
  // finds no action left to repeat.
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    log_->push_back(name_);
    std::function<void()> meddle = std::move(meddle_);
    meddle_ = nullptr;
    if (meddle) meddle();
    return false;
  }
  std::function<void()> meddle_;
};

// Keeps KestFrame's key handler: the tableau may pass it over.
class QuietFrame final : public KestFrame {
 public:
  void Render() override { renders_++; }
  void Think(int dt) override { thinks_++; }
  int renders_ = 0, thinks_ = 0;
};

// A, B, C and D, with a passed-over child between B and C.
struct TickScene {
  TickScene() {
    for (const char* name : {"A", "B"}) Add(name);
    quiet = new QuietFrame;
    ids["quiet"] = tableau.AddChild(quiet, 0);
    tableau.PassOverKeyEvents(ids["quiet"], quiet);
    for (const char* name : {"C", "D"}) Add(name);
  }
  // The maps only note the child. The tableau owns it, so an entry in frames dangles once its
  // child is removed.
  KeyLogFrame* Add(const std::string& name) {
    auto* frame = new KeyLogFrame(name, &log);
    ids[name] = tableau.AddChild(frame, 0);
    frames[name] = frame;
    return frame;
  }
  Log Tick() {
    log.clear();
    tableau.OnKeyEvent(KeyEvent(10), false);
    return log;
  }

  // Declared before the tableau so that it is destroyed after it: the children hold its address.
  Log log;
  TableauFrame tableau;
  QuietFrame* quiet;
  std::map<std::string, ListId> ids;
  std::map<std::string, KeyLogFrame*> frames;
};

TEST(TableauFrame, KeyEventReachesTheChildrenPresentThroughoutItsWalkOnceEach) {
  struct Case {
    const char* what_b_does;
    std::function<void(TickScene&)> meddle;
    // The first log is the walk in which B acts; the second is the following walk, with B's action
    // spent.
    Log first, second;
  } cases[] = {
      {"removes itself",
       [](TickScene& s) { s.tableau.RemoveChild(s.ids["B"]); },
       {"A", "B", "C", "D"},
       {"A", "C", "D"}},
      {"removes the next child",
       [](TickScene& s) { s.tableau.RemoveChild(s.ids["C"]); },
       {"A", "B", "D"},
       {"A", "B", "D"}},
      {"destroys the last child, whose place a new one takes",
       [](TickScene& s) {
         // The new child may land in the place just freed, but it joined during the walk and must
         // wait for the next one.
         delete s.tableau.DetachChild(s.ids["D"]);
         s.Add("E");
       },
       {"A", "B", "C"},
       {"A", "B", "C", "E"}},
      {"adds a child",
       [](TickScene& s) { s.Add("E"); },
       {"A", "B", "C", "D"},
       {"A", "B", "C", "D", "E"}},
      {"re-depths every child",
       [](TickScene& s) {
         int depth = 0;
         // The map yields A, B, C, D, quiet, which get -1 to -5. That reverses the drawing order,
         // while key events still go in the order of adding.
         for (auto& id : s.ids) s.tableau.SetChildDepth(id.second, --depth);
       },
       {"A", "B", "C", "D"},
       {"A", "B", "C", "D"}},
      {"removes the passed-over child",
       [](TickScene& s) { s.tableau.RemoveChild(s.ids["quiet"]); },
       {"A", "B", "C", "D"},
       {"A", "B", "C", "D"}},
      {"clears the tableau and adds new children",
       [](TickScene& s) {
         // This deletes B while its own handler is running, along with the children the walk had
         // yet to reach.
         s.tableau.ClearChildren();
         for (const char* name : {"E", "F", "G", "H"}) s.Add(name);
       },
       {"A", "B"},
       {"E", "F", "G", "H"}},
      {"walks again, and there A removes C",
       [](TickScene& s) {
         // The inner walk logs A, B and D, since its A removes C before C's turn. The outer walk
         // then resumes after B and finds only D.
         s.frames["A"]->meddle_ = [&s] { s.tableau.RemoveChild(s.ids["C"]); };
         s.tableau.OnKeyEvent(KeyEvent(10), false);
       },
       {"A", "B", "A", "B", "D", "D"},
       {"A", "B", "D"}},
  };
  for (const Case& c : cases) {
    TickScene scene;
    scene.frames["B"]->meddle_ = [&] { c.meddle(scene); };
    EXPECT_EQ(scene.Tick(), c.first) << "B " << c.what_b_does;
    EXPECT_EQ(scene.Tick(), c.second) << "B " << c.what_b_does;
    // The count covers the last walk and leaves out the passed-over child, which the log alone
    // could not show.
    EXPECT_EQ(scene.tableau.GetKeyEventVisits(), int(c.second.size())) << "B " << c.what_b_does;
  }
}

// A plain container empties its list at once, rather than child by child as a tableau.
TEST(MultiParentFrame, ClearedInsideAKeyEventsWalkEndsTheWalk) {
  Log log;
  MultiParentFrame container;
  auto* a = new KeyLogFrame("A", &log);
  container.AddChild(a);
  for (const char* name : {"B", "C", "D"}) container.AddChild(new KeyLogFrame(name, &log));
  // A is deleted here from inside its own handler, and the four newcomers must not be taken for
  // the rest of the old list.
  a->meddle_ = [&] {
    container.ClearChildren();
    for (const char* name : {"E", "F", "G", "H"}) container.AddChild(new KeyLogFrame(name, &log));
  };
  container.OnKeyEvent(KeyEvent(10), false);
  EXPECT_EQ(log, (Log{"A"}));
  log.clear();
  container.OnKeyEvent(KeyEvent(10), false);
  EXPECT_EQ(log, (Log{"E", "F", "G", "H"}));
}

TEST(TableauFrame, PassedOverChildStillThinksAndDraws) {
  TickScene scene;
  scene.tableau.Think(10);
  scene.tableau.Render();
  EXPECT_EQ(scene.quiet->thinks_, 1);
  EXPECT_EQ(scene.quiet->renders_, 1);
  // Tick clears the log first, so names left by the drawing above do not count.
  EXPECT_EQ(scene.Tick(), (Log{"A", "B", "C", "D"}));
  EXPECT_EQ(scene.tableau.GetNumChildren(), 5);
}

}  // namespace
