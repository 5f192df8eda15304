// SoundManager, SoundSample and SoundSource: start-up paths, loading from files, and
// what they play, heard through the loopback output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Kest/InputStream.h"
#include "Kest/Sound.h"
#include "SoundSystem.h"
#include "sound_files.h"

namespace {

SoundLayerSettings Loopback() {
  SoundLayerSettings settings;
  settings.output = kSoundOutputLoopback;
  return settings;
}

class SoundTest : public testing::Test {
 protected:
  // The layer settings outlive a test, so the defaults go back here. TearDown runs before the
  // members are destroyed, so manager_ may still be alive at this point.
  void TearDown() override { SetSoundLayerSettings(SoundLayerSettings()); }
  // The settings go in first because the SoundManager constructor is what acts on them. The new
  // manager is built before reset() deletes an old one, so a test that starts twice must call
  // manager_.reset() in between, or two would exist at once.
  void Start(const SoundLayerSettings& settings = Loopback()) {
    SetSoundLayerSettings(settings);
    manager_.reset(new SoundManager);
  }
  // Each call overwrites the same file, whose name has no extension to tell the format by. The
  // caller owns the returned sample, which is null when loading fails.
  SoundSample* Load(const std::vector<uint8_t>& bytes, float volume = 1,
                    bool keep_compressed = false) {
    WriteBytes("sound", bytes);
    InputStream input("sound");
    return SoundSample::Load(input, keep_compressed, volume);
  }
  std::vector<float> Mix(int frames) { return Render(manager_->GetSystem(), frames); }

  // Members are destroyed in reverse order: the manager goes first, then the working directory
  // moves back, and only then is the scratch directory removed.
  TempDir scratch_{"quarn-sound"};
  WorkingDirectory in_scratch_{scratch_.Path()};
  std::unique_ptr<SoundManager> manager_;
};

TEST_F(SoundTest, StartsAndIsTheOneSoundManager) {
  Start();
  EXPECT_TRUE(manager_->IsInitialized());
  EXPECT_EQ(sound_manager(), manager_.get());
  EXPECT_EQ(manager_->GetVolume(), 1.0f);
  manager_.reset();
  EXPECT_EQ(sound_manager(), nullptr);
}

TEST_F(SoundTest, StartUpFailuresLeaveSoundOff) {
  struct Case {
    const char* what;
    // The refused and the first accepted version differ by one, 0x00042405 against 0x00042406,
    // which pins the boundary exactly.
    unsigned version;
    int failed_inits;
    bool is_on;
  } cases[] = {
      {"the refused version", 0x00042405, 0, false},
      {"an older version", 0x00030000, 0, false},
      {"the first newer version", 0x00042406, 0, true},
      {"a first Init refused, the stereo retry works", 0, 1, true},
      {"both Inits refused", 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundLayerSettings settings = Loopback();
    settings.version = c.version;
    settings.failed_inits = c.failed_inits;
    Start(settings);
    EXPECT_EQ(manager_->IsInitialized(), c.is_on);
    SoundSample* sample = Load(MakeWav(Sine(kRate, 2, 0.5), 2));
    // A real load must agree with IsInitialized(), so the flag alone cannot pass the test.
    EXPECT_EQ(sample != nullptr, c.is_on);
    delete sample;
    manager_.reset();
  }
}

TEST_F(SoundTest, WithSoundOffEveryOperationDoesNothing) {
  SoundLayerSettings settings = Loopback();
  settings.version = 0x00040000;
  Start(settings);
  ASSERT_FALSE(manager_->IsInitialized());
  EXPECT_EQ(Load(MakeWav(Sine(100, 1, 0.5), 1)), nullptr);
  EXPECT_EQ(Load(MakeOgg(Sine(4000, 1, 0.5), 1), 1, true), nullptr);
  manager_->Think();
  manager_->SetVolume(0.25f);
  // The volume is remembered even though nothing can play.
  EXPECT_EQ(manager_->GetVolume(), 0.25f);
  manager_->PauseAll();
  manager_->UnpauseAll();
  manager_->StopAll();
  // No Play handed out 42, so the source names no playing channel and each call on it has to be
  // harmless.
  SoundSource source(42);
  source.Pause();
  source.Unpause();
  source.Stop();
  EXPECT_TRUE(source.IsStopped());
  EXPECT_FALSE(source.IsPaused());
}

TEST_F(SoundTest, DamagedTruncatedEmptyAndForeignFilesGiveNoSample) {
  Start();
  std::vector<uint8_t> wav = MakeWav(Sine(kRate / 10, 2, 0.5), 2);
  std::vector<uint8_t> ogg = MakeOgg(Sine(kRate / 10, 2, 0.5), 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}},
      {"truncated WAV", std::vector<uint8_t>(wav.begin(), wav.begin() + wav.size() / 2)},
      {"truncated Ogg header", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60)},
      {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}},
  };
  // Both loading modes must refuse each file, so the five cases make ten loads.
  for (const Case& c : cases)
    for (bool keep_compressed : {false, true})
      EXPECT_EQ(Load(c.bytes, 1, keep_compressed), nullptr) << c.what;
  InputStream missing("no such file");
  EXPECT_EQ(SoundSample::Load(missing, false, 1), nullptr);
}

