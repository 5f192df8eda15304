// Font and ShadowFont: shared renderers per size and style, and how glyphs and
// underlines are drawn.
#include <GL/gl.h>

#include <algorithm>
#include <set>

#include "Kest/Font.h"
#include "Kest/OpenGl.h"

// ---- Live fonts ---------------------------------------------------------------------

// Never destroyed, so fonts that outlive static destruction can still leave it.
static std::set<const Font*>& LiveFonts() {
  // The set is created on the first call, so a font constructed during another file's static
  // initialisation finds it ready.
  static std::set<const Font*>* fonts = new std::set<const Font*>;
  return *fonts;
}

// Compares addresses only and never reads through font, so a pointer to a destroyed font may be
// passed in. A new font at the same address makes an old pointer count as live again.
bool IsLiveFont(const Font* font) { return font != 0 && LiveFonts().count(font) > 0; }

// ---- Font ---------------------------------------------------------------------------

Font::Font(FontOutline* outline, bool is_outline_owned)
    : outline_(outline), is_outline_owned_(is_outline_owned) {
  LiveFonts().insert(this);
}

// Every renderer must have been released by now. Deleting an owned outline also runs its own check
// that no bitmap is still held.
Font::~Font() {
  LiveFonts().erase(this);
  if (is_outline_owned_) delete outline_;
  const std::map<std::pair<int, int>, TextRenderer*>* rend_map = &rend_map_;
  ASSERT(rend_map->size() == 0);
}

Font* Font::Load(InputStream input) {
  FontOutline* outline = FontOutline::Load(input);
  return outline == 0 ? 0 : new Font(outline, true);
}

// The key is the raw size and flags, while the outline clamps the size and drops the underline
// flag. Two renderers that differ only in underline therefore share one bitmap.
TextRenderer* Font::AcquireRenderer(int size, int flags) {
  std::pair<int, int> key(size, flags);
  std::map<std::pair<int, int>, TextRenderer*>::iterator it = rend_map_.find(key);
  if (it != rend_map_.end()) {
    // A hit leaves the bitmap's count alone: each renderer holds one bitmap reference, however
    // many users it has.
    it->second->ref_count_++;
    return it->second;
  }
  FontBitmap* bitmap = outline_->AcquireBitmap(size, flags);
  TextRenderer* renderer = new TextRenderer(this, bitmap, size, flags);
  rend_map_[key] = renderer;
  return renderer;
}

// Size and flags must be those given to AcquireRenderer, since the lookup does no clamping.
void Font::ReleaseRenderer(int size, int flags) {
  std::pair<int, int> key(size, flags);
  std::map<std::pair<int, int>, TextRenderer*>* rend_map = &rend_map_;
  ASSERT(rend_map->count(key) > 0);
  TextRenderer* renderer = (*rend_map)[key];
  // On the last release the renderer goes before the bitmap it was built with, and its key is
  // erased so that the next acquire builds a new one.
  if (--renderer->ref_count_ == 0) {
    delete renderer;
    outline_->ReleaseBitmap(size, flags);
    rend_map->erase(key);
  }
}

int Font::GetX1(const FontBitmap* bitmap, char ch) const { return bitmap->GetX1(ch); }
int Font::GetX2(const FontBitmap* bitmap, char ch) const { return bitmap->GetX2(ch); }
int Font::GetAdvance(const FontBitmap* bitmap, char ch) const { return bitmap->GetAdvance(ch); }
int Font::GetAscent(const FontBitmap* bitmap) const { return bitmap->GetAscent(); }
int Font::GetDescent(const FontBitmap* bitmap) const { return bitmap->GetDescent(); }

// The glyph quad, corners clockwise from the top left; a glyph without an atlas place
// draws nothing.
void Font::RenderChar(const FontBitmap* bitmap, const Texture* texture, char ch) const {
  if (!bitmap->HasGlyph(ch)) return;
  float tu1, tv1, tu2, tv2;
  bitmap->GetTexCoords(ch, &tu1, &tv1, &tu2, &tv2);
  int x1 = bitmap->GetX1(ch), y1 = bitmap->GetY1(ch);
  // The box's x2 and y2 are its last column and row, so the quad's edge lies one further: columns
  // 2 to 6 give edges 2 and 7, five pixels wide. GetTexCoords adds the same one.
  int x2 = bitmap->GetX2(ch) + 1, y2 = bitmap->GetY2(ch) + 1;
  glBegin(GL_QUADS);
  glTexCoord2f(tu1, tv1);
  glVertex2i(x1, y1);
  glTexCoord2f(tu2, tv1);
  glVertex2i(x2, y1);
  glTexCoord2f(tu2, tv2);
  glVertex2i(x2, y2);
  glTexCoord2f(tu1, tv2);
  glVertex2i(x1, y2);
  glEnd();
}

void Font::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  if (width <= 0) return;
  int p = bitmap->GetUnderlinePos(), h = bitmap->GetUnderlineHeight();
  // Passes the last column and row, not the edges: x 5 and width 10 end at 14.
  DrawFilledRectangle(x, y + p, x + width - 1, y + p + h - 1);
}

