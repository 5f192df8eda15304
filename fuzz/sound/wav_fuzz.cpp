// The WAV reader on arbitrary bytes: it must refuse or decode, never read out of bounds.
#include <cstdlib>

#include "SoundDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SoundPcm pcm;
  if (ReadWav(data, size, &pcm)) {
    bool is_sane = (pcm.channels == 1 || pcm.channels == 2) && pcm.rate > 0 &&
                   !pcm.samples.empty() && pcm.samples.size() % pcm.channels == 0 &&
                   pcm.samples.size() <= size;
    if (!is_sane) abort();
  }
  return 0;
}
