// Fonts: TrueType faces rasterised into shared glyph atlases, and the text renderers
// that measure and draw strings with them.
#ifndef KEST_FONT_H
#define KEST_FONT_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Kest/Base.h"
#include "Kest/Color.h"
#include "Kest/InputStream.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
class Image;
class Texture;
class TextRendererDisplayLists;

// The process-wide FreeType handle: null while FreeType cannot start (the next call
// tries again). Closing it releases every face still open; their outlines then hold none.
FT_LibraryRec_* GetFreeTypeLibrary();
void CloseFreeTypeLibrary();

// Style flags. Bitmaps depend on bold and italic; the renderer draws the underline.
const int kFontBold = 1;
const int kFontItalic = 2;
const int kFontUnderline = 4;

// Glyph slots: the 128 ASCII codes, then one replacement glyph (the face's missing
// glyph) that every byte of 128 and above is measured and drawn as.
const int kNumFontGlyphs = 129;
const int kReplacementGlyph = 128;
inline int GlyphSlot(char ch) {
  unsigned char c = (unsigned char)ch;
  return c < 128 ? c : kReplacementGlyph;
}

// Pixel sizes reach FreeType within these bounds: a tiny window or "S0" never asks for
// 0 pixels, and no markup asks for an atlas larger than a texture can be.
const int kMinFontPixelSize = 1;
const int kMaxFontPixelSize = 512;
int ClampFontPixelSize(int size);

// One size and style of a face: every glyph in one 8-bit alpha atlas.
class FontBitmap {
 public:
  // bitmaps[i] holds glyph i's coverage, (x2 - x1 + 1) x (y2 - y1 + 1) bytes row by row,
  // or null when the glyph was not rendered. The caller keeps the arrays.
  FontBitmap(unsigned char* const bitmaps[kNumFontGlyphs], const int x1[kNumFontGlyphs],
             const int y1[kNumFontGlyphs], const int x2[kNumFontGlyphs],
             const int y2[kNumFontGlyphs], const int advance[kNumFontGlyphs]);
  ~FontBitmap();

  int GetX1(char ch) const { return x1_[GlyphSlot(ch)]; }
  int GetY1(char ch) const { return y1_[GlyphSlot(ch)]; }
  int GetX2(char ch) const { return x2_[GlyphSlot(ch)]; }
  int GetY2(char ch) const { return y2_[GlyphSlot(ch)]; }
  int GetAdvance(char ch) const { return advance_[GlyphSlot(ch)]; }
  int GetAscent() const { return ascent_; }
  int GetDescent() const { return descent_; }
  int GetUnderlinePos() const { return underline_pos_; }
  int GetUnderlineHeight() const { return underline_height_; }
  void GetTexCoords(char ch, float* tu1, float* tv1, float* tu2, float* tv2) const;

  // The glyph's atlas pixel, -1 when it has none.
  int GetAtlasX(char ch) const { return x_[GlyphSlot(ch)]; }
  int GetAtlasY(char ch) const { return y_[GlyphSlot(ch)]; }
  bool HasGlyph(char ch) const { return x_[GlyphSlot(ch)] >= 0; }
  int GetAtlasWidth() const { return atlas_width_; }
  int GetAtlasHeight() const { return atlas_height_; }
  const Image* GetImage() const { return image_; }
  const Texture* GetTexture() const { return texture_; }
  int GetRefCount() const { return ref_count_; }

 private:
  friend class FontOutline;
  FontBitmap(const FontBitmap&);
  FontBitmap& operator=(const FontBitmap&);
  void ComputeMetrics(unsigned char* const bitmaps[]);
  void PackAtlas(unsigned char* const bitmaps[]);

  int ref_count_;
  Texture* texture_;
  Image* image_;
  int atlas_width_, atlas_height_;
  int x_[kNumFontGlyphs], y_[kNumFontGlyphs];
  int x1_[kNumFontGlyphs], y1_[kNumFontGlyphs], x2_[kNumFontGlyphs], y2_[kNumFontGlyphs];
  int advance_[kNumFontGlyphs];
  int descent_, ascent_;
  int underline_pos_, underline_height_;
};

// One scalable face read from a whole font file in memory; hands out bitmaps per size
// and style, shared by reference count.
class FontOutline {
 public:
  typedef std::pair<int, int> Key;  // pixel size, flags without kFontUnderline

  // Null for an invalid stream, data FreeType cannot read, or a face that is not scalable.
  static FontOutline* Load(InputStream input);
  FontOutline(void* data, FT_FaceRec_* face);
  ~FontOutline();

  FontBitmap* AcquireBitmap(int size, int flags);
  void ReleaseBitmap(int size, int flags);
  int GetNumBitmaps() const { return (int)bm_map_.size(); }
  static Key MakeKey(int size, int flags);

 private:
  FontOutline(const FontOutline&);
  FontOutline& operator=(const FontOutline&);

  std::map<Key, FontBitmap*> bm_map_;
  FT_FaceRec_* face_;
  void* data_;
  int library_generation_;  // the FreeType handle the face belongs to
};

class TextRenderer;

// A face plus how its glyphs and underlines are drawn. Hands out one shared renderer
// per size and style.
class Font {
 public:
  explicit Font(FontOutline* outline, bool is_outline_owned = false);
  virtual ~Font();
  static Font* Load(InputStream input);

