// SoundManager, SoundSample and SoundSource over the sound layer (SoundSystem.h).
#include "Kest/Sound.h"

#include <cstdlib>
#include <vector>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "SoundSystem.h"

namespace {

// Sound systems of this version or older are refused.
constexpr unsigned kRefusedSoundVersion = 0x00042405;
constexpr int kNumChannels = 128;

// Samples and sources look the system up through this on each call, so once the manager is gone
// they find null and do nothing.
SoundManager* gSoundManager = nullptr;

SoundSystem* GetSoundSystem() {
  return gSoundManager != nullptr ? gSoundManager->GetSystem() : nullptr;
}

// The start-up calls in order; the name of the first that fails, or null.
const char* StartSoundSystem(SoundSystem* system) {
  // The order matters: the layer refuses SetSpeakerMode and SetDSPBufferSize once Init has
  // succeeded, and both depend on what GetDriverCaps reports.
  unsigned version = 0;
  if (system->GetVersion(&version) != kSoundOk || version <= kRefusedSoundVersion)
    return "the version check";
  unsigned caps = 0;
  SoundSpeakerMode speaker_mode = kSpeakerModeStereo;
  if (system->GetDriverCaps(0, &caps, nullptr, nullptr, &speaker_mode) != kSoundOk)
    return "GetDriverCaps";
  if (system->SetSpeakerMode(speaker_mode) != kSoundOk) return "SetSpeakerMode";
  // The && makes the call only when the caps report emulation; with a real device the layer's
  // default buffer size stays.
  if ((caps & kSoundCapsHardwareEmulated) && system->SetDSPBufferSize(1024, 10) != kSoundOk)
    return "SetDSPBufferSize";
  if (system->Init(kNumChannels, 0, nullptr) == kSoundOk) return nullptr;
  // The output may refuse the mode it reported: plain stereo is the fallback.
  if (system->SetSpeakerMode(kSpeakerModeStereo) != kSoundOk) return "SetSpeakerMode";
  if (system->Init(kNumChannels, 0, nullptr) != kSoundOk) return "Init";
  return nullptr;
}

}  // namespace

SoundManager* sound_manager() { return gSoundManager; }

SoundManager::SoundManager() : system_(nullptr), volume_(1.0f) {
  // Set even if start-up fails below: sound_manager() then gives a manager whose system_ is null,
  // and its methods skip the layer.
  gSoundManager = this;
  SoundSystem* system = nullptr;
  if (SoundSystem::Create(&system) != kSoundOk) {
    LOG("Sound is off: the sound system could not be made");
    return;
  }
  if (const char* failed = StartSoundSystem(system)) {
    LOG("Sound is off: %s failed", failed);
    system->Release();  // a half-started system is not kept
    return;
  }
  system_ = system;
  if (system_->IsClockedOutput()) LOG("No sound device: sounds play to no output");
  SetVolume(1.0f);
}

SoundManager::~SoundManager() {
  if (system_ != nullptr) system_->Release();
  system_ = nullptr;
  // A manager made later has taken the pointer over, so only the current one clears it.
  if (gSoundManager == this) gSoundManager = nullptr;
}

void SoundManager::Think() {
  if (system_ != nullptr) system_->Update();
}

void SoundManager::SetVolume(float volume) {
  // Kept as given, while the layer clamps what it applies: 1.5 is stored here but plays as 1.
  volume_ = volume;
  SoundChannelGroup* group;
  if (system_ != nullptr && system_->GetMasterChannelGroup(&group) == kSoundOk)
    group->SetVolume(volume);
}

void SoundManager::PauseAll() {
  SoundChannelGroup* group;
  if (system_ != nullptr && system_->GetMasterChannelGroup(&group) == kSoundOk)
    group->SetPaused(true);
}

void SoundManager::UnpauseAll() {
  SoundChannelGroup* group;
  if (system_ != nullptr && system_->GetMasterChannelGroup(&group) == kSoundOk)
    group->SetPaused(false);
}

