// Test sounds made in the tests: WAV files written byte by byte, Ogg Vorbis files
// encoded with libvorbisenc, and helpers that read the mixed output back. The tests
// write them with WriteBytes, into a TempDir they work in (support/files.h).
#ifndef TESTS_SOUND_SOUND_FILES_H
#define TESTS_SOUND_SOUND_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

class SoundSystem;

constexpr int kRate = 44100;

// Interleaved 16-bit samples of a sine wave of the given amplitude (of full scale).
std::vector<int16_t> Sine(int frames, int channels, double amplitude, double frequency = 441);

// A RIFF WAVE file of 8- or 16-bit PCM from 16-bit samples (8-bit keeps the high byte).
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int bits = 16,
                             int rate = kRate);

// An Ogg Vorbis file of the samples.
std::vector<uint8_t> MakeOgg(const std::vector<int16_t>& samples, int channels, int rate = kRate);

// The bytes, then a run of zero bytes up to size(), as a download that holds little
// and unpacks to much: only the first `readable` of the zeros can be read, the rest is
// mapped without access, so that reading there faults, and costs neither memory nor time.
class ZeroTail {
 public:
  ZeroTail(const std::vector<uint8_t>& bytes, size_t readable, size_t tail);
  ~ZeroTail();
  ZeroTail(const ZeroTail&) = delete;
  ZeroTail& operator=(const ZeroTail&) = delete;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  void* map_;
  size_t map_size_;
  const uint8_t* data_;
  size_t size_;
};

// The bytes, then `tail` bytes in which a header claiming a page of about 18 KB starts
// every 8 bytes, each disproved by its checksum, with a real page of one byte (of a
// stream of its own) every 64 KB: junk that is costly to search for pages, and never
// ends the search by itself.
std::vector<uint8_t> WithTinyPageTail(const std::vector<uint8_t>& bytes, size_t tail);

// The loopback output's next frames (stereo, interleaved).
std::vector<float> Render(SoundSystem* system, int frames);

// A microsecond clock for the clocked output (SoundLayerSettings::clock_micro) that
// moves only when the test moves gFakeMicro.
extern int64_t gFakeMicro;
int64_t FakeClock();

// Root mean square of one output channel over frames [from, to).
double Rms(const std::vector<float>& mix, int channel, int from, int to);

// The largest difference between the output's channel and the expected 16-bit samples
// (channel `source_channel` of `samples`, starting at `source_frame`) times gain.
double MaxError(const std::vector<float>& mix, int channel, int from, int to,
                const std::vector<int16_t>& samples, int channels, int source_channel,
                int source_frame, double gain);
#endif  // TESTS_SOUND_SOUND_FILES_H
