// Decoding an Ogg Vorbis sound held in memory with something after its last page: a
// run of zeros, as a download that unpacks to far more than it holds, or junk that is
// costly to search for pages. The cost is the audio's, whatever follows it.
#include <benchmark/benchmark.h>

#include <string>

#include "SoundDecode.h"
#include "sound/sound_files.h"

namespace {

const std::vector<uint8_t>& quarterSecond() {
  static const std::vector<uint8_t> ogg = MakeOgg(Sine(kRate / 4, 2, 0.5), 2);
  return ogg;
}

void DecodeEachTime(benchmark::State& state, const uint8_t* data, size_t size) {
  for (auto _ : state) {
    SoundPcm pcm;
    if (!DecodeVorbis(data, size, &pcm)) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(pcm.samples.data());
  }
}

// The zeros can all be read: a decoder that walked them would pay for it here.
void BM_DecodeWithZerosAfter(benchmark::State& state) {
  size_t tail = size_t(state.range(0)) << 20;
  ZeroTail file(quarterSecond(), tail, tail);
  DecodeEachTime(state, file.data(), file.size());
  state.SetLabel(std::to_string(state.range(0)) + " MB of zeros after the audio");
}
BENCHMARK(BM_DecodeWithZerosAfter)->Arg(0)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// A header every 8 bytes that its checksum disproves, and a real page of one byte every
// 64 KB (sound_files.h): the search gives up on the junk at the audio's cost.
void BM_DecodeWithTinyPagesAfter(benchmark::State& state) {
  std::vector<uint8_t> file = WithTinyPageTail(quarterSecond(), size_t(state.range(0)) << 20);
  DecodeEachTime(state, file.data(), file.size());
  state.SetLabel(std::to_string(state.range(0)) + " MB of tiny pages and junk after the audio");
}
BENCHMARK(BM_DecodeWithTinyPagesAfter)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
