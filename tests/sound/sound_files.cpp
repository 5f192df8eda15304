/*
 * Builds sound files in memory for the tests and measures what the sound layer renders from them.
 * Sine supplies 16-bit samples, MakeWav and MakeOgg wrap them in a file, and ZeroTail and
 * WithTinyPageTail put a long tail after such a file. Render pulls the next frames out of the
 * loopback output, and Rms and MaxError judge them, MaxError against the very samples the file was
 * made from. The output is taken as interleaved stereo throughout, so frame i of a channel is at 2
 * * i + channel.
 */
#include "sound_files.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <vorbis/vorbisenc.h>

#include "SoundSystem.h"

// Channel c gets the wave divided by c + 1, so swapped sides show up: at amplitude 0.5 channel 0
// peaks near 16384 and channel 1 near 8192. The default 441 Hz has a period of exactly 100 frames
// at kRate.
std::vector<int16_t> Sine(int frames, int channels, double amplitude, double frequency) {
  std::vector<int16_t> samples(size_t(frames) * channels);
  for (int i = 0; i < frames; i++) {
    double v = amplitude * 32767 * std::sin(2 * M_PI * frequency * i / kRate);
    for (int c = 0; c < channels; c++)
      samples[size_t(i) * channels + c] = int16_t(std::lround(v / (c + 1)));
  }
  return samples;
}

namespace {

// Little-endian, as RIFF wants: 0x1234 goes out as 34 12. Bits above the low 16 are dropped.
void Put16(std::vector<uint8_t>* out, unsigned v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Copies exactly four characters and no terminator, so id must have at least four.
void PutId(std::vector<uint8_t>* out, const char* id) { out->insert(out->end(), id, id + 4); }

}  // namespace

// The header is 44 bytes with fixed offsets, which the decoder tests patch by number: channels at
// 22, rate at 24, bits at 34, the data size at 40. Moving a field here breaks them.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int channels, int bits,
                             int rate) {
  std::vector<uint8_t> data;
  for (int16_t s : samples) {
    // 8-bit WAV samples are unsigned around 128: 1000 >> 8 is 3 and becomes 131, -1000 >> 8 is -4
    // and becomes 124.
    if (bits == 8)
      data.push_back(uint8_t((s >> 8) + 128));
    else
      Put16(&data, uint16_t(s));
  }
  std::vector<uint8_t> out;
  PutId(&out, "RIFF");
  // Counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the data
  // chunk's header make 36.
  Put32(&out, uint32_t(36 + data.size()));
  PutId(&out, "WAVE");
  PutId(&out, "fmt ");
  Put32(&out, 16);
  Put16(&out, 1);
  Put16(&out, channels);
  Put32(&out, rate);
  Put32(&out, rate * channels * bits / 8);
  Put16(&out, channels * bits / 8);
  Put16(&out, bits);
  PutId(&out, "data");
  Put32(&out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> MakeOgg(const std::vector<int16_t>& samples, int channels, int rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.5f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);

  std::vector<uint8_t> out;
  ogg_page page;
  // Copies at once, because the page points into the stream's own memory, which the next libogg
  // call may reuse.
  auto append = [&out](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  while (ogg_stream_flush(&stream, &page)) append(page);

  // Moves finished blocks through the encoder into packets and then pages. pageout yields a page
  // only when enough has gathered, so the rest waits for the flush at the end.
  auto drain = [&]() {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) append(page);
      }
    }
  };
  int frames = int(samples.size() / channels);
  for (int at = 0; at < frames; at += 1024) {
    int n = std::min(1024, frames - at);
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; i++)
      for (int c = 0; c < channels; c++)
        buffer[c][i] = samples[size_t(at + i) * channels + c] / 32768.0f;
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Zero frames mark the end of the stream; the drain after it brings out the last packets.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) append(page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// The bytes go at the end of their pages, so the readable zeros end where the guard
// begins.
ZeroTail::ZeroTail(const std::vector<uint8_t>& bytes, size_t readable, size_t tail)
    : size_(bytes.size() + tail) {
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages, as mprotect needs. With 4096-byte pages, 100 bytes and 65536
  // readable zeros open is 69632, and the bytes start at offset 3996.
  size_t open = (bytes.size() + readable + page - 1) / page * page;
  // tail must be no less than readable, or the unsigned difference wraps.
  map_size_ = open + (tail - readable + page - 1) / page * page;
  map_ = mmap(nullptr, map_size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // Anonymous memory starts as zeros, so only the bytes themselves are written after this.
  if (map_ == MAP_FAILED || mprotect(map_, open, PROT_READ | PROT_WRITE) != 0) abort();
  uint8_t* at = static_cast<uint8_t*>(map_) + open - readable - bytes.size();
  memcpy(at, bytes.data(), bytes.size());
  data_ = at;
}

ZeroTail::~ZeroTail() { munmap(map_, map_size_); }

std::vector<uint8_t> WithTinyPageTail(const std::vector<uint8_t>& bytes, size_t tail) {
  // At each "OggS", byte 26 is a 'g': 103 segments, mostly of 255 bytes.
  const uint8_t kJunk[8] = {'O', 'g', 'g', 'S', 0xFF, 0xFF, 0xFF, 0xFF};
  // Also a multiple of 8, so each run of junk ends on a whole pattern.
  const size_t kGap = 64000;  // less than the longest page, so the search goes on
  std::vector<uint8_t> out = bytes;
  out.reserve(bytes.size() + tail);
  for (uint32_t sequence = 0; out.size() < bytes.size() + tail; sequence++) {
    for (size_t i = 0; i < kGap; i++) out.push_back(kJunk[i % 8]);
    uint8_t header[28] = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5A, 0x5A, 0, 0};
    for (int i = 0; i < 4; i++) header[18 + i] = uint8_t(sequence >> (8 * i));
    header[26] = 1;  // one segment of one byte
    header[27] = 1;
    uint8_t body = 0;
    ogg_page page = {header, 28, &body, 1};
    // Must come after the other header fields and the body are set, since the checksum covers
    // them.
    ogg_page_checksum_set(&page);
    out.insert(out.end(), header, header + 28);
    out.push_back(body);
  }
  // Each round adds 64029 bytes and may overshoot, so the tail is cut to its exact length.
  out.resize(bytes.size() + tail);
  return out;
}

std::vector<float> Render(SoundSystem* system, int frames) {
  std::vector<float> mix(size_t(frames) * 2);
  system->RenderLoopback(mix.data(), frames);
  return mix;
}

// Tests only add to it, so what counts is the difference, not the value.
int64_t gFakeMicro = 0;
int64_t FakeClock() { return gFakeMicro; }

double Rms(const std::vector<float>& mix, int channel, int from, int to) {
  double sum = 0;
  for (int i = from; i < to; i++) sum += double(mix[2 * i + channel]) * mix[2 * i + channel];
  return to > from ? std::sqrt(sum / (to - from)) : 0;
}

// The expected frame wraps at the end of samples, so a looped sound can be checked across its
// seams. samples must hold at least one frame, or the modulo divides by zero.
double MaxError(const std::vector<float>& mix, int channel, int from, int to,
                const std::vector<int16_t>& samples, int channels, int source_channel,
                int source_frame, double gain) {
  double worst = 0;
  int source_frames = int(samples.size() / channels);
  for (int i = from; i < to; i++) {
    int frame = (source_frame + i - from) % source_frames;
    double expected = gain * samples[size_t(frame) * channels + source_channel] / 32768.0;
    worst = std::max(worst, std::fabs(mix[2 * i + channel] - expected));
  }
  return worst;
}
