// The sound cache (see sounds.h).
#include "sounds.h"

#include <cmath>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "debug.h"
#include "lua_host.h"
#include "lua_interface.h"

std::map<std::pair<std::string, float>, SoundSample*> sounds;
std::vector<SoundSource> active_sounds;

namespace {

bool isSoundOn() { return sound_manager() != nullptr && sound_manager()->IsInitialized(); }

// Looked for in this order.
const char* const kSoundExtensions[] = {".ogg", ".wav"};

bool soundFileExists(const std::string& name) {
  for (const char* extension : kSoundExtensions)
    if (InputStream("data/" + name + extension).IsValid()) return true;
  return false;
}

// As a missing picture: named first (the failure line carries only the name, and the
// save may fail too), then the scripts save their state if they can.
[[noreturn]] void failToLoadSound(const std::string& name) {
  LOG("Cannot load the sound data/%s%s or data/%s%s", name.c_str(), kSoundExtensions[0],
      name.c_str(), kSoundExtensions[1]);
  saveScriptStateBeforeFailure();
  ENGINE_FAIL("0", "%s", name.c_str());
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
  for (const char* extension : kSoundExtensions) {
    InputStream input("data/" + name + extension);
    if (SoundSample* sample = SoundSample::Load(input, false, volume)) return sample;
  }
  failToLoadSound(name);
}

SoundSource playSound(const std::string& name, float volume) {
  checkFileName("sound", name);
  // A NaN would break the map's ordering: it counts as silence.
  float vol = std::isnan(volume) ? 0.0f : ceilf(volume * 16) / 16;
  purgeActiveSounds();
  // With no sound at all the game plays on in silence; a missing file is still an error.
  if (!isSoundOn()) {
    if (!soundFileExists(name)) failToLoadSound(name);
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
