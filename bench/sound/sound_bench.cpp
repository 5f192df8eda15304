// Decoding an Ogg Vorbis sound held in memory with a run of zeros after its last page,
// as a download that unpacks to far more than it holds: the cost is the audio's,
// whatever follows it.
#include <benchmark/benchmark.h>

#include <string>

#include "SoundDecode.h"
#include "sound/sound_files.h"

namespace {

const std::vector<uint8_t>& quarterSecond() {
  static const std::vector<uint8_t> ogg = MakeOgg(Sine(kRate / 4, 2, 0.5), 2);
  return ogg;
}

// The zeros can all be read: a decoder that walked them would pay for it here.
void BM_DecodeWithZerosAfter(benchmark::State& state) {
  size_t tail = size_t(state.range(0)) << 20;
  ZeroTail file(quarterSecond(), tail, tail);
  for (auto _ : state) {
    SoundPcm pcm;
    if (!DecodeVorbis(file.data(), file.size(), &pcm)) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(pcm.samples.data());
  }
  state.SetLabel(std::to_string(state.range(0)) + " MB of zeros after the audio");
}
BENCHMARK(BM_DecodeWithZerosAfter)->Arg(0)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
