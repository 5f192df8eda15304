// The sound layer, heard through OpenAL Soft's loopback output, rendered offline.
#include <gtest/gtest.h>

#include <cmath>

#include "SoundSystem.h"
#include "sound_files.h"

namespace {

// Plays generated sounds through SoundSystem and compares the rendered frames with the samples
// that went in. The SoundLayer fixture sets up a loopback system with 128 channels; its tests load
// a file, play it, call Render to advance time by an exact number of frames, and then check both
// the mix and the channel's state. Since nothing moves between renders, positions can be checked
// to the frame. The last test goes without the fixture and drives the clocked output by a fake
// clock instead.
constexpr unsigned kDecoded = kSoundModeSoftware | kSoundModeOpenMemory;
constexpr unsigned kCompressed = kDecoded | kSoundModeCreateCompressed;
// One 16-bit step is 1 / 32768, about 3e-5, so this tolerance lets through no error of a whole
// step.
constexpr double kExact = 1e-6;

class SoundLayer : public testing::Test {
 protected:
  // The settings must be in place before Create. A failed ASSERT here skips the test body but not
  // TearDown, which is why that checks system_ for null.
  void SetUp() override {
    SoundLayerSettings settings;
    settings.output = kSoundOutputLoopback;
    SetSoundLayerSettings(settings);
    ASSERT_EQ(SoundSystem::Create(&system_), kSoundOk);
    ASSERT_EQ(system_->Init(128, 0, nullptr), kSoundOk);
    ASSERT_EQ(system_->GetMasterChannelGroup(&master_), kSoundOk);
  }
  void TearDown() override {
    if (system_ != nullptr) system_->Release();
    SetSoundLayerSettings(SoundLayerSettings());
  }
  // Uses EXPECT because ASSERT cannot return from a function with a value; a failed load gives
  // back 0. Several tests pass a temporary with kDecoded, so a decoded sound must not need the
  // bytes once CreateSound has returned.
  SoundId Load(const std::vector<uint8_t>& bytes, unsigned mode = kDecoded, int loop_count = 0) {
    SoundId sound = 0;
    EXPECT_EQ(system_->CreateSound(bytes.data(), unsigned(bytes.size()), mode, &sound), kSoundOk);
    EXPECT_EQ(system_->SetSoundLoopCount(sound, loop_count), kSoundOk);
    return sound;
  }
  // The volume is set after the sound starts, yet no frame is heard at another level, because
  // nothing is mixed until the next Render.
  SoundChannelId Play(SoundId sound, float volume = 1, bool is_paused = false) {
    SoundChannelId channel = 0;
    EXPECT_EQ(system_->PlaySound(kSoundChannelFree, sound, is_paused, &channel), kSoundOk);
    EXPECT_EQ(system_->SetChannelVolume(channel, volume), kSoundOk);
    return channel;
  }
  // The result code is ignored on purpose: for a handle that is no longer valid the answer stays
  // false, so finished, stopped and replaced channels look alike.
  bool IsPlaying(SoundChannelId channel) {
    bool is_playing = false;
    system_->IsChannelPlaying(channel, &is_playing);
    return is_playing;
  }
  // The file with something after it, decoded at once or kept compressed, sounds
  // exactly as the file alone, its loop included.
  void ExpectSoundsAsTheFileAlone(const std::vector<uint8_t>& ogg, int frames,
                                  const uint8_t* tailed, size_t size) {
    // Loop count 1 means two passes. The render goes 4096 frames beyond them, so the first sound
    // has ended before the second starts, and the end of the sound is compared too.
    for (unsigned mode : {kDecoded, kCompressed}) {
      SCOPED_TRACE(mode == kDecoded ? "decoded" : "compressed");
      SoundId alone = Load(ogg, mode, 1), with_tail = 0;
      ASSERT_EQ(system_->CreateSound(tailed, unsigned(size), mode, &with_tail), kSoundOk);
      ASSERT_EQ(system_->SetSoundLoopCount(with_tail, 1), kSoundOk);
      Play(alone);
      std::vector<float> want = Render(system_, 2 * frames + 4096);
      SoundChannelId channel = Play(with_tail);
      std::vector<float> got = Render(system_, 2 * frames + 4096);
      EXPECT_EQ(want, got);
      EXPECT_GT(Rms(got, 0, frames, 2 * frames), 0.2);  // played twice
      system_->Update();
      EXPECT_FALSE(IsPlaying(channel));
    }
  }
  // Starts at -1, so a call that writes nothing cannot pass for an empty group.
  int CountChannels() {
    int n = -1;
    master_->GetNumChannels(&n);
    return n;
  }

