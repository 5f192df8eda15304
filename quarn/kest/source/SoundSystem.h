// The library's sound layer over OpenAL Soft: a sound system with a fixed number of
// channels, sounds made from files held in memory (decoded at once or while playing),
// channels with volume and pause, and a master channel group. Every call returns a
// SoundResult; nothing here is fatal. Only the Sound*.cpp files know OpenAL.
#ifndef KEST_SOUND_SYSTEM_H
#define KEST_SOUND_SYSTEM_H

#include <cstdint>
#include <memory>

enum SoundResult {
  kSoundOk = 0,
  kSoundErrInvalidParam,   // a bad argument, or a call out of order
  kSoundErrInvalidHandle,  // a channel that finished, was stopped or was taken by a newer play
  kSoundErrOutput,         // no output could be opened, or it refused the format asked for
  kSoundErrFormat,         // not a sound file this layer reads, or a damaged one
  kSoundErrMemory,
};

enum SoundSpeakerMode {
  kSpeakerModeRaw,
  kSpeakerModeMono,
  kSpeakerModeStereo,
  kSpeakerModeQuad,
  kSpeakerModeSurround,
  kSpeakerMode5Point1,
  kSpeakerMode7Point1,
};

// The layer's version, as major.minor.patch in 16.8.8 bits.
constexpr unsigned kSoundLayerVersion = 0x00050000;

// Driver caps: the output is mixed in software with no device behind it.
constexpr unsigned kSoundCapsHardwareEmulated = 0x2;

// Sound modes; a mode without kSoundModeCreateCompressed decodes the whole sound at once.
constexpr unsigned kSoundModeSoftware = 0x40;
constexpr unsigned kSoundModeCreateCompressed = 0x200;  // Ogg Vorbis: decoded while playing
constexpr unsigned kSoundModeOpenMemory = 0x800;        // the data is the file's bytes

// PlaySound's channel index: take a free channel (or the oldest busy one).
constexpr int kSoundChannelFree = -1;

// Channels and sounds are named by ids that are never reused in a process, so a stale
// id is refused rather than reaching another channel. 0 is no channel or sound.
typedef uint32_t SoundChannelId;
typedef uint32_t SoundId;

// Where the mix goes. Auto: the default device, else (no sound hardware) a device of our
// own rendered in step with the clock to nowhere, so channels still advance and finish.
// Clocked: that device at once. Loopback: nothing renders but RenderLoopback (for tests).
enum SoundOutput { kSoundOutputAuto, kSoundOutputClocked, kSoundOutputLoopback };

// Settings read by SoundSystem::Create; they let tests drive the start-up paths.
struct SoundLayerSettings {
  SoundOutput output = kSoundOutputAuto;
  int64_t (*clock_micro)() = nullptr;  // the clocked output's clock; null: a monotonic clock
  unsigned version = 0;                // reported in place of kSoundLayerVersion when non-zero
  int failed_inits = 0;                // the next Init calls that fail as a refused format would
};
void SetSoundLayerSettings(const SoundLayerSettings& settings);
const SoundLayerSettings& GetSoundLayerSettings();

class SoundSystem;

// The group every channel plays in: its volume scales and its pause holds them all.
class SoundChannelGroup {
 public:
  SoundResult SetVolume(float volume);
  SoundResult GetVolume(float* volume);
  SoundResult SetPaused(bool is_paused);
  SoundResult GetPaused(bool* is_paused);
  // The channels now playing (or paused), oldest first.
  SoundResult GetNumChannels(int* count);
  SoundResult GetChannel(int index, SoundChannelId* channel);

 private:
  friend class SoundSystem;
  explicit SoundChannelGroup(SoundSystem* system) : system_(system) {}
  SoundSystem* system_;
};

class SoundSystem {
 public:
  static SoundResult Create(SoundSystem** system);
  // Stops everything and frees every sound; the system is deleted.
  SoundResult Release();

  SoundResult GetVersion(unsigned* version);
  SoundResult GetDriverCaps(int driver, unsigned* caps, int* min_frequency, int* max_frequency,
                            SoundSpeakerMode* speaker_mode);
  SoundResult SetSpeakerMode(SoundSpeakerMode speaker_mode);
  SoundResult SetDSPBufferSize(unsigned buffer_length, int num_buffers);
  SoundResult Init(int max_channels, unsigned flags, void* extra_driver_data);
  // Once a frame: refills the channels decoded while playing, retires finished ones and,
  // for the clocked output, renders the time gone by.
  SoundResult Update();

  // A sound from the bytes of a WAV or Ogg Vorbis file; the layer keeps its own copy.
  SoundResult CreateSound(const void* data, unsigned size, unsigned mode, SoundId* sound);
  SoundResult ReleaseSound(SoundId sound);
  SoundResult SetSoundLoopCount(SoundId sound, int loop_count);  // -1 forever, 0 once

  SoundResult PlaySound(int channel_index, SoundId sound, bool is_paused, SoundChannelId* channel);
  SoundResult GetMasterChannelGroup(SoundChannelGroup** group);

  SoundResult StopChannel(SoundChannelId channel);
  SoundResult SetChannelVolume(SoundChannelId channel, float volume);
  SoundResult GetChannelVolume(SoundChannelId channel, float* volume);
  SoundResult SetChannelPaused(SoundChannelId channel, bool is_paused);
  SoundResult GetChannelPaused(SoundChannelId channel, bool* is_paused);
  SoundResult IsChannelPlaying(SoundChannelId channel, bool* is_playing);

  // The loopback output's mix: frames of interleaved float samples, GetOutputChannels each.
  SoundResult RenderLoopback(float* samples, int frames);
  SoundResult GetOutputFormat(int* rate, int* channels);
  bool IsClockedOutput() const;

  struct Impl;

 private:
  friend class SoundChannelGroup;
  SoundSystem();
  ~SoundSystem();
  std::unique_ptr<Impl> impl_;
  SoundChannelGroup master_group_;
};

#endif  // KEST_SOUND_SYSTEM_H
