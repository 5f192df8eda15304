// Sound: the one sound system, owned by the System; samples held in memory; and the
// channels they play on. With sound off (no sound system could start) every
// operation does nothing and no sample loads.
#ifndef KEST_SOUND_H
#define KEST_SOUND_H

#include <cstdint>

class InputStream;
class SoundSystem;

class SoundManager {
 public:
  // Starts the sound system with 128 channels, or leaves sound off; never fails outwardly.
  SoundManager();
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  bool IsInitialized() const { return system_ != nullptr; }
  SoundSystem* GetSystem() const { return system_; }
  float GetVolume() const { return volume_; }

  void Think();  // once a frame
  void SetVolume(float volume);
  void PauseAll();
  void UnpauseAll();
  void StopAll();

 private:
  SoundSystem* system_;
  float volume_;
};

// A playing channel, or none. A finished, stopped or taken channel reports stopped.
class SoundSource {
 public:
  SoundSource() : channel_(0) {}
  explicit SoundSource(uint32_t channel) : channel_(channel) {}
  virtual ~SoundSource() {}

  void Stop();
  bool IsStopped() const;
  void Pause();
  void Unpause();
  bool IsPaused() const;
  uint32_t GetChannel() const { return channel_; }

 private:
  uint32_t channel_;
};

// One sound in memory, decoded or kept compressed, with the volume of its every play.
class SoundSample {
 public:
  // Reads the rest of the stream (Ogg Vorbis or WAV); null on a bad stream, a file
  // that is not a sound, or with sound off.
  static SoundSample* Load(InputStream& input, bool keep_compressed, float volume);
  ~SoundSample();
  SoundSample(const SoundSample&) = delete;
  SoundSample& operator=(const SoundSample&) = delete;

  SoundSource Play(bool looped, bool start_paused);
  float GetVolume() const { return volume_; }

 private:
  SoundSample(uint32_t sound, float volume) : sound_(sound), volume_(volume) {}
  uint32_t sound_;
  float volume_;
};

// The System's sound manager; null before the System makes it and after it is gone.
SoundManager* sound_manager();

#endif  // KEST_SOUND_H
