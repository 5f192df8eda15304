// GradientFont: glyphs and underlines shaded from top to bottom along a brightness
// profile of stops, drawn as quad strips whose depth the renderer's fog turns into
// brightness.
#include <GL/gl.h>

#include "Kest/Font.h"

// The outline stays the caller's and must outlive this font. With no middle stops the brightness
// runs straight from top to bottom.
GradientFont::GradientFont(FontOutline* outline, float top_brightness, float bottom_brightness)
    : Font(outline, false) {
  InitProfile(top_brightness, bottom_brightness, std::vector<float>(), std::vector<float>());
}

GradientFont::GradientFont(FontOutline* outline, float top_brightness, float bottom_brightness,
                           float mid_pos, float mid_brightness)
    : Font(outline, false) {
  InitProfile(top_brightness, bottom_brightness, std::vector<float>(1, mid_pos),
              std::vector<float>(1, mid_brightness));
}

// Both lists must have the same length, with positions strictly ascending between -1 and 1;
// InitProfile asserts this.
GradientFont::GradientFont(FontOutline* outline, float top_brightness, float bottom_brightness,
                           const std::vector<float>& mid_pos,
                           const std::vector<float>& mid_brightness)
    : Font(outline, false) {
  InitProfile(top_brightness, bottom_brightness, mid_pos, mid_brightness);
}

GradientFont::GradientFont(FontOutline* outline, bool is_outline_owned, float top_brightness,
                           float bottom_brightness, const std::vector<float>& mid_pos,
                           const std::vector<float>& mid_brightness)
    : Font(outline, is_outline_owned) {
  InitProfile(top_brightness, bottom_brightness, mid_pos, mid_brightness);
}

// Returns null when the outline cannot be loaded; otherwise the font owns the outline and deletes
// it.
GradientFont* GradientFont::Load(InputStream input, float top_brightness, float bottom_brightness,
                                 const std::vector<float>& mid_pos,
                                 const std::vector<float>& mid_brightness) {
  FontOutline* outline = FontOutline::Load(input);
  if (outline == 0) return 0;
  return new GradientFont(outline, true, top_brightness, bottom_brightness, mid_pos,
                          mid_brightness);
}

// Positions are relative to the line: -1 is the full ascent, 0 the baseline and 1 the full
// descent. The ends are added here, so there are at least two stops, in ascending order, as
// GetProfile needs.
void GradientFont::InitProfile(float top_brightness, float bottom_brightness,
                               const std::vector<float>& mid_pos,
                               const std::vector<float>& mid_brightness) {
  ASSERT(mid_pos.size() == mid_brightness.size());
  stop_pos_.assign(1, -1.0f);
  stop_brightness_.assign(1, top_brightness);
  for (size_t i = 0; i < mid_pos.size(); i++) {
    ASSERT(mid_pos[i] > -1 && mid_pos[i] < 1);
    ASSERT(i == 0 || mid_pos[i] > mid_pos[i - 1]);
    stop_pos_.push_back(mid_pos[i]);
    stop_brightness_.push_back(mid_brightness[i]);
  }
  stop_pos_.push_back(1.0f);
  stop_brightness_.push_back(bottom_brightness);
}

