// The layer on a real OpenAL device: the null backend, chosen before OpenAL is first
// used in this process. The mix runs on OpenAL's own thread at the pace of real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SoundSystem.h"
#include "sound_files.h"

namespace {

TEST(SoundDevice, PlaysOnTheDefaultDeviceAndChannelsFinishInRealTime) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  SoundSystem* system = nullptr;
  ASSERT_EQ(SoundSystem::Create(&system), kSoundOk);
  unsigned caps = 99;
  SoundSpeakerMode mode = kSpeakerModeRaw;
  ASSERT_EQ(system->GetDriverCaps(0, &caps, nullptr, nullptr, &mode), kSoundOk);
  EXPECT_EQ(caps, 0u);  // a device: nothing emulated
  EXPECT_EQ(mode, kSpeakerModeStereo);
  ASSERT_EQ(system->SetSpeakerMode(mode), kSoundOk);
  ASSERT_EQ(system->Init(128, 0, nullptr), kSoundOk);
  EXPECT_FALSE(system->IsClockedOutput());

  std::vector<uint8_t> wav = MakeWav(Sine(kRate / 10, 2, 0.5), 2);
  std::vector<uint8_t> ogg = MakeOgg(Sine(kRate / 2, 2, 0.5), 2);
  SoundId sounds[2];
  ASSERT_EQ(system->CreateSound(wav.data(), unsigned(wav.size()),
                                kSoundModeSoftware | kSoundModeOpenMemory, &sounds[0]),
            kSoundOk);
  ASSERT_EQ(system->CreateSound(
                ogg.data(), unsigned(ogg.size()),
                kSoundModeSoftware | kSoundModeOpenMemory | kSoundModeCreateCompressed, &sounds[1]),
            kSoundOk);
  SoundChannelId channels[2];
  for (int i = 0; i < 2; i++)
    ASSERT_EQ(system->PlaySound(kSoundChannelFree, sounds[i], false, &channels[i]), kSoundOk);
  auto start = std::chrono::steady_clock::now();
  bool is_playing[2] = {true, true};
  while ((is_playing[0] || is_playing[1]) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    system->Update();
    for (int i = 0; i < 2; i++) system->IsChannelPlaying(channels[i], &is_playing[i]);
  }
  EXPECT_FALSE(is_playing[0]);
  EXPECT_FALSE(is_playing[1]);
  // Not before their length: 0.1 s and 0.5 s.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  system->Release();
}

}  // namespace