  TextRenderer* AcquireRenderer(int size, int flags);
  void ReleaseRenderer(int size, int flags);
  int GetNumRenderers() const { return (int)rend_map_.size(); }
  FontOutline* GetOutline() const { return outline_; }

  virtual int GetX1(const FontBitmap* bitmap, char ch) const;
  virtual int GetX2(const FontBitmap* bitmap, char ch) const;
  virtual int GetAdvance(const FontBitmap* bitmap, char ch) const;
  virtual int GetAscent(const FontBitmap* bitmap) const;
  virtual int GetDescent(const FontBitmap* bitmap) const;
  virtual void RenderChar(const FontBitmap* bitmap, const Texture* texture, char ch) const;
  virtual void RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const;

 private:
  Font(const Font&);
  Font& operator=(const Font&);

  std::map<std::pair<int, int>, TextRenderer*> rend_map_;
  FontOutline* outline_;
  bool is_outline_owned_;
};

// True while font is a live Font: lets text name a font without trusting a pointer.
bool IsLiveFont(const Font* font);

// Every glyph and underline a second time, offset and darkened, underneath.
class ShadowFont : public Font {
 public:
  ShadowFont(FontOutline* outline, bool is_outline_owned, float shadow_dx, float shadow_dy,
             float shadow_brightness);
  static ShadowFont* Load(InputStream input, float shadow_dx, float shadow_dy,
                          float shadow_brightness);

  int GetShadowDx(const FontBitmap* bitmap) const;
  int GetShadowDy(const FontBitmap* bitmap) const;

  int GetX1(const FontBitmap* bitmap, char ch) const override;
  int GetX2(const FontBitmap* bitmap, char ch) const override;
  int GetAscent(const FontBitmap* bitmap) const override;
  int GetDescent(const FontBitmap* bitmap) const override;
  void RenderChar(const FontBitmap* bitmap, const Texture* texture, char ch) const override;
  void RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const override;

 private:
  float shadow_dx_, shadow_dy_;
  float shadow_brightness_;
};

// Glyphs shaded from top to bottom along a brightness profile. Positions run from -1
// (the ascent above the baseline) through 0 (the baseline) to 1 (the descent below).
class GradientFont : public Font {
 public:
  GradientFont(FontOutline* outline, float top_brightness, float bottom_brightness);
  GradientFont(FontOutline* outline, float top_brightness, float bottom_brightness, float mid_pos,
               float mid_brightness);
  GradientFont(FontOutline* outline, float top_brightness, float bottom_brightness,
               const std::vector<float>& mid_pos, const std::vector<float>& mid_brightness);
  GradientFont(FontOutline* outline, bool is_outline_owned, float top_brightness,
               float bottom_brightness, const std::vector<float>& mid_pos,
               const std::vector<float>& mid_brightness);
  static GradientFont* Load(InputStream input, float top_brightness, float bottom_brightness,
                            const std::vector<float>& mid_pos,
                            const std::vector<float>& mid_brightness);

  void InitProfile(float top_brightness, float bottom_brightness, const std::vector<float>& mid_pos,
                   const std::vector<float>& mid_brightness);
  // Rows y1..y2 (relative to the baseline) as (row, brightness) entries: the first
  // entry's top edge, then each entry's bottom edge, bound one quad strip.
  void GetProfile(const FontBitmap* bitmap, int y1, int y2, std::vector<int>* ys,
                  std::vector<float>* brightness) const;

  void RenderChar(const FontBitmap* bitmap, const Texture* texture, char ch) const override;
  void RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const override;

 private:
  std::vector<float> stop_pos_;
  std::vector<float> stop_brightness_;
};

// A font at one pixel size and style; shared, reference-counted, handed out by
// Font::AcquireRenderer and given back with Release.
class TextRenderer {
 public:
  void Release();

  // Draws text with the first glyph's left edge at x and the top of the line at y.
  void Print(int x, int y, const std::string& text, const Color& color);

  int GetCharWidth(char ch, bool is_first, bool is_last) const;
  int GetTextWidth(const std::string& text, bool is_first_full, bool is_last_full) const;
  int GetFullHeight() const { return GetAscent() + GetDescent() + 1; }
  int GetAscent() const { return font_->GetAscent(bitmap_); }
  int GetDescent() const { return font_->GetDescent(bitmap_); }
  int GetAdvance(char ch) const { return font_->GetAdvance(bitmap_, ch); }
  int GetX1(char ch) const { return font_->GetX1(bitmap_, ch); }
  int GetX2(char ch) const { return font_->GetX2(bitmap_, ch); }

  Font* GetFont() const { return font_; }
  const FontBitmap* GetBitmap() const { return bitmap_; }
  int GetSize() const { return size_; }
  int GetFlags() const { return flags_; }
  int GetRefCount() const { return ref_count_; }

 private:
  friend class Font;
  TextRenderer(Font* font, FontBitmap* bitmap, int size, int flags);
  ~TextRenderer();
  TextRenderer(const TextRenderer&);
  TextRenderer& operator=(const TextRenderer&);

  int ref_count_;
  TextRendererDisplayLists* display_lists_;
  Font* font_;
  FontBitmap* bitmap_;
  int size_;
  int flags_;
};

#endif