  SoundSystem* system_ = nullptr;
  SoundChannelGroup* master_ = nullptr;
};

TEST_F(SoundLayer, PlaysAtItsChannelVolumeExactly) {
  std::vector<int16_t> stereo = Sine(kRate, 2, 0.8);
  SoundChannelId channel = Play(Load(MakeWav(stereo, 2)), 0.5f);
  std::vector<float> mix = Render(system_, 8192);
  EXPECT_LT(MaxError(mix, 0, 0, 8192, stereo, 2, 0, 0, 0.5), kExact);
  // Sine makes channel 1 half as loud as channel 0, so exchanged sides would fail here.
  EXPECT_LT(MaxError(mix, 1, 0, 8192, stereo, 2, 1, 0, 0.5), kExact);
  EXPECT_NEAR(Rms(mix, 0, 0, 8192), 0.5 * 0.8 / std::sqrt(2.0), 0.002);
  EXPECT_TRUE(IsPlaying(channel));

  // A mono sound is heard at its own level on both sides.
  std::vector<int16_t> mono = Sine(kRate, 1, 0.6);
  // Without this the stereo sound, a second long, would still be in the mix.
  system_->StopChannel(channel);
  Play(Load(MakeWav(mono, 1)), 0.25f);
  mix = Render(system_, 4096);
  EXPECT_LT(MaxError(mix, 0, 0, 4096, mono, 1, 0, 0, 0.25), kExact);
  EXPECT_LT(MaxError(mix, 1, 0, 4096, mono, 1, 0, 0, 0.25), kExact);
}

// The wave repeats every 100 frames, and the pause comes at frame 4096, 96 frames into a period. A
// restart from frame 0, or a position that ran on to 12288 during the pause, would be out of phase
// and fail the comparison.
TEST_F(SoundLayer, PauseGivesSilenceAndUnpauseResumesWhereItWas) {
  std::vector<int16_t> samples = Sine(kRate, 2, 0.5);
  SoundChannelId channel = Play(Load(MakeWav(samples, 2)));
  Render(system_, 4096);
  ASSERT_EQ(system_->SetChannelPaused(channel, true), kSoundOk);
  std::vector<float> mix = Render(system_, 8192);
  EXPECT_LT(Rms(mix, 0, 0, 8192), kExact);
  bool is_paused = false;
  EXPECT_EQ(system_->GetChannelPaused(channel, &is_paused), kSoundOk);
  EXPECT_TRUE(is_paused);
  EXPECT_TRUE(IsPlaying(channel));  // paused is not finished

  ASSERT_EQ(system_->SetChannelPaused(channel, false), kSoundOk);
  mix = Render(system_, 4096);
  EXPECT_LT(MaxError(mix, 0, 0, 4096, samples, 2, 0, 4096, 1.0), kExact);

  // Started paused: silent until unpaused, then from its first frame.
  system_->StopChannel(channel);
  // A fresh sound and channel, so the position left by the first half plays no part.
  channel = Play(Load(MakeWav(samples, 2)), 1.0f, true);
  EXPECT_LT(Rms(Render(system_, 2048), 0, 0, 2048), kExact);
  system_->SetChannelPaused(channel, false);
  mix = Render(system_, 2048);
  EXPECT_LT(MaxError(mix, 0, 0, 2048, samples, 2, 0, 0, 1.0), kExact);
}

// The stop must silence the very next frame. It also makes the id invalid, so a second stop and a
// volume change are refused instead of ignored.
TEST_F(SoundLayer, StopEndsTheChannel) {
  SoundChannelId channel = Play(Load(MakeWav(Sine(kRate, 2, 0.5), 2)));
  Render(system_, 1024);
  ASSERT_EQ(system_->StopChannel(channel), kSoundOk);
  EXPECT_LT(Rms(Render(system_, 4096), 0, 0, 4096), kExact);
  EXPECT_FALSE(IsPlaying(channel));
  EXPECT_EQ(system_->StopChannel(channel), kSoundErrInvalidHandle);
  EXPECT_EQ(system_->SetChannelVolume(channel, 1), kSoundErrInvalidHandle);
  EXPECT_EQ(CountChannels(), 0);
}

// The loop count is the number of repeats after the first pass: 2 gives three passes, 13230 of the
// 52920 frames rendered, and -1 never ends. One pass holds 44.1 periods of the wave, so the seam
// is a jump, and a frame lost or added there shows up as an error.
TEST_F(SoundLayer, FinishedSoundsReportStoppedAndLoopsPlayOnAsCounted) {
  const int kLength = kRate / 10;
  std::vector<int16_t> samples = Sine(kLength, 2, 0.5);
  std::vector<uint8_t> wav = MakeWav(samples, 2);
  struct Case {
    int loop_count;
    int plays;  // -1: forever
  } cases[] = {{0, 1}, {2, 3}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop_count);
    SoundChannelId channel = Play(Load(wav, kDecoded, c.loop_count));
    int frames = 12 * kLength;
    std::vector<float> mix = Render(system_, frames);
    system_->Update();
    int heard = c.plays < 0 ? frames : c.plays * kLength;
    EXPECT_LT(MaxError(mix, 0, 0, heard, samples, 2, 0, 0, 1.0), kExact);
    EXPECT_LT(Rms(mix, 0, heard, frames), kExact);
    EXPECT_EQ(IsPlaying(channel), c.plays < 0);
    // Needed for the endless loop, which would otherwise still be counted after the cases.
    system_->StopChannel(channel);
  }
  EXPECT_EQ(CountChannels(), 0);
}

