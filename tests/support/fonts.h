// The tests' font: DejaVu Sans, from fonts-dejavu-core.
#ifndef TESTS_SUPPORT_FONTS_H
#define TESTS_SUPPORT_FONTS_H

#include "Kest/Font.h"

// A plain Font of the face, loaded on first use and kept for the process; null when the
// face cannot be read. Its glyphs land on whole pixels, so text drawn with it reads
// back as the glyphs' own coverage.
Font* TestFont();

#endif  // TESTS_SUPPORT_FONTS_H
