// The engine's sound cache: sounds loaded once per name and volume step from "data/",
// kept for the life of the process, and the sources the scripts left playing.
#ifndef QUARN_SOUNDS_H
#define QUARN_SOUNDS_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Kest/Sound.h"

// Samples are never released, not even at exit.
extern std::map<std::pair<std::string, float>, SoundSample*> sounds;
// Sources started by PlaySound_Core, dropped once they have finished.
extern std::vector<SoundSource> active_sounds;

// Plays the sound once at the volume raised to the next 1/16; a sound that cannot be
// loaded ends the process. A name with a zero byte is the calling script's error
// (checkFileName).
SoundSource playSound(const std::string& name, float volume);
// "data/" + name + ".ogg", else ".wav"; never null (a failure ends the process).
SoundSample* loadSound(const std::string& name, float volume);
// Keeps a source that PlaySound_Core started until it has finished.
void keepPlaying(const SoundSource& source);

#endif  // QUARN_SOUNDS_H