// Stopping a channel takes it out of the group, so the channels are listed before any
// is stopped: stopping while walking the group by index would skip every other one.
void SoundManager::StopAll() {
  SoundChannelGroup* group;
  if (system_ == nullptr || system_->GetMasterChannelGroup(&group) != kSoundOk) return;
  int count = 0;
  group->GetNumChannels(&count);
  std::vector<SoundChannelId> channels;
  for (int i = 0; i < count; i++) {
    SoundChannelId channel;
    if (group->GetChannel(i, &channel) == kSoundOk) channels.push_back(channel);
  }
  for (SoundChannelId channel : channels) system_->StopChannel(channel);
}

// --- SoundSample ------------------------------------------------------------------

SoundSample* SoundSample::Load(InputStream& input, bool keep_compressed, float volume) {
  SoundSystem* system = GetSoundSystem();
  if (!input.IsValid() || system == nullptr) return nullptr;
  void* data = nullptr;
  // The buffer handed back is ours to free, whether or not CreateSound accepts it.
  int size = input.ReadAllData(&data);
  unsigned mode = kSoundModeSoftware | kSoundModeOpenMemory;
  if (keep_compressed) mode |= kSoundModeCreateCompressed;
  SoundId sound = 0;
  // With no data the result is an error, so both failures take the same path: free, which accepts
  // null, then a null sample.
  SoundResult result =
      data != nullptr ? system->CreateSound(data, unsigned(size), mode, &sound) : kSoundErrMemory;
  free(data);  // the layer keeps its own copy
  return result == kSoundOk ? new SoundSample(sound, volume) : nullptr;
}

SoundSample::~SoundSample() {
  // When the manager went first there is no system left, and its Release has already deleted the
  // sound's buffer.
  if (SoundSystem* system = GetSoundSystem()) system->ReleaseSound(sound_);
}

SoundSource SoundSample::Play(bool looped, bool start_paused) {
  SoundSystem* system = GetSoundSystem();
  if (system == nullptr) return SoundSource();
  // The loop count belongs to the sound, not to the channel, so it is set before each play: -1
  // repeats forever, 0 plays once. Channels already playing keep the count they started with.
  system->SetSoundLoopCount(sound_, looped ? -1 : 0);
  SoundChannelId channel = 0;
  if (system->PlaySound(kSoundChannelFree, sound_, start_paused, &channel) != kSoundOk)
    return SoundSource();
  // PlaySound starts every channel at volume 1, so the sample's own volume has to be applied after
  // each play.
  system->SetChannelVolume(channel, volume_);
  return SoundSource(channel);
}

// --- SoundSource ------------------------------------------------------------------

void SoundSource::Stop() {
  // A source holds just a channel id. Once that sound has ended or lost its channel, the layer no
  // longer finds the id and the call changes nothing, even if the channel now plays another sound.
  SoundSystem* system = GetSoundSystem();
  if (system != nullptr && channel_ != 0) system->StopChannel(channel_);
}

// A paused sound is not stopped. The layer answers a finished or unknown id with an error, which
// counts as stopped here, as does having no system.
bool SoundSource::IsStopped() const {
  SoundSystem* system = GetSoundSystem();
  bool is_playing = false;
  if (system == nullptr || channel_ == 0 ||
      system->IsChannelPlaying(channel_, &is_playing) != kSoundOk)
    return true;
  return !is_playing;
}

void SoundSource::Pause() {
  SoundSystem* system = GetSoundSystem();
  if (system != nullptr && channel_ != 0) system->SetChannelPaused(channel_, true);
}

void SoundSource::Unpause() {
  SoundSystem* system = GetSoundSystem();
  if (system != nullptr && channel_ != 0) system->SetChannelPaused(channel_, false);
}

// Reports only the source's own pause: after PauseAll alone this is still false.
bool SoundSource::IsPaused() const {
  SoundSystem* system = GetSoundSystem();
  bool is_paused = false;
  if (system == nullptr || channel_ == 0 ||
      system->GetChannelPaused(channel_, &is_paused) != kSoundOk)
    return false;
  return is_paused;
}
