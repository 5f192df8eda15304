// Font faces over FreeType: loading from memory, the process-wide library handle and
// rasterising glyph sets for the atlases.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "FontGlyphs.h"
#include "Kest/Font.h"

// ---- The library handle ----------------------------------------------------------

static FT_Library gFreeTypeLibrary = 0;
// Bumped whenever the handle closes: faces of an older generation went with it.
static int gFreeTypeGeneration = 0;

// Opens the library on first use. A failure returns null and leaves the handle null, so the next
// call tries again.
FT_Library GetFreeTypeLibrary() {
  if (gFreeTypeLibrary == 0 && FT_Init_FreeType(&gFreeTypeLibrary) != 0) gFreeTypeLibrary = 0;
  return gFreeTypeLibrary;
}

// Outlines may outlive this call: they compare generations and stop using their face. A later
// GetFreeTypeLibrary opens a new handle, which does not revive them.
void CloseFreeTypeLibrary() {
  if (gFreeTypeLibrary != 0) {
    FT_Done_FreeType(gFreeTypeLibrary);
    gFreeTypeLibrary = 0;
    gFreeTypeGeneration++;
  }
}

int ClampFontPixelSize(int size) {
  return std::min(std::max(size, kMinFontPixelSize), kMaxFontPixelSize);
}

// ---- Glyph sets --------------------------------------------------------------------

GlyphSet::GlyphSet() {
  // Slots that rasterising skips keep these values: no bitmap and no advance.
  for (int i = 0; i < kNumFontGlyphs; i++) {
    bitmaps[i] = 0;
    x1[i] = y1[i] = 0;
    x2[i] = y2[i] = -1;  // an empty box
    advance[i] = 0;
  }
}

GlyphSet::~GlyphSet() {
  for (int i = 0; i < kNumFontGlyphs; i++) delete[] bitmaps[i];
}