TEST_F(SoundTest, SamplesPlayAtTheirVolumeFromWavAndOgg) {
  Start();
  std::vector<int16_t> samples = Sine(kRate, 2, 0.5);
  std::unique_ptr<SoundSample> wav(Load(MakeWav(samples, 2), 0.5f));
  ASSERT_NE(wav, nullptr);
  SoundSource source = wav->Play(false, false);
  std::vector<float> mix = Mix(4096);
  // WAV data is lossless, so the mix is compared sample by sample with the input scaled by the
  // volume, 0.5.
  EXPECT_LT(MaxError(mix, 0, 0, 4096, samples, 2, 0, 0, 0.5), 1e-6);
  source.Stop();
  EXPECT_TRUE(source.IsStopped());

  std::vector<uint8_t> ogg = MakeOgg(samples, 2);
  for (bool keep_compressed : {false, true}) {
    std::unique_ptr<SoundSample> sample(Load(ogg, 0.5f, keep_compressed));
    ASSERT_NE(sample, nullptr);
    source = sample->Play(false, false);
    // Vorbis is lossy, so only the level is compared: amplitude 0.5 at volume 0.5 peaks at 0.25,
    // and a sine's RMS is its peak over the square root of 2, about 0.177.
    EXPECT_NEAR(Rms(Mix(8192), 0, 0, 8192), 0.5 * 0.5 / std::sqrt(2.0), 0.01) << keep_compressed;
    source.Stop();
  }
}

TEST_F(SoundTest, SourcesLoopPauseAndReportStopped) {
  Start();
  const int kLength = kRate / 10;
  std::unique_ptr<SoundSample> sample(Load(MakeWav(Sine(kLength, 2, 0.5), 2)));
  ASSERT_NE(sample, nullptr);

  SoundSource once = sample->Play(false, false);
  SoundSource looped = sample->Play(true, false);
  SoundSource paused = sample->Play(false, true);
  EXPECT_TRUE(paused.IsPaused());
  EXPECT_FALSE(once.IsPaused());
  // Mixing is what moves time on here. Three lengths are enough to end the single play, while the
  // loop wraps round and the paused source stays at its start.
  Mix(3 * kLength);
  manager_->Think();
  EXPECT_TRUE(once.IsStopped());  // finished
  EXPECT_FALSE(looped.IsStopped());
  EXPECT_FALSE(paused.IsStopped());
  paused.Unpause();
  EXPECT_FALSE(paused.IsPaused());
  // The unpaused source still has its whole length to play, and the 16 extra frames carry it past
  // the end. There is no Think() this time, so IsStopped() has to notice the end without one.
  Mix(kLength + 16);
  EXPECT_TRUE(paused.IsStopped());
  EXPECT_FALSE(looped.IsStopped());
  looped.Stop();
  EXPECT_TRUE(looped.IsStopped());
  EXPECT_LT(Rms(Mix(2048), 0, 0, 2048), 1e-6);

  // A default-constructed source counts as stopped, and calls on it do nothing.
  SoundSource none;
  EXPECT_TRUE(none.IsStopped());
  EXPECT_FALSE(none.IsPaused());
  none.Stop();
  none.Unpause();
}

