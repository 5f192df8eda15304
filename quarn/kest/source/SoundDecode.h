// The sound layer's decoders: sound files held in memory into 16-bit PCM.
#ifndef KEST_SOUND_DECODE_H
#define KEST_SOUND_DECODE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Interleaved signed 16-bit samples of one or two channels.
struct SoundPcm {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
};

// The most samples a sound decodes into (512 MB): a bound on what a file can make us allocate.
constexpr size_t kMaxSoundSamples = size_t(1) << 28;

// WAV: a RIFF WAVE file of 8- or 16-bit PCM, mono or stereo, at least one frame long.
bool IsWav(const uint8_t* data, size_t size);
bool ReadWav(const uint8_t* data, size_t size, SoundPcm* pcm);

// Ogg Vorbis, mono or stereo, through libvorbisfile over the bytes in memory.
bool IsVorbis(const uint8_t* data, size_t size);
bool DecodeVorbis(const uint8_t* data, size_t size, SoundPcm* pcm);

// The bytes up to the end of the last Ogg page. What follows is no audio, and the
// decoder must never see it: its open searches back from the end of what it is given,
// in time that grows with the square of the bytes after the last page, and it checks
// every page that a header in junk claims. The search here is one pass: the pages',
// with at most a page's length after the last one looked at, and no more bytes in
// checksums that fail than the pages found and a page's length. summed, when given,
// receives the bytes checksummed.
size_t VorbisExtent(const uint8_t* data, size_t size, size_t* summed = nullptr);

// A sound decoded while it plays: each playing channel has its own.
class SoundStream {
 public:
  virtual ~SoundStream() {}
  // Up to max_frames whole frames into samples; 0 at the end or on damaged data.
  virtual int Read(int16_t* samples, int max_frames) = 0;
  virtual bool Rewind() = 0;
  int GetRate() const { return rate_; }
  int GetChannels() const { return channels_; }

 protected:
  int rate_ = 0;
  int channels_ = 0;
};

// Null unless the bytes hold an Ogg Vorbis file that DecodeVorbis would accept. Opened
// at every play, so the bytes are kept as they end at VorbisExtent.
std::unique_ptr<SoundStream> OpenVorbisStream(std::shared_ptr<const std::vector<uint8_t>> bytes);

#endif  // KEST_SOUND_DECODE_H