// Copies FreeType's bitmap row by row through its pitch (negative for bottom-up
// bitmaps), expanding 1-bit coverage. Other pixel modes are refused.
static unsigned char* CopyGlyphBitmap(const FT_Bitmap& bitmap) {
  int w = (int)bitmap.width, h = (int)bitmap.rows;
  bool is_gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
  if (!is_gray && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return 0;
  if (w > 0 && h > 0 && bitmap.buffer == 0) return 0;
  // A blank glyph has no pixels but still gets a non-null array of length zero, so RasterizeGlyph
  // does not take it for a failure and stores its advance.
  unsigned char* pixels = new unsigned char[w * h];
  const unsigned char* row = bitmap.buffer;
  // With a negative pitch the top row is last in memory: pitch -4 and 3 rows start at byte 8 and
  // step back to 4 and 0.
  if (bitmap.pitch < 0) row -= (ptrdiff_t)bitmap.pitch * (h - 1);
  // Scales other grey ranges to 0 to 255: with 5 levels the maximum is 4, and a value of 2 becomes
  // 127.
  int max_gray = is_gray && bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
  for (int r = 0; r < h; r++, row += bitmap.pitch) {
    unsigned char* out = pixels + r * w;
    if (!is_gray) {
      // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 5.
      for (int c = 0; c < w; c++) out[c] = (row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
    } else if (max_gray == 255) {
      memcpy(out, row, w);
    } else {
      for (int c = 0; c < w; c++)
        out[c] = (unsigned char)(std::min((int)row[c], max_gray) * 255 / max_gray);
    }
  }
  return pixels;
}

static void RasterizeGlyph(FT_Face face, FT_UInt index, bool is_italic, GlyphSet* glyphs,
                           int slot) {
  // Outlines only: embedded bitmap strikes would skip the shear and the coverage format.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return;
  // The face reuses this slot for the next glyph it loads, so the pixels must be copied out before
  // then.
  FT_GlyphSlot glyph = face->glyph;
  if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (is_italic) {
    FT_Matrix shear;
    // Matrix entries are 16.16 fixed point, so 0x10000 is 1 and 0x4CCC about 0.3: a point 20
    // pixels above the baseline moves 6 to the right, one below it moves left.
    shear.xx = 0x10000;
    shear.xy = 0x4CCC;
    shear.yx = 0;
    shear.yy = 0x10000;
    FT_Outline_Transform(&glyph->outline, &shear);
  }
  if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0) return;
  unsigned char* pixels = CopyGlyphBitmap(glyph->bitmap);
  if (pixels == 0) return;
  glyphs->bitmaps[slot] = pixels;
  glyphs->x1[slot] = glyph->bitmap_left;
  // FreeType measures bitmap_top upwards, hence the sign. A top of 12 with 15 rows gives y1 -12
  // and y2 2, both inclusive.
  glyphs->y1[slot] = -glyph->bitmap_top;
  glyphs->x2[slot] = glyph->bitmap_left + (int)glyph->bitmap.width - 1;
  glyphs->y2[slot] = -glyph->bitmap_top + (int)glyph->bitmap.rows - 1;
  // The advance is in 64ths of a pixel and is truncated: 650 gives 10.
  glyphs->advance[slot] = (int)(glyph->advance.x / 64);
}

void RasterizeGlyphs(FT_Face face, int size, int flags, GlyphSet* glyphs) {
  // If the face is null or refuses the size, every slot stays unrendered and the caller gets no
  // error.
  size = ClampFontPixelSize(size);
  // Height size x 80 in 26.6 points at 72 dpi: an em of 1.25 x size pixels.
  if (face == 0 || FT_Set_Char_Size(face, 0, size * 80, 0, 0) != 0) return;
  for (int slot = 0; slot < kNumFontGlyphs; slot++) {
    // The replacement slot is the face's missing glyph, index 0.
    FT_UInt index = slot < 128 ? FT_Get_Char_Index(face, slot) : 0;
    // A character the face lacks also has index 0, so it is drawn as the missing glyph.
    RasterizeGlyph(face, index, (flags & kFontItalic) != 0, glyphs, slot);
  }
}

// The tallest glyph decides for the whole set, so all strokes thicken alike. 30 rows give 29 / 30
// + 1 = 1 and 31 rows give 2; a set with nothing rendered gives 0.
int GetBoldWidening(const GlyphSet& glyphs) {
  int widen = 0;
  for (int i = 0; i < kNumFontGlyphs; i++)
    if (glyphs.bitmaps[i] != 0) widen = std::max(widen, (glyphs.y2[i] - glyphs.y1[i]) / 30 + 1);
  return widen;
}

// Each new pixel is the clamped sum of the old ones in columns c - widen .. c.
static unsigned char* WidenGlyph(const unsigned char* old, int w, int h, int widen) {
  int new_w = w + widen;
  unsigned char* pixels = new unsigned char[new_w * h];
  for (int r = 0; r < h; r++) {
    const unsigned char* in = old + r * w;
    unsigned char* out = pixels + r * new_w;
    // With widen 1 the row 100, 200, 50 becomes 100, 255, 250, 50.
    int sum = 0;
    for (int c = 0; c < new_w; c++) {
      if (c < w) sum += in[c];
      if (c > widen) sum -= in[c - widen - 1];
      // Only the output is clamped. The sum itself must stay exact, or the later subtractions
      // would leave it too low.
      out[c] = (unsigned char)std::min(sum, 255);
    }
  }
  return pixels;
}

void WidenGlyphs(GlyphSet* glyphs) {
  int widen = GetBoldWidening(*glyphs);
  for (int i = 0; i < kNumFontGlyphs; i++) {
    if (glyphs->bitmaps[i] == 0) continue;
    int w = glyphs->x2[i] - glyphs->x1[i] + 1, h = glyphs->y2[i] - glyphs->y1[i] + 1;
    unsigned char* pixels = WidenGlyph(glyphs->bitmaps[i], w, h, widen);
    delete[] glyphs->bitmaps[i];
    glyphs->bitmaps[i] = pixels;
    // The left edge stays and the box grows to the right; the advance grows with it, for blanks
    // too, so the gap between letters is kept.
    glyphs->x2[i] += widen;
    glyphs->advance[i] += widen;
  }
}

// ---- FontOutline -------------------------------------------------------------------

FontOutline* FontOutline::Load(InputStream input) {
  if (!input.IsValid()) return 0;
  void* data = 0;
  // FreeType reads the face from this buffer without copying it, so the outline keeps the data for
  // as long as the face.
  int size = input.ReadAllData(&data);
  FT_Library library = GetFreeTypeLibrary();
  FT_Face face = 0;
  if (data != 0 && library != 0 &&
      FT_New_Memory_Face(library, (const FT_Byte*)data, size, 0, &face) == 0 &&
      (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0)
    return new FontOutline(data, face);
  // A face that opened but is not scalable is closed here, before the data it reads from is freed.
  if (face != 0) FT_Done_Face(face);
  free(data);
  return 0;
}

FontOutline::FontOutline(void* data, FT_Face face)
    : face_(face), data_(data), library_generation_(gFreeTypeGeneration) {}

FontOutline::~FontOutline() {
  const std::map<Key, FontBitmap*>* bm_map = &bm_map_;
  ASSERT(bm_map->size() == 0);
  // A face whose library has closed is already gone.
  if (face_ != 0 && library_generation_ == gFreeTypeGeneration) FT_Done_Face(face_);
  free(data_);
}

FontOutline::Key FontOutline::MakeKey(int size, int flags) {
  // Underlines are drawn apart from the glyphs, so the flag does not change the pixels. Sizes
  // beyond the limits share the bitmap of the nearest limit.
  return Key(ClampFontPixelSize(size), flags & ~kFontUnderline);
}

FontBitmap* FontOutline::AcquireBitmap(int size, int flags) {
  Key key = MakeKey(size, flags);
  std::map<Key, FontBitmap*>::iterator it = bm_map_.find(key);
  if (it != bm_map_.end()) {
    it->second->ref_count_++;
    return it->second;
  }
  GlyphSet glyphs;
  // After the library has closed, face_ points to freed memory; null makes RasterizeGlyphs leave
  // the set empty.
  FT_Face face = library_generation_ == gFreeTypeGeneration ? face_ : 0;
  RasterizeGlyphs(face, key.first, key.second, &glyphs);
  if (key.second & kFontBold) WidenGlyphs(&glyphs);
  // The constructor copies the pixels into its atlas, so the glyph set may free them on return.
  // The new bitmap starts with a count of 1, which is this caller's reference.
  FontBitmap* bitmap =
      new FontBitmap(glyphs.bitmaps, glyphs.x1, glyphs.y1, glyphs.x2, glyphs.y2, glyphs.advance);
  bm_map_[key] = bitmap;
  return bitmap;
}

void FontOutline::ReleaseBitmap(int size, int flags) {
  Key key = MakeKey(size, flags);
  std::map<Key, FontBitmap*>* bm_map = &bm_map_;
  ASSERT(bm_map->count(key) > 0);
  FontBitmap* bitmap = (*bm_map)[key];
  // Each acquire needs one release; the last one deletes the atlas texture with the bitmap.
  if (--bitmap->ref_count_ == 0) {
    delete bitmap;
    bm_map->erase(key);
  }
}