TEST_F(SoundTest, ManagerVolumePauseAndStopAllReachEveryChannel) {
  Start();
  std::vector<int16_t> samples = Sine(kRate, 2, 0.8);
  std::unique_ptr<SoundSample> sample(Load(MakeWav(samples, 2), 0.1f));
  std::vector<SoundSource> sources;
  // All ten start between two mixes, so they run in phase and their amplitudes simply add up.
  for (int i = 0; i < 10; i++) sources.push_back(sample->Play(true, false));
  manager_->SetVolume(0.5f);
  // The gain is 10 * 0.1 * 0.5 = 0.5, so the 0.8 sine peaks at 0.4, well below full scale, and
  // clipping cannot disturb the comparison.
  EXPECT_LT(MaxError(Mix(4096), 0, 0, 4096, samples, 2, 0, 0, 10 * 0.1 * 0.5), 1e-5);
  manager_->PauseAll();
  EXPECT_LT(Rms(Mix(2048), 0, 0, 2048), 1e-6);
  // Silence alone would also fit stopped channels; paused ones must still report that they are not
  // stopped.
  for (const SoundSource& s : sources) EXPECT_FALSE(s.IsStopped());
  manager_->UnpauseAll();
  // The full level would be about 0.28 RMS, so 0.1 only asks that the sound is back.
  EXPECT_GT(Rms(Mix(2048), 0, 0, 2048), 0.1);
  manager_->StopAll();
  for (const SoundSource& s : sources) EXPECT_TRUE(s.IsStopped());
  EXPECT_LT(Rms(Mix(2048), 0, 0, 2048), 1e-6);
}

TEST_F(SoundTest, AllChannelsBusyANewPlayTakesTheOldest) {
  Start();
  std::unique_ptr<SoundSample> sample(Load(MakeWav(Sine(kRate, 1, 0.5), 1)));
  std::vector<SoundSource> sources;
  // Nothing is mixed between the plays, so no sound can end by itself. The 129th play has to take
  // the channel of the first, whose source must then read as stopped although that channel is busy
  // with the new sound.
  for (int i = 0; i < 129; i++) sources.push_back(sample->Play(false, false));
  EXPECT_TRUE(sources[0].IsStopped());
  for (int i = 1; i < 129; i++) EXPECT_FALSE(sources[i].IsStopped()) << i;
}

TEST_F(SoundTest, WithoutADeviceSoundStaysOnAndThinkLetsChannelsFinish) {
  SoundLayerSettings settings;
  settings.output = kSoundOutputClocked;
  settings.clock_micro = FakeClock;
  Start(settings);
  ASSERT_TRUE(manager_->IsInitialized());
  std::unique_ptr<SoundSample> sample(Load(MakeWav(Sine(kRate / 4, 2, 0.5), 2)));  // 250 ms
  SoundSource source = sample->Play(false, false);
  // Twelve steps of 16667 microseconds make about 200 ms, short of the sample's 250 ms. The six
  // steps after them bring the total to about 300 ms, past its end.
  for (int frame = 0; frame < 12; frame++) {
    gFakeMicro += 16667;
    manager_->Think();
  }
  EXPECT_FALSE(source.IsStopped());
  for (int frame = 0; frame < 6; frame++) {
    gFakeMicro += 16667;
    manager_->Think();
  }
  EXPECT_TRUE(source.IsStopped());
}

}  // namespace
