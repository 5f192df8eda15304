// The texture cache: pictures loaded once per name, colour-keyed, kept until the
// engine ends.
#ifndef QUARN_CACHES_H
#define QUARN_CACHES_H

#include <string>

class Image;
class Texture;

// Pixels of this colour (red 0xD7, green 0x7E, blue 0x7E) become all-zero bytes:
// transparent, a 24-bit picture holding it being given an alpha channel first.
constexpr unsigned kColorKey = 0x7E7ED7;

// A name with a zero byte is the calling script's error (checkFileName).
Texture* getTexture(const std::string& name);
// Returns the keyed picture: the same one, or a 32-bit one in place of a 24-bit image,
// which is deleted.
Image* applyColorKey(Image* image);
void deleteTextureCache();

#endif  // QUARN_CACHES_H
