// The engine's sound cache on real files under a scratch "data/" directory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "SoundSystem.h"
#include "sound_files.h"
#include "sounds.h"

namespace {

// Runs playSound, keepPlaying and the globals sounds and active_sounds against real WAV and Ogg
// files, with the output rendered offline. SetUp makes data/ inside the scratch directory, which
// is already the working directory by then, and picks the loopback output before the manager is
// built. A test writes files, plays them by name and pulls frames with Mix, which is what moves
// playback on. The globals outlive a test, so TearDown empties them: the sources first, then the
// samples, then the manager, and last the settings go back to their defaults.
class EngineSounds : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("data");
    SoundLayerSettings settings;
    settings.output = kSoundOutputLoopback;
    SetSoundLayerSettings(settings);
    manager_.reset(new SoundManager);
  }
  void TearDown() override {
    active_sounds.clear();
    for (auto& entry : sounds) delete entry.second;
    sounds.clear();
    manager_.reset();
    SetSoundLayerSettings(SoundLayerSettings());
  }
  std::vector<float> Mix(int frames) { return Render(manager_->GetSystem(), frames); }

  // Declared before in_scratch_, which is built from its path; destruction runs the other way
  // round.
  TempDir scratch_{"quarn-sound"};
  WorkingDirectory in_scratch_{scratch_.Path()};
  std::unique_ptr<SoundManager> manager_;
};

TEST_F(EngineSounds, PlaysOnceAtTheVolumeRaisedToTheNextSixteenth) {
  std::vector<int16_t> samples = Sine(kRate / 10, 2, 0.5);
  WriteBytes("data/beep.wav", MakeWav(samples, 2));
  // 0.3 * 16 is 4.8, raised to 5, and 5 / 16 is the gain 0.3125 expected below.
  SoundSource source = playSound("beep", 0.3f);
  std::vector<float> mix = Mix(kRate / 5);
  EXPECT_LT(MaxError(mix, 0, 0, kRate / 10, samples, 2, 0, 0, 0.3125), 1e-6);
  EXPECT_LT(Rms(mix, 0, kRate / 10, kRate / 5), 1e-6);  // once, not looped
  EXPECT_TRUE(source.IsStopped());
}

TEST_F(EngineSounds, OneSamplePerNameAndVolumeStepKeptForGood) {
  WriteBytes("data/beep.wav", MakeWav(Sine(1000, 1, 0.5), 1));
  // 0.26 * 16 is 4.16 and 0.3 * 16 is 4.8; both go up to 5, so the two plays share one entry.
  playSound("beep", 0.26f);
  playSound("beep", 0.3f);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds.begin()->first, std::make_pair(std::string("beep"), 0.3125f));
  SoundSample* first = sounds.begin()->second;
  playSound("beep", 0.2f);
  EXPECT_EQ(sounds.size(), 2u);
  // operator[] adds a null entry for a missing key, which the comparison with nullptr catches.
  EXPECT_NE(sounds[std::make_pair(std::string("beep"), 0.25f)], nullptr);
  struct Case {
    float volume, step;
  } steps[] = {{1, 1}, {0, 0}, {0.0625f, 0.0625f}, {0.07f, 0.125f}, {std::nanf(""), 0}};
  for (const Case& c : steps) {
    SoundSample* sample = nullptr;
    playSound("beep", c.volume);
    // A scan instead of operator[], so that a missing step is not added to the map. NaN shares
    // step 0, so the five cases add four entries to the two above.
    for (auto& entry : sounds)
      if (entry.first.second == c.step) sample = entry.second;
    EXPECT_NE(sample, nullptr) << c.volume;
  }
  EXPECT_EQ(sounds.size(), 6u);
  // Gone from disk, still cached.
  std::filesystem::remove("data/beep.wav");
  playSound("beep", 0.3f);
  EXPECT_EQ(sounds[std::make_pair(std::string("beep"), 0.3125f)], first);
}

