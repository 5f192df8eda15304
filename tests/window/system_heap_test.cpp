// The heap the system object keeps between frames: start-up's settings keep a frame's
// worth of freed memory, give back far more, and leave alone what the user set for the
// C library in the environment. A helper process starts the library under each
// environment and frees blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/sanitizers.h"

namespace {

constexpr long kMb = 1 << 20;

struct HeapCase {
  const char* name;
  std::vector<std::string> environment;
  int count;
  long size;
  bool is_kept;  // else the frees give most of it back
};

void PrintTo(const HeapCase& c, std::ostream* out) { *out << c.name; }

class SystemHeap : public testing::TestWithParam<HeapCase> {};

TEST_P(SystemHeap, KeepsAFramesWorthOnlyAndLeavesTheUsersSettings) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#endif
  const HeapCase& c = GetParam();
  ProcessOptions options;
  options.environment = c.environment;
  ProcessOutput run =
      RunCollectingOutput({HEAP_HELPER, std::to_string(c.count), std::to_string(c.size)}, options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  long given_back = std::stol(run.out), freed = c.count * c.size;
  if (c.is_kept)
    EXPECT_EQ(given_back, 0);
  else
    EXPECT_GT(given_back, freed * 3 / 4) << "of " << freed;
}

// A frame's worth: blocks under 1 MB, 16 MB in all. The user's values are beyond ours.
const std::string kSmall = std::to_string(128 << 10), kLarge = std::to_string(64 << 20);

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemHeap,
    testing::Values(
        HeapCase{"AFramesWorth", {}, 64, 256 << 10, true},
        HeapCase{"FarMore", {}, 400, 256 << 10, false},
        HeapCase{"ALargeBlock", {}, 1, 8 * kMb, false},
        HeapCase{"UsersTrimThreshold", {"MALLOC_TRIM_THRESHOLD_=" + kSmall}, 64, 256 << 10, false},
        HeapCase{"UsersTunable",
                 {"GLIBC_TUNABLES=glibc.malloc.arena_max=2:glibc.malloc.trim_threshold=" + kSmall},
                 64,
                 256 << 10,
                 false},
        HeapCase{"UsersMmapThreshold", {"MALLOC_MMAP_THRESHOLD_=" + kLarge}, 1, 8 * kMb, true}),
    [](const testing::TestParamInfo<HeapCase>& info) { return std::string(info.param.name); });

}  // namespace
