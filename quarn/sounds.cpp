// The sound cache (see sounds.h).
#include "sounds.h"

#include <cmath>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "debug.h"
#include "lua_host.h"

std::map<std::pair<std::string, float>, SoundSample*> sounds;
std::vector<SoundSource> active_sounds;

namespace {

bool isSoundOn() { return sound_manager() != nullptr && sound_manager()->IsInitialized(); }

bool soundFileExists(const std::string& name) {
  return InputStream("data/" + name + ".ogg").IsValid() ||
         InputStream("data/" + name + ".wav").IsValid();
}

// Keeps the order of the sources still playing.
void purgeActiveSounds() {
  std::vector<SoundSource> playing;
  for (SoundSource& source : active_sounds) {
    if (source.IsStopped())
      source.Stop();
    else
      playing.push_back(source);
  }
  active_sounds.swap(playing);
}

}  // namespace

SoundSample* loadSound(const std::string& name, float volume) {
  for (const char* extension : {".ogg", ".wav"}) {
    InputStream input("data/" + name + extension);
    if (SoundSample* sample = SoundSample::Load(input, false, volume)) return sample;
  }
  ENGINE_FAIL("0", "%s", name.c_str());
}

SoundSource playSound(const std::string& name, float volume) {
  // A NaN would break the map's ordering: it counts as silence.
  float vol = std::isnan(volume) ? 0.0f : ceilf(volume * 16) / 16;
  purgeActiveSounds();
  // With no sound at all the game plays on in silence; a missing file is still an error.
  if (!isSoundOn()) {
    if (!soundFileExists(name)) ENGINE_FAIL("0", "%s", name.c_str());
    return SoundSource();
  }
  SoundSample*& sample = sounds[std::make_pair(name, vol)];
  if (sample == nullptr) sample = loadSound(name, vol);
  if (sample == nullptr) {
    saveScriptStateBeforeFailure();
    ENGINE_FAIL("sounds[make_pair(sname, vol)]", "%s", name.c_str());
  }
  return sample->Play(false, false);
}

void keepPlaying(const SoundSource& source) { active_sounds.push_back(source); }
