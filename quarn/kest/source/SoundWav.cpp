// The WAV reader: RIFF WAVE files of 8- or 16-bit PCM, mono or stereo. Anything else,
// and any file cut short or damaged, is refused rather than guessed at.
#include <cstring>

#include "SoundDecode.h"

namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatExtensible = 0xFFFE;
constexpr int kMaxRate = 384000;

// The tail shared by every WAVE_FORMAT_EXTENSIBLE sub-format GUID.
const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

unsigned Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

struct WavFormat {
  int channels = 0;
  int rate = 0;
  int bits = 0;
};

bool ReadFormat(const uint8_t* chunk, uint32_t size, WavFormat* format) {
  if (size < 16) return false;
  int tag = Read16(chunk);
  if (tag == kFormatExtensible) {
    if (size < 40 || Read16(chunk + 24) != kFormatPcm || memcmp(chunk + 26, kGuidTail, 14) != 0)
      return false;
  } else if (tag != kFormatPcm) {
    return false;
  }
  format->channels = Read16(chunk + 2);
  uint32_t rate = Read32(chunk + 4);
  format->bits = Read16(chunk + 14);
  if (format->channels < 1 || format->channels > 2) return false;
  if (format->bits != 8 && format->bits != 16) return false;
  if (rate < 1 || rate > kMaxRate) return false;
  format->rate = int(rate);
  return true;
}

void Convert(const uint8_t* data, size_t frames, const WavFormat& format, SoundPcm* pcm) {
  size_t count = frames * format.channels;
  pcm->rate = format.rate;
  pcm->channels = format.channels;
  pcm->samples.resize(count);
  for (size_t i = 0; i < count; i++) {
    if (format.bits == 8)
      pcm->samples[i] = int16_t((data[i] - 128) * 256);  // 8-bit WAV is unsigned
    else
      pcm->samples[i] = int16_t(Read16(data + 2 * i));
  }
}

}  // namespace

bool IsWav(const uint8_t* data, size_t size) {
  return size >= 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "WAVE", 4) == 0;
}

bool ReadWav(const uint8_t* data, size_t size, SoundPcm* pcm) {
  if (!IsWav(data, size)) return false;
  WavFormat format;
  bool has_format = false;
  // The RIFF length is often wrong in the wild: the chunks are walked to the real end.
  size_t pos = 12;
  while (size - pos >= 8) {
    const uint8_t* id = data + pos;
    uint32_t chunk_size = Read32(data + pos + 4);
    pos += 8;
    if (chunk_size > size - pos) return false;  // cut short
    if (memcmp(id, "fmt ", 4) == 0) {
      if (!ReadFormat(data + pos, chunk_size, &format)) return false;
      has_format = true;
    } else if (memcmp(id, "data", 4) == 0) {
      if (!has_format) return false;
      size_t frame_size = size_t(format.channels) * (format.bits / 8);
      size_t frames = chunk_size / frame_size;
      if (frames == 0 || frames * format.channels > kMaxSoundSamples) return false;
      Convert(data + pos, frames, format, pcm);
      return true;
    }
    pos += chunk_size;
    if (chunk_size & 1) {  // chunks are padded to even lengths
      if (pos == size) break;
      pos++;
    }
  }
  return false;
}
