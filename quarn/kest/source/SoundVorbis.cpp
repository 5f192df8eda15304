// Ogg Vorbis through libvorbisfile, read from the bytes in memory: decoded at once for
// a plain sound, or a frame block at a time for a sound kept compressed.
#include <algorithm>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "SoundDecode.h"

namespace {

// Damaged streams may report holes forever: give up after this many in a row.
constexpr int kMaxHoles = 64;

// The longest Ogg page: its header with 255 lacing values, and 255 segments of 255 bytes.
constexpr size_t kMaxPageBytes = 27 + 255 + 255 * 255;

// The length of the page that would start at data, or 0 when none can: no capture
// pattern, or a page that runs past the end.
size_t ClaimedPageLength(const uint8_t* data, size_t size) {
  if (size < 27 || memcmp(data, "OggS", 4) != 0) return 0;
  size_t header = 27 + size_t(data[26]), body = 0;
  if (size < header) return 0;
  for (size_t i = 27; i < header; i++) body += data[i];
  return size - header < body ? 0 : header + body;
}

// Whether the page of that length at data holds its own checksum.
bool HoldsItsChecksum(const uint8_t* data, size_t length) {
  size_t header = 27 + size_t(data[26]);
  unsigned char copy[27 + 255];
  memcpy(copy, data, header);
  ogg_page page = {copy, long(header), const_cast<uint8_t*>(data + header), long(length - header)};
  ogg_page_checksum_set(&page);
  return memcmp(copy + 22, data + 22, 4) == 0;
}

class VorbisStream : public SoundStream {
 public:
  VorbisStream(const uint8_t* data, size_t size, std::shared_ptr<const std::vector<uint8_t>> owner)
      : data_(data), size_(size), owner_(std::move(owner)) {}
  ~VorbisStream() override {
    if (is_open_) ov_clear(&file_);
  }
  bool Open();
  int Read(int16_t* samples, int max_frames) override;
  bool Rewind() override { return ov_pcm_seek(&file_, 0) == 0; }
  int64_t GetFrameCount() { return ov_pcm_total(&file_, -1); }

 private:
  static size_t ReadBytes(void* to, size_t size, size_t count, void* self);
  static int Seek(void* self, ogg_int64_t offset, int whence);
  static long Tell(void* self) { return long(static_cast<VorbisStream*>(self)->pos_); }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> owner_;
  OggVorbis_File file_;
  bool is_open_ = false;
};

size_t VorbisStream::ReadBytes(void* to, size_t size, size_t count, void* self) {
  VorbisStream* s = static_cast<VorbisStream*>(self);
  if (size == 0) return 0;
  size_t n = std::min(count, (s->size_ - s->pos_) / size);
  memcpy(to, s->data_ + s->pos_, n * size);
  s->pos_ += n * size;
  return n;
}

int VorbisStream::Seek(void* self, ogg_int64_t offset, int whence) {
  VorbisStream* s = static_cast<VorbisStream*>(self);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? ogg_int64_t(s->pos_)
                                          : ogg_int64_t(s->size_);
  if (offset < -base || offset > ogg_int64_t(s->size_) - base) return -1;
  s->pos_ = size_t(base + offset);
  return 0;
}

bool VorbisStream::Open() {
  ov_callbacks callbacks = {ReadBytes, Seek, nullptr, Tell};
  if (ov_open_callbacks(this, &file_, nullptr, 0, callbacks) != 0) return false;
  is_open_ = true;
  // Every link of a chained file must share one layout: the channel has one format.
  for (int link = 0; link < ov_streams(&file_); link++) {
    vorbis_info* info = ov_info(&file_, link);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 1) return false;
    if (link == 0) {
      channels_ = info->channels;
      rate_ = int(info->rate);
    } else if (info->channels != channels_ || info->rate != rate_) {
      return false;
    }
  }
  // More than the whole-file decoder would hold (a damaged granule position, say) is
  // refused here, so that a stream never plays what a decode refuses.
  return channels_ > 0 && GetFrameCount() <= int64_t(kMaxSoundSamples / channels_);
}

int VorbisStream::Read(int16_t* samples, int max_frames) {
  int frame_bytes = 2 * channels_;
  int wanted = max_frames * frame_bytes, got = 0, holes = 0;
  char* to = reinterpret_cast<char*>(samples);
  while (got < wanted) {
    int link;
    long n = ov_read(&file_, to + got, wanted - got, 0, 2, 1, &link);
    if (n == OV_HOLE && ++holes < kMaxHoles) continue;
    if (n <= 0) break;
    got += int(n);
    holes = 0;
  }
  return got / frame_bytes;
}

}  // namespace

bool IsVorbis(const uint8_t* data, size_t size) {
  return size >= 4 && memcmp(data, "OggS", 4) == 0;
}

// Page after page; past a damaged one the next is looked for as far as a damaged page
// can reach, a page's length. Where none follows, the audio has ended. Each checksum
// that fails is paid from a credit of one page's length and the bytes of the pages
// found: where junk would cost more to check than the audio before it, the audio has
// ended too. So the checksums cover at most twice the pages and one page more.
size_t VorbisExtent(const uint8_t* data, size_t size, size_t* summed) {
  size_t end = 0, at = 0, credit = kMaxPageBytes, sums = 0;
  while (at < size && at <= end + kMaxPageBytes) {
    size_t n = ClaimedPageLength(data + at, size - at);
    if (n > credit) break;
    if (n > 0) {
      sums += n;
      if (HoldsItsChecksum(data + at, n)) {
        at += n;
        end = at;
        credit += n;
        continue;
      }
      credit -= n;
    }
    size_t limit = std::min(size, end + kMaxPageBytes + 1);
    const void* next = memchr(data + at + 1, 'O', limit - at - 1);
    at = next != nullptr ? size_t(static_cast<const uint8_t*>(next) - data) : limit;
  }
  if (summed != nullptr) *summed = sums;
  return end;
}

bool DecodeVorbis(const uint8_t* data, size_t size, SoundPcm* pcm) {
  if (!IsVorbis(data, size)) return false;
  VorbisStream stream(data, VorbisExtent(data, size), nullptr);
  if (!stream.Open()) return false;
  int64_t total = stream.GetFrameCount();
  int channels = stream.GetChannels();
  std::vector<int16_t> samples;
  if (total > 0) samples.reserve(size_t(total) * channels);
  const int kBlock = 4096;
  for (;;) {
    size_t had = samples.size();
    if (had + kBlock * channels > kMaxSoundSamples) return false;
    samples.resize(had + kBlock * channels);
    int frames = stream.Read(samples.data() + had, kBlock);
    samples.resize(had + size_t(frames) * channels);
    if (frames == 0) break;
  }
  if (samples.empty()) return false;
  pcm->rate = stream.GetRate();
  pcm->channels = channels;
  pcm->samples.swap(samples);
  return true;
}

std::unique_ptr<SoundStream> OpenVorbisStream(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  if (bytes == nullptr || !IsVorbis(bytes->data(), bytes->size())) return nullptr;
  const uint8_t* data = bytes->data();
  size_t size = bytes->size();
  std::unique_ptr<VorbisStream> stream(new VorbisStream(data, size, std::move(bytes)));
  if (!stream->Open()) return nullptr;
  // A stream that yields nothing would be a channel that never plays.
  int16_t probe[2];
  if (stream->Read(probe, 1) != 1 || !stream->Rewind()) return nullptr;
  return stream;
}
