// The system object with an injected clock: frame pacing to the display, the frame
// rate, and the extension filter of the file listing.
#include <gtest/gtest.h>

#include "Kest/System.h"
#include "support/files.h"
#include "support/window.h"

namespace {

// Time stands still except where the test moves it; a sleep moves it exactly.
class FakeClock : public SystemClock {
 public:
  int GetTime() override {
    int result = now_;
    now_ += advance_after_read_;
    advance_after_read_ = 0;
    return result;
  }
  int64_t GetTimeMicro() override { return int64_t(now_) * 1000; }
  void Sleep(int ms) override {
    sleeps_.push_back(ms);
    now_ += ms;
  }
  int GetRefreshRate() override {
    refresh_reads_++;
    return refresh_rate_;
  }

  int now_ = 1000;
  int advance_after_read_ = 0;  // the swap's duration: the reading before it starts it
  int refresh_rate_ = 60;
  int refresh_reads_ = 0;
  std::vector<int> sleeps_;
};

// Makes the next buffer swap take the given time on the fake clock.
class SlowSwapFrame : public KestFrame {
 public:
  SlowSwapFrame(FakeClock* clock, int swap_ms) : clock_(clock), swap_ms_(swap_ms) {}
  void Render() override { clock_->advance_after_read_ = swap_ms_; }

 private:
  FakeClock* clock_;
  int swap_ms_;
};

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartTestSystem();
    window()->ClearFrames();
    window()->Destroy();
    window()->SetVSync(false);
    system()->SetClock(&clock_);
  }
  void TearDown() override {
    system()->SetClock(nullptr);
    window()->SetVSync(false);
  }

  FakeClock clock_;
};

TEST_F(SystemTest, PacingWaitsForTheSwapAndOneRefreshPeriod) {
  ASSERT_TRUE(window()->Create(320, 240, false, KestWindowSettings()));
  window()->AddFrame(new SlowSwapFrame(&clock_, 5), 0);
  window()->SetVSync(true);
  EXPECT_EQ(system()->Think(), 16);  // from 1000: no swap yet, one 60 Hz period
  EXPECT_EQ(clock_.now_, 1016 + 5);
  int dt = system()->Think();
  EXPECT_EQ(dt, 21);  // 1016 + 5 + 16
  EXPECT_EQ(clock_.refresh_reads_, 1);
  EXPECT_EQ(system()->GetTime(), 1037 + 5 - 1000);
}

TEST_F(SystemTest, WithoutVSyncNothingSleepsAndTheRateIsNotRead) {
  for (int i = 0; i < 3; i++) {
    clock_.now_ += 3;
    EXPECT_EQ(system()->Think(), 3);
  }
  EXPECT_TRUE(clock_.sleeps_.empty());
  EXPECT_EQ(clock_.refresh_reads_, 0);
  window()->SetVSync(true);
  system()->Think();
  EXPECT_EQ(clock_.refresh_reads_, 1);
  EXPECT_FALSE(clock_.sleeps_.empty());
  // Read again once a second has passed.
  for (int i = 0; i < 70; i++) system()->Think();
  EXPECT_EQ(clock_.refresh_reads_, 2);
}

TEST_F(SystemTest, UnknownRefreshRateGivesNoPacingPeriod) {
  clock_.refresh_rate_ = 0;
  window()->SetVSync(true);
  EXPECT_EQ(system()->Think(), 0);
  EXPECT_TRUE(clock_.sleeps_.empty());
}

TEST_F(SystemTest, FrameRateNeedsTwoSamplesFiftyMillisecondsApart) {
  system()->Think();  // the first sample: no estimate yet
  EXPECT_EQ(system()->GetFps(), 0);
  clock_.now_ += 30;
  system()->Think();  // too soon for a sample
  EXPECT_EQ(system()->GetFps(), 0);
  clock_.now_ += 20;
  system()->Think();  // 50 ms after the first, two frames later
  EXPECT_FLOAT_EQ(system()->GetFps(), 2 * 1000.0f / 50);
}

TEST_F(SystemTest, FullRingSpansTheOldestToTheNewestSample) {
  std::vector<int> times;
  for (int i = 0; i < 25; i++) {
    clock_.now_ += i < 10 ? 50 : 100;
    times.push_back(clock_.now_);
    system()->Think();
  }
  // 25 samples in a ring of 20: the oldest kept is the sixth.
  EXPECT_FLOAT_EQ(system()->GetFps(), 19 * 1000.0f / float(times[24] - times[5]));
}

TEST_F(SystemTest, ExtensionFilterIsExactAndCaseSensitive) {
  TempDir dir;
  std::string directory = dir.Path();
  for (const char* name : {"a.png", "a.PNG", "png", "apng", "b.jpg", ".hidden.png", "c.tar.png"})
    WriteFile(dir.Path(name), "x");
  typedef std::vector<std::string> Names;
  EXPECT_EQ(system()->ListFiles(directory, {"png"}), (Names{"a.png", "c.tar.png"}));
  EXPECT_EQ(system()->ListFiles(directory, {"png", "jpg"}), (Names{"a.png", "b.jpg", "c.tar.png"}));
  EXPECT_EQ(system()->ListFiles(directory, {}).size(), 6u);
  EXPECT_EQ(system()->ListFiles(directory + "/", {"PNG"}), (Names{"a.PNG"}));
}

TEST_F(SystemTest, FullScreenModesAreDistinctSortedAndFiltered) {
  auto modes = system()->GetFullScreenModes(0, 0);
  ASSERT_FALSE(modes.empty());  // at least the screen's own size
  EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end()));
  EXPECT_EQ(std::adjacent_find(modes.begin(), modes.end()), modes.end());
  auto large = system()->GetFullScreenModes(modes.back().first, modes.back().second);
  EXPECT_EQ(large, (std::vector<std::pair<int, int>>{modes.back()}));
  EXPECT_TRUE(system()->GetFullScreenModes(100000, 0).empty());
}

TEST_F(SystemTest, TimedLogLinesCarryFrameSecondsFileAndLine) {
  clock_.now_ += 1500;
  std::string line = TimedLogFormatter("core.cpp", 42, "hello");
  EXPECT_EQ(line, Format("[%3df   1.500s   core.cpp:  42] hello\n", system()->GetFrameCount()));
}

}  // namespace