TEST_F(EngineSounds, OggComesFirstThenWav) {
  WriteBytes("data/both.ogg", MakeOgg(Sine(kRate / 2, 2, 0.5), 2));
  WriteBytes("data/both.wav", MakeWav(Sine(kRate / 2, 2, 0.05), 2));
  playSound("both", 1);
  EXPECT_NEAR(Rms(Mix(8192), 0, 0, 8192), 0.5 / std::sqrt(2.0), 0.01);
  // A damaged .ogg falls through to the .wav.
  WriteBytes("data/fallback.ogg", {'O', 'g', 'g', 'S', 0, 1, 2, 3});
  WriteBytes("data/fallback.wav", MakeWav(Sine(kRate / 2, 2, 0.05), 2));
  // A full second, so that the half-second "both" is over and adds nothing to the next
  // measurement.
  Mix(kRate);
  playSound("fallback", 1);
  EXPECT_NEAR(Rms(Mix(8192), 0, 0, 8192), 0.05 / std::sqrt(2.0), 0.001);
}

TEST_F(EngineSounds, FinishedSourcesAreDroppedInOrderAtTheNextPlay) {
  WriteBytes("data/short.wav", MakeWav(Sine(1000, 1, 0.5), 1));
  WriteBytes("data/long.wav", MakeWav(Sine(kRate, 1, 0.5), 1));
  keepPlaying(playSound("long", 1));
  keepPlaying(playSound("short", 1));
  keepPlaying(playSound("short", 1));  // right after another finished one
  keepPlaying(playSound("long", 0.5f));
  keepPlaying(playSound("short", 1));
  ASSERT_EQ(active_sounds.size(), 5u);
  std::vector<SoundSource> longs = {active_sounds[0], active_sounds[3]};
  // 4096 frames outlast the 1000 of each short sound but not the 44100 of the long ones.
  Mix(4096);
  playSound("short", 1);
  // The last short sound was not handed to keepPlaying, so only the two long ones are left.
  ASSERT_EQ(active_sounds.size(), 2u);
  EXPECT_EQ(active_sounds[0].GetChannel(), longs[0].GetChannel());
  EXPECT_EQ(active_sounds[1].GetChannel(), longs[1].GetChannel());
}

TEST_F(EngineSounds, ASoundThatCannotBeLoadedEndsTheProcess) {
  WriteBytes("data/broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run; the
  // pattern is matched against the child's stderr.
  EXPECT_EXIT(playSound("missing", 1), testing::ExitedWithCode(1),
              "Cannot load the sound data/missing.ogg or data/missing.wav\n"
              ".*Error at .*sounds.cpp:[0-9]+ - 0\n.*missing");
  EXPECT_EXIT(playSound("broken", 1), testing::ExitedWithCode(1),
              "Cannot load the sound data/broken.ogg or data/broken.wav\n"
              ".*Error at .*sounds.cpp:[0-9]+ - 0\n.*broken");
  // A name is text, never a format.
  EXPECT_EXIT(playSound("%s%n%s", 1), testing::ExitedWithCode(1), "%s%n%s");
}

TEST_F(EngineSounds, WithSoundOffTheGamePlaysOnInSilence) {
  // The manager from SetUp is replaced because the settings must be in place before one is built.
  manager_.reset();
  SoundLayerSettings settings;
  settings.version = 0x00042405;
  SetSoundLayerSettings(settings);
  manager_.reset(new SoundManager);
  ASSERT_FALSE(manager_->IsInitialized());
  WriteBytes("data/beep.wav", MakeWav(Sine(1000, 1, 0.5), 1));
  SoundSource source = playSound("beep", 1);
  EXPECT_TRUE(source.IsStopped());
  EXPECT_TRUE(sounds.empty());
  EXPECT_EXIT(playSound("missing", 1), testing::ExitedWithCode(1),
              "Cannot load the sound data/missing.ogg or data/missing.wav\n"
              ".*Error at .*sounds.cpp:[0-9]+ - 0");
}

}  // namespace
