// The System owns the one SoundManager: made by System::Init, updated by System::Think,
// released at shutdown.
#include <gtest/gtest.h>

#include <memory>

#include "Kest/InputStream.h"
#include "Kest/Sound.h"
#include "Kest/System.h"
#include "SoundSystem.h"
#include "sound_files.h"

namespace {

TEST(SystemSound, InitMakesThinkUpdatesAndShutDownReleasesTheSoundManager) {
  TempDir scratch("quarn-sound");
  WorkingDirectory in_scratch(scratch.Path());
  SoundLayerSettings settings;
  settings.output = kSoundOutputClocked;  // as with no sound hardware
  settings.clock_micro = FakeClock;
  // This must come before System::Init(), which constructs the SoundManager under these settings.
  SetSoundLayerSettings(settings);
  System::Init();
  ASSERT_NE(system()->GetSoundManager(), nullptr);
  EXPECT_EQ(sound_manager(), system()->GetSoundManager());
  ASSERT_TRUE(sound_manager()->IsInitialized());

  WriteBytes("beep.wav", MakeWav(Sine(kRate / 10, 1, 0.5), 1));
  InputStream input("beep.wav");
  std::unique_ptr<SoundSample> sample(SoundSample::Load(input, false, 1));
  ASSERT_NE(sample, nullptr);
  SoundSource source = sample->Play(false, false);
  // The clock has not moved since Play(), so this update must leave the beep playing.
  system()->Think();
  EXPECT_FALSE(source.IsStopped());
  // The beep lasts 100 ms and the clock jumps 200 ms, so the next Think() finds it finished.
  gFakeMicro += 200000;
  system()->Think();
  EXPECT_TRUE(source.IsStopped());

  // The sample is released while the SoundManager still exists, since ShutDown() destroys the
  // manager.
  sample.reset();
  System::ShutDown();
  EXPECT_EQ(sound_manager(), nullptr);
  SetSoundLayerSettings(SoundLayerSettings());
}

}  // namespace
