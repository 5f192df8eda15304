/*
 * Loads the font once through a function-local static; a null result sticks.
 */
#include "support/fonts.h"

#include "Kest/InputStream.h"

Font* TestFont() {
  static Font* font = Font::Load(InputStream(DEJAVU_SANS));
  return font;
}
