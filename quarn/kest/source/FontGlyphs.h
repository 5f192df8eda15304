// Glyph rasterising for the atlases: FreeType outlines to 8-bit coverage, the italic
// shear and the bold widening. Private to the font code (and its tests).
#ifndef KEST_FONT_GLYPHS_H
#define KEST_FONT_GLYPHS_H

#include "Kest/Font.h"

// One glyph table being built: boxes relative to the pen point on the baseline, y down.
struct GlyphSet {
  unsigned char* bitmaps[kNumFontGlyphs];  // null: not rendered
  int x1[kNumFontGlyphs], y1[kNumFontGlyphs], x2[kNumFontGlyphs], y2[kNumFontGlyphs];
  int advance[kNumFontGlyphs];

  GlyphSet();
  ~GlyphSet();

 private:
  GlyphSet(const GlyphSet&);
  GlyphSet& operator=(const GlyphSet&);
};

// Renders every slot of the face at the pixel size, sheared when flags has kFontItalic.
void RasterizeGlyphs(FT_FaceRec_* face, int size, int flags, GlyphSet* glyphs);

// Widens every rendered glyph alike by a running box sum (kFontBold).
void WidenGlyphs(GlyphSet* glyphs);

// The widening amount for a set: 1 for glyphs up to 30 rows high, 2 up to 60, ...
int GetBoldWidening(const GlyphSet& glyphs);

#endif
