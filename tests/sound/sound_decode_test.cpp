// The WAV reader and the Vorbis decoder on real files made here, good and bad.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "SoundDecode.h"
#include "sound_files.h"

namespace {

bool Read(const std::vector<uint8_t>& bytes, SoundPcm* pcm) {
  return ReadWav(bytes.data(), bytes.size(), pcm);
}

void Set16(std::vector<uint8_t>* b, size_t at, unsigned v) {
  (*b)[at] = uint8_t(v);
  (*b)[at + 1] = uint8_t(v >> 8);
}
void Set32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}

TEST(WavReader, ReadsPcmOfEachLayout) {
  std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 256};
  struct Case {
    int channels, bits;
  } cases[] = {{1, 16}, {2, 16}, {1, 8}, {2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
    SoundPcm pcm;
    ASSERT_TRUE(Read(MakeWav(samples, c.channels, c.bits, 22050), &pcm));
    EXPECT_EQ(pcm.rate, 22050);
    EXPECT_EQ(pcm.channels, c.channels);
    ASSERT_EQ(pcm.samples.size(), samples.size());
    for (size_t i = 0; i < samples.size(); i++) {
      int expected =
          c.bits == 16 ? samples[i] : (samples[i] >> 8) * 256;  // 8 bits keep the high byte
      EXPECT_EQ(pcm.samples[i], expected) << i;
    }
  }
}

TEST(WavReader, WalksOtherChunksPaddingAndExtensibleFormat) {
  std::vector<uint8_t> plain = MakeWav({100, -100, 200, -200}, 2);
  // An odd-sized "LIST" chunk with its pad byte between "fmt " and "data".
  std::vector<uint8_t> listed(plain.begin(), plain.begin() + 36);
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  listed.insert(listed.end(), list, list + sizeof list);
  listed.insert(listed.end(), plain.begin() + 36, plain.end());
  SoundPcm pcm;
  ASSERT_TRUE(Read(listed, &pcm));
  EXPECT_EQ(pcm.samples, (std::vector<int16_t>{100, -100, 200, -200}));

  // WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
  std::vector<uint8_t> extensible(plain.begin(), plain.begin() + 20);
  Set32(&extensible, 16, 40);
  const uint8_t fmt[40] = {0xFE, 0xFF, 2,    0, 0x44, 0xAC, 0, 0,    0x10, 0xB1, 2,    0,   4, 0,
                           16,   0,    22,   0, 16,   0,    3, 0,    0,    0,    1,    0,   0, 0,
                           0,    0,    0x10, 0, 0x80, 0,    0, 0xAA, 0,    0x38, 0x9B, 0x71};
  extensible.insert(extensible.end(), fmt, fmt + 40);
  extensible.insert(extensible.end(), plain.begin() + 36, plain.end());
  ASSERT_TRUE(Read(extensible, &pcm));
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.samples.size(), 4u);

  extensible[20 + 24] = 3;  // IEEE float sub-format: not ours
  EXPECT_FALSE(Read(extensible, &pcm));
}

