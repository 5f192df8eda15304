// Frames when memory runs out while one joins a container or changes its depth: the
// frame is left detached, or where it was, and the container as it was, so that a
// constructor that unwinds never destroys a frame still attached.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <new>

#include "support/process.h"
#include "support/sanitizers.h"
#include "support/window.h"

namespace {

// A leaf whose attach notice runs out of memory, as a container's walk over its
// children may.
struct FailingJoinFrame : BoxFrame {
  FailingJoinFrame() : BoxFrame("failing", nullptr) {}
  void OnWindowAttach() override { throw std::bad_alloc(); }
};

struct ContainerCase {
  const char* name;
  KestFrame* (*make)();
  void (*add)(KestFrame* container, KestFrame* frame);
  int (*count)(KestFrame* container);
};

void PrintTo(const ContainerCase& c, std::ostream* out) { *out << c.name; }

MultiParentFrame* multi(KestFrame* frame) { return static_cast<MultiParentFrame*>(frame); }
int countChildren(KestFrame* container) { return multi(container)->GetNumChildren(); }

class FrameJoinWithoutMemory : public testing::TestWithParam<ContainerCase> {};

TEST_P(FrameJoinWithoutMemory, LeavesTheFrameDetached) {
  const ContainerCase& c = GetParam();
  StartTestSystem();
  window()->ClearFrames();
  KestFrame* container = c.make();
  ListId id = window()->AddFrame(container, 0);
  auto* frame = new FailingJoinFrame;
  EXPECT_THROW(c.add(container, frame), std::bad_alloc);
  EXPECT_EQ(c.count(container), 0);
  ASSERT_EQ(frame->GetParent(), nullptr);  // else deleting it fails the library's check
  EXPECT_EQ(frame->GetWindow(), nullptr);
  delete frame;
  auto* next = new BoxFrame("next", nullptr);
  c.add(container, next);
  EXPECT_EQ(c.count(container), 1);
  EXPECT_TRUE(next->attached_with_window_);
  delete window()->DetachFrame(id);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, FrameJoinWithoutMemory,
    testing::Values(
        ContainerCase{"MultiParentFrame", []() -> KestFrame* { return new MultiParentFrame; },
                      [](KestFrame* c, KestFrame* f) { multi(c)->AddChild(f); }, countChildren},
        ContainerCase{
            "TableauFrame", []() -> KestFrame* { return new TableauFrame; },
            [](KestFrame* c, KestFrame* f) { static_cast<TableauFrame*>(c)->AddChild(f, 0); },
            countChildren},
        ContainerCase{
            "SingleParentFrame", []() -> KestFrame* { return new SingleParentFrame(nullptr); },
            [](KestFrame* c, KestFrame* f) { static_cast<SingleParentFrame*>(c)->SetChild(f); },
            [](KestFrame* c) { return static_cast<SingleParentFrame*>(c)->GetChild() ? 1 : 0; }}),
    [](const testing::TestParamInfo<ContainerCase>& info) { return std::string(info.param.name); });

struct Leaf : KestFrame {
  void Render() override { renders++; }
  int renders = 0;
};

// The tableau's records grow by doubling: its draw order (a vector) when it holds a
// power of two, its child and placement lists at ten times one. Large blocks are always
// mapped afresh, so an address-space limit just above what is in use fails the growth
// that comes next, and nothing before it.
struct GrowthCase {
  const char* name;
  int children;       // in the tableau before the step that fails
  int headroom_mb;    // address space left beyond what is in use
  bool is_new_depth;  // the step re-depths the first child, else it adds one
};

void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.name; }

class TableauGrowthWithoutMemory : public testing::TestWithParam<GrowthCase> {};

TEST_P(TableauGrowthWithoutMemory, KeepsEveryChildOnceInTheDrawOrder) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "no address-space limit under sanitizers";
#endif
  const GrowthCase& c = GetParam();
  ASSERT_EQ(mallopt(M_MMAP_THRESHOLD, 64 * 1024), 1);
  auto* tableau = new TableauFrame;
  std::vector<Leaf*> leaves;
  for (int i = 0; i <= c.children; i++) leaves.push_back(new Leaf);
  for (int i = 0; i < c.children; i++) tableau->AddChild(leaves[i], 0);
  ListId first(tableau->ChildrenBegin());

  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  malloc_trim(0);
  rlimit tight = old;
  tight.rlim_cur = AddressSpaceInUse(getpid()) + (rlim_t(c.headroom_mb) << 20);
  bool thrown = false;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  try {
    if (c.is_new_depth)
      tableau->SetChildDepth(first, 5);
    else
      tableau->AddChild(leaves.back(), 0);
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
  ASSERT_TRUE(thrown);
  ASSERT_EQ(leaves.back()->GetParent(), nullptr);  // leaked on failure: deleting it would fail
  ASSERT_EQ(tableau->GetNumChildren(), c.children);

  tableau->AddChild(leaves.back(), 0);
  tableau->Render();
  EXPECT_EQ(tableau->GetDrawOrderLength(), c.children + 1);
  int drawn_once = 0;
  for (Leaf* leaf : leaves) drawn_once += leaf->renders == 1;
  EXPECT_EQ(drawn_once, c.children + 1);
  delete tableau;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TableauGrowthWithoutMemory,
    testing::Values(GrowthCase{"NewChildWhenTheOrderGrows", 1 << 17, 0, false},
                    // The child list would have grown, the placements not.
                    GrowthCase{"NewChildWhenThePlacementsGrow", 163840, 8, false},
                    GrowthCase{"NewDepthWhenTheOrderGrows", 1 << 17, 0, true}),
    [](const testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

}  // namespace