// The volumes multiply: with the master at 0.5 the first sound is heard at 0.5 and the second,
// itself at 0.5, at 0.25.
TEST_F(SoundLayer, MasterVolumeScalesAndMasterPauseHoldsEveryChannel) {
  std::vector<int16_t> a = Sine(kRate, 2, 0.4, 441), b = Sine(kRate, 2, 0.4, 882);
  SoundChannelId first = Play(Load(MakeWav(a, 2)), 1.0f);
  Play(Load(MakeWav(b, 2)), 0.5f);
  ASSERT_EQ(master_->SetVolume(0.5f), kSoundOk);
  std::vector<float> mix = Render(system_, 4096);
  double worst = 0;
  for (int i = 0; i < 4096; i++)
    worst = std::max(worst, std::fabs(mix[2 * i] - 0.5 * (a[2 * i] + 0.5 * b[2 * i]) / 32768));
  EXPECT_LT(worst, kExact);

  ASSERT_EQ(master_->SetPaused(true), kSoundOk);
  EXPECT_LT(Rms(Render(system_, 4096), 0, 0, 4096), kExact);
  bool is_paused = true;
  system_->GetChannelPaused(first, &is_paused);
  EXPECT_FALSE(is_paused);  // the channel's own flag is untouched
  // A channel that is paused itself stays paused when the group resumes.
  system_->SetChannelPaused(first, true);
  master_->SetPaused(false);
  mix = Render(system_, 4096);
  // Only b is heard, as the first channel is now paused itself. It goes on from frame 4096, where
  // the master pause caught it; had it run on to 8192, the phase would differ, since 882 Hz
  // repeats every 50 frames.
  EXPECT_LT(MaxError(mix, 0, 0, 4096, b, 2, 0, 4096, 0.25), kExact);
  // A paused channel still counts as in use.
  EXPECT_EQ(CountChannels(), 2);
}

TEST_F(SoundLayer, PlaysOnAllChannelsAtOnceAndANewPlayTakesTheOldest) {
  std::vector<int16_t> samples = Sine(kRate, 2, 0.9);
  SoundId sound = Load(MakeWav(samples, 2));
  std::vector<SoundChannelId> channels;
  // 128 equal plays at 1 / 128 add up to the sound at full level, and the peak of 0.9 leaves room
  // below clipping. The check allows 1e-4 in place of kExact because rounding adds up over that
  // many channels.
  for (int i = 0; i < 128; i++) channels.push_back(Play(sound, 1.0f / 128));
  EXPECT_EQ(CountChannels(), 128);
  std::vector<float> mix = Render(system_, 2048);
  EXPECT_LT(MaxError(mix, 0, 0, 2048, samples, 2, 0, 0, 1.0), 1e-4);
  for (SoundChannelId channel : channels) EXPECT_TRUE(IsPlaying(channel));

  // One play more than Init allowed for: it succeeds by ending the oldest channel, and the count
  // stays at 128.
  SoundChannelId newest = Play(sound, 1.0f / 128);
  EXPECT_FALSE(IsPlaying(channels[0]));
  EXPECT_TRUE(IsPlaying(channels[1]));
  EXPECT_TRUE(IsPlaying(newest));
  EXPECT_EQ(CountChannels(), 128);
  // The taken channel's old id reaches nothing.
  EXPECT_EQ(system_->StopChannel(channels[0]), kSoundErrInvalidHandle);
  EXPECT_TRUE(IsPlaying(newest));
  // The group lists its channels oldest first; the next play takes channels[1].
  SoundChannelId listed = 0;
  master_->GetChannel(0, &listed);
  EXPECT_EQ(listed, channels[1]);
  master_->GetChannel(127, &listed);
  EXPECT_EQ(listed, newest);
  Play(sound);
  EXPECT_FALSE(IsPlaying(channels[1]));
}