TEST(WavReader, RefusesDamagedTruncatedAndForeignFiles) {
  std::vector<uint8_t> good = MakeWav(Sine(100, 2, 0.5), 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
  cases.push_back({"cut inside fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
  cases.push_back({"cut inside data", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  cases.push_back({"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}});
  std::vector<uint8_t> b = good;
  memcpy(&b[8], "AVI ", 4);
  cases.push_back({"not WAVE", b});
  b = good;
  memcpy(&b[12], "junk", 4);
  cases.push_back({"no fmt before data", b});
  b = good;
  Set16(&b, 20, 3);
  cases.push_back({"float format", b});
  b = good;
  Set16(&b, 34, 24);
  cases.push_back({"24 bits", b});
  b = good;
  Set16(&b, 22, 3);
  cases.push_back({"3 channels", b});
  b = good;
  Set16(&b, 22, 0);
  cases.push_back({"0 channels", b});
  b = good;
  Set32(&b, 24, 0);
  cases.push_back({"rate 0", b});
  b = good;
  Set32(&b, 40, 0);
  cases.push_back({"no frames", b});
  b = good;
  Set32(&b, 40, 3);
  cases.push_back({"less than a frame", b});
  b = good;
  Set32(&b, 40, 0xFFFFFFFF);
  cases.push_back({"data longer than the file", b});
  b = good;
  Set32(&b, 16, 0xFFFFFFF0);
  cases.push_back({"fmt longer than the file", b});
  for (const Case& c : cases) {
    SoundPcm pcm;
    EXPECT_FALSE(Read(c.bytes, &pcm)) << c.what;
    EXPECT_FALSE(DecodeVorbis(c.bytes.data(), c.bytes.size(), &pcm)) << c.what;
  }
}

TEST(VorbisDecoder, DecodesWhatWasEncoded) {
  std::vector<int16_t> samples = Sine(kRate / 2, 2, 0.5);
  std::vector<uint8_t> ogg = MakeOgg(samples, 2);
  SoundPcm pcm;
  ASSERT_TRUE(DecodeVorbis(ogg.data(), ogg.size(), &pcm));
  EXPECT_EQ(pcm.rate, kRate);
  EXPECT_EQ(pcm.channels, 2);
  ASSERT_EQ(pcm.samples.size(), samples.size());
  double error = 0;
  for (size_t i = 0; i < samples.size(); i++)
    error = std::max(error, std::abs(double(pcm.samples[i] - samples[i])));
  EXPECT_LT(error, 0.02 * 32768);  // lossy, but close

  // Streamed, the same decoder gives the same samples, and again after a rewind.
  auto stream = OpenVorbisStream(std::make_shared<const std::vector<uint8_t>>(ogg));
  ASSERT_NE(stream, nullptr);
  std::vector<int16_t> streamed(samples.size() + 64);
  for (int pass = 0; pass < 2; pass++) {
    int frames = 0, n;
    while ((n = stream->Read(streamed.data() + frames * 2, 1000)) > 0) frames += n;
    EXPECT_EQ(frames, kRate / 2);
    EXPECT_TRUE(std::equal(pcm.samples.begin(), pcm.samples.end(), streamed.begin()));
    ASSERT_TRUE(stream->Rewind());
  }
}

TEST(VorbisDecoder, RefusesDamagedAndTruncatedHeaders) {
  std::vector<uint8_t> ogg = MakeOgg(Sine(4000, 1, 0.5), 1);
  SoundPcm pcm;
  for (size_t cut : {size_t(0), size_t(4), size_t(30), size_t(200)}) {
    std::vector<uint8_t> part(ogg.begin(), ogg.begin() + std::min(cut, ogg.size()));
    EXPECT_FALSE(DecodeVorbis(part.data(), part.size(), &pcm)) << cut;
    EXPECT_EQ(OpenVorbisStream(std::make_shared<const std::vector<uint8_t>>(part)), nullptr) << cut;
  }
  std::vector<uint8_t> damaged = ogg;
  for (size_t i = 40; i < 120 && i < damaged.size(); i++) damaged[i] ^= 0x5A;
  EXPECT_FALSE(DecodeVorbis(damaged.data(), damaged.size(), &pcm));
  EXPECT_FALSE(ReadWav(ogg.data(), ogg.size(), &pcm));
}

// The file with its last page's granule position (its frame count so far) set anew.
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> ogg, int64_t frames) {
  size_t at = ogg.size() - 4;
  while (at > 0 && memcmp(&ogg[at], "OggS", 4) != 0) at--;
  for (int i = 0; i < 8; i++) ogg[at + 6 + i] = uint8_t(frames >> (8 * i));
  ogg_page page;
  page.header = &ogg[at];
  page.header_len = 27 + ogg[at + 26];
  page.body = page.header + page.header_len;
  page.body_len = 0;
  for (int i = 0; i < ogg[at + 26]; i++) page.body_len += ogg[at + 27 + i];
  ogg_page_checksum_set(&page);
  return ogg;
}

// Noise, so that the sound fills several pages.
std::vector<uint8_t> NoiseOgg(int frames) {
  std::vector<int16_t> noise(frames);
  uint32_t x = 1;
  for (int16_t& v : noise) v = int16_t((x = x * 1103515245 + 12345) >> 16);
  return MakeOgg(noise, 1);
}

TEST(VorbisDecoder, DecodedAndStreamedAlikeRefuseMoreFramesThanCanBeHeld) {
  // The count starts at the first page's.
  std::vector<uint8_t> ogg = NoiseOgg(kRate);
  std::vector<uint8_t> huge = WithLastGranule(ogg, int64_t(1) << 40);
  SoundPcm pcm;
  EXPECT_FALSE(DecodeVorbis(huge.data(), huge.size(), &pcm));
  EXPECT_EQ(OpenVorbisStream(std::make_shared<const std::vector<uint8_t>>(huge)), nullptr);
  // Rewritten to its own length, the same file is taken by both.
  std::vector<uint8_t> same = WithLastGranule(ogg, kRate);
  EXPECT_TRUE(DecodeVorbis(same.data(), same.size(), &pcm));
  EXPECT_NE(OpenVorbisStream(std::make_shared<const std::vector<uint8_t>>(same)), nullptr);
}

// The start of every page, found by walking the pages from the first.
std::vector<size_t> PageStarts(const std::vector<uint8_t>& ogg) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 27 <= ogg.size();) {
    starts.push_back(at);
    size_t header = 27 + ogg[at + 26], body = 0;
    for (size_t i = 0; i < ogg[at + 26]; i++) body += ogg[at + 27 + i];
    at += header + body;
  }
  return starts;
}

// A valid file followed by a gigabyte of zeros (a download of a few kilobytes) decodes
// as the file alone, and nothing is read past a page's length after its last page: the
// cost is the audio's, whatever follows it. A page damaged inside the audio is passed
// over as before, the audio after it kept.
TEST(VorbisDecoder, ReadsNothingPastALongTailAfterTheLastPage) {
  const size_t kReadable = 64 * 1024, kTail = size_t(1) << 30;
  std::vector<uint8_t> ogg = NoiseOgg(4 * kRate);
  std::vector<size_t> pages = PageStarts(ogg);
  ASSERT_GT(pages.size(), 8u);
  std::vector<uint8_t> damaged = ogg;
  damaged[pages[pages.size() / 2] + 40] ^= 0x5A;  // its checksum no longer holds
  for (const std::vector<uint8_t>* file : {&ogg, &damaged}) {
    SCOPED_TRACE(file == &ogg ? "whole" : "one page damaged");
    SoundPcm alone, tailed;
    ASSERT_TRUE(DecodeVorbis(file->data(), file->size(), &alone));
    ZeroTail with_tail(*file, kReadable, kTail);
    EXPECT_EQ(VorbisExtent(with_tail.data(), with_tail.size()), file->size());
    ASSERT_TRUE(DecodeVorbis(with_tail.data(), with_tail.size(), &tailed));
    EXPECT_EQ(tailed.rate, alone.rate);
    EXPECT_EQ(tailed.channels, alone.channels);
    EXPECT_TRUE(tailed.samples == alone.samples);
    EXPECT_GT(alone.samples.size(), size_t(kRate) * 3);
  }
}

// Junk after the audio in which a header that its checksum disproves starts every 8
// bytes, each claiming 18 KB, with a real page of one byte every 64 KB to keep the search
// going: the audio ends where it did, and the checksums that find it are over no more
// than twice its bytes and a page's length, whatever the tail's length.
TEST(VorbisDecoder, ChecksJunkFullOfPageHeadersAfterTheAudioAtTheAudiosCost) {
  const size_t kLongestPage = 27 + 255 + 255 * 255;
  std::vector<uint8_t> ogg = NoiseOgg(kRate);
  std::vector<size_t> pages = PageStarts(ogg);
  std::vector<uint8_t> damaged = ogg;
  damaged[pages[pages.size() / 2] + 40] ^= 0x5A;
  for (const std::vector<uint8_t>* file : {&ogg, &damaged}) {
    SCOPED_TRACE(file == &ogg ? "whole" : "one page damaged");
    SoundPcm alone, tailed;
    ASSERT_TRUE(DecodeVorbis(file->data(), file->size(), &alone));
    std::vector<uint8_t> with_tail = WithTinyPageTail(*file, 1 << 20);
    size_t summed = 0;
    EXPECT_EQ(VorbisExtent(with_tail.data(), with_tail.size(), &summed), file->size());
    EXPECT_LE(summed, 2 * file->size() + kLongestPage);
    ASSERT_TRUE(DecodeVorbis(with_tail.data(), with_tail.size(), &tailed));
    EXPECT_TRUE(tailed.samples == alone.samples);
  }
}

}  // namespace