// ---- ShadowFont ---------------------------------------------------------------------

ShadowFont::ShadowFont(FontOutline* outline, bool is_outline_owned, float shadow_dx,
                       float shadow_dy, float shadow_brightness)
    : Font(outline, is_outline_owned),
      shadow_dx_(shadow_dx),
      shadow_dy_(shadow_dy),
      shadow_brightness_(shadow_brightness) {}

ShadowFont* ShadowFont::Load(InputStream input, float shadow_dx, float shadow_dy,
                             float shadow_brightness) {
  FontOutline* outline = FontOutline::Load(input);
  if (outline == 0) return 0;
  return new ShadowFont(outline, true, shadow_dx, shadow_dy, shadow_brightness);
}

// At least one pixel away from the glyph, rounded away from zero.
static int ShadowOffset(int ascent, float factor) {
  // Adding one before truncating keeps the offset from being 0: 0.8 gives 1, 2.5 gives 3, -0.8
  // gives -1. A factor of 0 still gives 1.
  float v = ascent * factor;
  return v < 0 ? (int)(v - 1) : (int)(v + 1);
}

int ShadowFont::GetShadowDx(const FontBitmap* bitmap) const {
  return ShadowOffset(bitmap->GetAscent(), shadow_dx_);
}

int ShadowFont::GetShadowDy(const FontBitmap* bitmap) const {
  // Takes the bitmap's own ascent. This class's GetAscent calls back here and would recurse
  // without end.
  return ShadowOffset(bitmap->GetAscent(), shadow_dy_);
}

int ShadowFont::GetX1(const FontBitmap* bitmap, char ch) const {
  // Only a shadow to the left moves the left edge: an offset of -2 lowers x1 by 2, a positive one
  // changes nothing here and extends GetX2 instead.
  return Font::GetX1(bitmap, ch) + std::min(GetShadowDx(bitmap), 0);
}

int ShadowFont::GetX2(const FontBitmap* bitmap, char ch) const {
  return Font::GetX2(bitmap, ch) + std::max(GetShadowDx(bitmap), 0);
}

int ShadowFont::GetAscent(const FontBitmap* bitmap) const {
  // y runs down, so a shadow with a negative offset rises above the glyph and adds to the ascent;
  // a positive one adds to the descent.
  return Font::GetAscent(bitmap) + std::max(-GetShadowDy(bitmap), 0);
}

int ShadowFont::GetDescent(const FontBitmap* bitmap) const {
  return Font::GetDescent(bitmap) + std::max(GetShadowDy(bitmap), 0);
}

// Quad corners clockwise from the top left at depth z, which the renderer's fog
// darkens to 1 - z of the colour.
static void EmitQuad(float x1, float y1, float x2, float y2, float z, const float* tex) {
  // Each texture coordinate is set before its vertex because OpenGL attaches the current one to
  // the vertex. A null tex gives the plain quads of underlines.
  if (tex) glTexCoord2f(tex[0], tex[1]);
  glVertex3f(x1, y1, z);
  if (tex) glTexCoord2f(tex[2], tex[1]);
  glVertex3f(x2, y1, z);
  if (tex) glTexCoord2f(tex[2], tex[3]);
  glVertex3f(x2, y2, z);
  if (tex) glTexCoord2f(tex[0], tex[3]);
  glVertex3f(x1, y2, z);
}

void ShadowFont::RenderChar(const FontBitmap* bitmap, const Texture* texture, char ch) const {
  if (!bitmap->HasGlyph(ch)) return;
  float tex[4];
  bitmap->GetTexCoords(ch, &tex[0], &tex[1], &tex[2], &tex[3]);
  float x1 = (float)bitmap->GetX1(ch), y1 = (float)bitmap->GetY1(ch);
  float x2 = bitmap->GetX2(ch) + 1.0f, y2 = bitmap->GetY2(ch) + 1.0f;
  float dx = (float)GetShadowDx(bitmap), dy = (float)GetShadowDy(bitmap);
  glBegin(GL_QUADS);
  // The shadow is sent first so that the glyph is drawn over it. A shadow brightness of 0.25 gives
  // depth 0.75.
  EmitQuad(x1 + dx, y1 + dy, x2 + dx, y2 + dy, 1 - shadow_brightness_, tex);
  EmitQuad(x1, y1, x2, y2, 0, tex);
  glEnd();
}

void ShadowFont::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  if (width <= 0) return;
  float p = (float)bitmap->GetUnderlinePos(), h = (float)bitmap->GetUnderlineHeight();
  float dx = (float)GetShadowDx(bitmap), dy = (float)GetShadowDy(bitmap);
  // Quads take edges, so x2 is x + width with no one subtracted, unlike the rectangle in
  // Font::RenderUnderline.
  float x1 = (float)x, x2 = (float)(x + width), y1 = y + p, y2 = y + p + h;
  glBegin(GL_QUADS);
  EmitQuad(x1 + dx, y1 + dy, x2 + dx, y2 + dy, 1 - shadow_brightness_, 0);
  EmitQuad(x1, y1, x2, y2, 0, 0);
  glEnd();
}