// Compares the two ways of keeping an Ogg file bit for bit, with no tolerance, so streaming may
// not differ from decoding at once even in rounding. The length goes 4096 frames past the end to
// cover the finish as well.
TEST_F(SoundLayer, OggKeptCompressedSoundsTheSameAsDecodedAndLoops) {
  const int kLength = kRate / 4;
  std::vector<uint8_t> ogg = MakeOgg(Sine(kLength, 2, 0.5), 2);
  SoundId decoded = Load(ogg, kDecoded), streamed = Load(ogg, kCompressed);
  SoundChannelId channel = Play(decoded, 0.7f);
  std::vector<float> want = Render(system_, kLength + 4096);
  system_->StopChannel(channel);
  channel = Play(streamed, 0.7f);
  std::vector<float> got = Render(system_, kLength + 4096);
  EXPECT_EQ(want, got);
  EXPECT_GT(Rms(got, 0, 0, kLength), 0.2);
  system_->Update();
  EXPECT_FALSE(IsPlaying(channel));

  // Looping, across many buffer refills, with one Update a "frame".
  SoundId looped = Load(ogg, kCompressed, -1);
  channel = Play(looped);
  std::vector<float> mix;
  // 60 steps of 735 frames are 44100, one second, in which the quarter-second sound is gone
  // through four times.
  for (int frame = 0; frame < 60; frame++) {
    system_->Update();
    std::vector<float> part = Render(system_, 735);
    mix.insert(mix.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(IsPlaying(channel));
  int frames = int(mix.size() / 2);
  EXPECT_GT(Rms(mix, 0, frames - 4096, frames), 0.2);
  // The second pass must start exactly at kLength, with no gap at the seam. ASSERT stops at the
  // first wrong frame instead of reporting up to 4096.
  for (int i = 0; i < 4096; i++) ASSERT_NEAR(mix[2 * (kLength + i)], mix[2 * i], kExact) << i;
}

// A file followed by a gigabyte of zeros, of which only the first 64 KB can be read
// (sound_files.h): it loads without reading the tail.
TEST_F(SoundLayer, OggWithALongTailOfZerosSoundsAsTheFileAlone) {
  const int kLength = kRate / 4;
  std::vector<uint8_t> ogg = MakeOgg(Sine(kLength, 2, 0.5), 2);
  // Beyond the first 64 KB of zeros the memory has no access, so a read there crashes the test
  // instead of just slowing it down.
  ZeroTail tailed(ogg, 64 * 1024, size_t(1) << 30);
  ExpectSoundsAsTheFileAlone(ogg, kLength, tailed.data(), tailed.size());
}

// Junk full of page headers after the file, with a real page of one byte every 64 KB
// (sound_files.h): neither the junk nor those pages are heard.
TEST_F(SoundLayer, OggWithTinyPagesInJunkAfterItSoundsAsTheFileAlone) {
  const int kLength = kRate / 4;
  std::vector<uint8_t> ogg = MakeOgg(Sine(kLength, 2, 0.5), 2);
  // 4 MB of tail holds 65 real pages, one per 64029 bytes. Their stream number differs from the
  // one MakeOgg uses, which is how they can be told from the sound's own pages.
  std::vector<uint8_t> tailed = WithTinyPageTail(ogg, 4 << 20);
  ExpectSoundsAsTheFileAlone(ogg, kLength, tailed.data(), tailed.size());
}

TEST_F(SoundLayer, RefusesBadSoundsCallsAndHandles) {
  std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
  SoundId sound = 0;
  EXPECT_EQ(system_->CreateSound(text.data(), unsigned(text.size()), kDecoded, &sound),
            kSoundErrFormat);
  EXPECT_EQ(system_->CreateSound(text.data(), 0, kDecoded, &sound), kSoundErrFormat);
  EXPECT_EQ(system_->CreateSound(text.data(), unsigned(text.size()), kCompressed, &sound),
            kSoundErrFormat);
  EXPECT_EQ(system_->CreateSound(nullptr, 10, kDecoded, &sound), kSoundErrInvalidParam);
  // Starts at a nonzero value so that the reset to 0 by the failed play can be seen; flag below
  // starts at true for the same reason.
  SoundChannelId channel = 1;
  EXPECT_EQ(system_->PlaySound(kSoundChannelFree, 12345, false, &channel), kSoundErrInvalidHandle);
  EXPECT_EQ(channel, 0u);
  EXPECT_EQ(system_->StopChannel(0), kSoundErrInvalidHandle);
  bool flag = true;
  EXPECT_EQ(system_->IsChannelPlaying(0, &flag), kSoundErrInvalidHandle);
  EXPECT_FALSE(flag);
  // SetUp has already called Init, so this is a second call on a running system, and so are the
  // two settings calls after it.
  EXPECT_EQ(system_->Init(128, 0, nullptr), kSoundErrInvalidParam);
  EXPECT_EQ(system_->SetDSPBufferSize(1024, 10), kSoundErrInvalidParam);
  EXPECT_EQ(system_->SetSpeakerMode(kSpeakerModeMono), kSoundErrInvalidParam);
  // A sound released while playing stops its channel first.
  SoundId wav = Load(MakeWav(Sine(kRate, 1, 0.5), 1));
  channel = Play(wav);
  EXPECT_EQ(system_->ReleaseSound(wav), kSoundOk);
  EXPECT_FALSE(IsPlaying(channel));
  EXPECT_EQ(system_->PlaySound(kSoundChannelFree, wav, false, &channel), kSoundErrInvalidHandle);
  // Volumes are clamped to [0, 1]; NaN is silence.
  channel = Play(Load(MakeWav(Sine(kRate, 1, 0.5), 1)));
  // Outside the valid range, so a value that was never written would fail the comparison.
  float volume = -1;
  for (float v : {2.0f, -1.0f, std::nanf("")}) {
    system_->SetChannelVolume(channel, v);
    system_->GetChannelVolume(channel, &volume);
    // The comparison with 1 is false for NaN as it is for -1, so both expect 0.
    EXPECT_EQ(volume, v > 1 ? 1.0f : 0.0f);
  }
}

// Sets up its own system, as the fixture's loopback output would take the place of the clock. No
// frames are rendered here: time passes only when gFakeMicro is raised, and the channels are asked
// for their state after an Update.
TEST(SoundLayerClocked, WithoutADeviceChannelsAdvanceWithTheClockAndFinish) {
  SoundLayerSettings settings;
  settings.output = kSoundOutputClocked;
  settings.clock_micro = FakeClock;
  SetSoundLayerSettings(settings);
  SoundSystem* system = nullptr;
  ASSERT_EQ(SoundSystem::Create(&system), kSoundOk);
  unsigned caps = 0;
  ASSERT_EQ(system->GetDriverCaps(0, &caps, nullptr, nullptr, nullptr), kSoundOk);
  EXPECT_EQ(caps, kSoundCapsHardwareEmulated);
  ASSERT_EQ(system->Init(128, 0, nullptr), kSoundOk);
  EXPECT_TRUE(system->IsClockedOutput());

  std::vector<uint8_t> wav = MakeWav(Sine(kRate / 5, 2, 0.5), 2);  // 200 ms
  std::vector<uint8_t> ogg = MakeOgg(Sine(kRate / 5, 2, 0.5), 2);
  SoundId sounds[2];
  ASSERT_EQ(system->CreateSound(wav.data(), unsigned(wav.size()), kDecoded, &sounds[0]), kSoundOk);
  ASSERT_EQ(system->CreateSound(ogg.data(), unsigned(ogg.size()), kCompressed, &sounds[1]),
            kSoundOk);
  SoundChannelId channels[2];
  bool is_playing[2];
  for (int i = 0; i < 2; i++) system->PlaySound(kSoundChannelFree, sounds[i], false, &channels[i]);
  // ms runs from 0 to 144, ten steps of 16 ms, so 160 ms have passed and both 200 ms sounds must
  // still be playing.
  for (int ms = 0; ms < 150; ms += 16) {
    gFakeMicro += 16000;
    system->Update();
  }
  for (int i = 0; i < 2; i++) {
    system->IsChannelPlaying(channels[i], &is_playing[i]);
    EXPECT_TRUE(is_playing[i]) << i;
  }
  // Takes the time to 260 ms in a single step, past the end of both sounds, so one late Update
  // must be enough to finish them.
  gFakeMicro += 100000;
  system->Update();
  for (int i = 0; i < 2; i++) {
    system->IsChannelPlaying(channels[i], &is_playing[i]);
    EXPECT_FALSE(is_playing[i]) << i;
  }
  // Rendering belongs to the loopback output and is refused here, even for zero frames.
  EXPECT_EQ(system->RenderLoopback(nullptr, 0), kSoundErrInvalidParam);
  system->Release();
  SetSoundLayerSettings(SoundLayerSettings());
}

}  // namespace