// Lists the rows from y1 to y2 where the shading bends, with both ends included. With stops at
// rows -20, 0 and 8 of brightness 1, 0.5 and 0, a glyph from -10 to 4 gives rows -10, 0, 4 and
// brightness 0.75, 0.5, 0.25.
void GradientFont::GetProfile(const FontBitmap* bitmap, int y1, int y2, std::vector<int>* ys,
                              std::vector<float>* brightness) const {
  ys->clear();
  brightness->clear();
  size_t n = stop_pos_.size();
  std::vector<int> rows(n);
  for (size_t j = 0; j < n; j++) {
    // The ascent scales stops above the baseline and the descent the others. The cast truncates
    // towards the baseline: -0.5 of an ascent of 15 is row -7.
    float extent = stop_pos_[j] < 0 ? (float)bitmap->GetAscent() : (float)bitmap->GetDescent();
    rows[j] = (int)(extent * stop_pos_[j]);
  }
  // Brightness at row r between stops j - 1 and j; the first stop (and stops that
  // share a row) have nothing to interpolate from.
  const std::vector<float>& b = stop_brightness_;
  auto at = [&](size_t j, int r) {
    if (j == 0 || rows[j] == rows[j - 1]) return b[j];
    return b[j - 1] + (b[j] - b[j - 1]) * (r - rows[j - 1]) / (float)(rows[j] - rows[j - 1]);
  };
  for (size_t j = 0; j < n; j++) {
    // The test is strict because a stop exactly on y1 is added by the range check below, and would
    // otherwise be listed twice.
    if (rows[j] > y1 && ys->empty()) {
      ys->push_back(y1);
      brightness->push_back(at(j, y1));
    }
    if (y1 <= rows[j] && rows[j] <= y2) {
      ys->push_back(rows[j]);
      brightness->push_back(b[j]);
    }
    // A stop exactly on y2 has already been listed, so y2 then appears twice with the same
    // brightness, which adds only a strip of no height.
    if (rows[j] > y2) {
      ys->push_back(y2);
      brightness->push_back(at(j, y2));
      break;
    }
  }
  // Rows outside the stops (or one row on a stop) still get a whole strip.
  if (ys->empty()) {
    ys->push_back(y1);
    brightness->push_back(b[n - 1]);
  }
  // The strip needs two entries even for a single row, and it must reach y2 when the last stop
  // lies above it; the last brightness carries on.
  if (ys->size() < 2 || ys->back() < y2) {
    ys->push_back(y2);
    brightness->push_back(brightness->back());
  }
}

void GradientFont::RenderChar(const FontBitmap* bitmap, const Texture* texture, char ch) const {
  int x1 = bitmap->GetX1(ch), y1 = bitmap->GetY1(ch);
  int x2 = bitmap->GetX2(ch), y2 = bitmap->GetY2(ch);
  // An empty box has x2 or y2 one below its start, and GetProfile expects y1 not to exceed y2.
  if (!bitmap->HasGlyph(ch) || x2 < x1 || y2 < y1) return;
  float tu1, tv1, tu2, tv2;
  bitmap->GetTexCoords(ch, &tu1, &tv1, &tu2, &tv2);
  std::vector<int> ys;
  std::vector<float> brightness;
  GetProfile(bitmap, y1, y2, &ys, &brightness);
  glBegin(GL_QUAD_STRIP);
  for (size_t i = 0; i < ys.size(); i++) {
    // The first entry is the top edge of its row, the later ones the bottom edge of theirs, so
    // rows -10, 0, 4 become edges -10, 1, 5 and the strip covers the whole of y2.
    float e = (float)(i == 0 ? ys[0] : ys[i] + 1);
    // Maps y1 to tv1 and y2 to tv2. A glyph one row high would divide by zero, so it takes tv1
    // throughout.
    float tv = y2 == y1 ? tv1 : tv1 + (tv2 - tv1) * (ys[i] - y1) / (float)(y2 - y1);
    float z = 1 - brightness[i];
    glTexCoord2f(tu1, tv);
    glVertex3f((float)x1, e, z);
    glTexCoord2f(tu2, tv);
    glVertex3f((float)(x2 + 1), e, z);
  }
  glEnd();
}

void GradientFont::RenderUnderline(const FontBitmap* bitmap, int x, int y, int width) const {
  if (width <= 0) return;
  int p = bitmap->GetUnderlinePos(), h = bitmap->GetUnderlineHeight();
  std::vector<int> ys;
  std::vector<float> brightness;
  // The profile works in rows relative to the baseline, so y is left out here and added to the
  // edges afterwards. The underline thus gets the brightness glyphs have at the same rows.
  GetProfile(bitmap, p, p + h - 1, &ys, &brightness);
  glBegin(GL_QUAD_STRIP);
  for (size_t i = 0; i < ys.size(); i++) {
    float e = (float)(y + (i == 0 ? ys[0] : ys[i] + 1));
    float z = 1 - brightness[i];
    glVertex3f((float)x, e, z);
    glVertex3f((float)(x + width), e, z);
  }
  glEnd();
}
