// FontBitmap: a glyph set's line metrics and its shelf-packed atlas texture.
#include <string.h>

#include <algorithm>

#include "Kest/Font.h"
#include "Kest/Image.h"
#include "Kest/OpenGl.h"

// The atlas starts this size and doubles until every glyph fits.
static const int kFirstAtlasSize = 64;
// Trimming halves the height down to the smallest side an Image keeps unpadded, so
// texture coordinates over the atlas size stay those of the uploaded texture.
static const int kMinAtlasHeight = 4;

FontBitmap::FontBitmap(unsigned char* const bitmaps[kNumFontGlyphs], const int x1[kNumFontGlyphs],
                       const int y1[kNumFontGlyphs], const int x2[kNumFontGlyphs],
                       const int y2[kNumFontGlyphs], const int advance[kNumFontGlyphs])
    : ref_count_(1), texture_(0), image_(0) {
  for (int i = 0; i < kNumFontGlyphs; i++) {
    x_[i] = y_[i] = -1;
    x1_[i] = x1[i];
    y1_[i] = y1[i];
    x2_[i] = x2[i];
    y2_[i] = y2[i];
    advance_[i] = advance[i];
  }
  ComputeMetrics(bitmaps);
  PackAtlas(bitmaps);
  texture_ = new Texture(image_, GL_LINEAR, GL_LINEAR);
}

FontBitmap::~FontBitmap() {
  delete texture_;
  delete image_;
}

void FontBitmap::ComputeMetrics(unsigned char* const bitmaps[]) {
  ascent_ = descent_ = 0;
  for (int i = 0; i < kNumFontGlyphs; i++) {
    if (bitmaps[i] == 0) continue;
    ascent_ = std::max(ascent_, -y1_[i]);
    descent_ = std::max(descent_, y2_[i]);
  }
  underline_pos_ = descent_ / 3;
  underline_height_ = std::max(descent_ / 2 - descent_ / 3, 1);
}

// Shelves left to right, top to bottom, in code order. Pass 0 finds the atlas size
// (doubling and restarting whenever a glyph does not fit); pass 1 places and copies.
void FontBitmap::PackAtlas(unsigned char* const bitmaps[]) {
  atlas_width_ = atlas_height_ = kFirstAtlasSize;
  for (int pass = 0; pass < 2; pass++) {
    int cx = 0, cy = 0, rh = 0;
    for (int ch = 0; ch < kNumFontGlyphs; ch++) {
      if (bitmaps[ch] == 0) continue;
      int w = x2_[ch] - x1_[ch] + 1, h = y2_[ch] - y1_[ch] + 1;
      if (cx + w > atlas_width_) {
        cx = 0;
        cy += rh;
        rh = 0;
      }
      if (cy + h > atlas_height_ || cx + w > atlas_width_) {
        ASSERT(pass == 0);
        atlas_width_ *= 2;
        atlas_height_ *= 2;
        cx = cy = rh = 0;
        ch = -1;
        continue;
      }
      if (pass == 1) {
        x_[ch] = cx;
        y_[ch] = cy;
        for (int i = 0; i < h; i++) memcpy(image_->GetPixel(cx, cy + i), bitmaps[ch] + i * w, w);
      }
      cx += w;
      rh = std::max(rh, h);
    }
    if (pass == 0) {
      while (cy + rh <= atlas_height_ / 2 && atlas_height_ > kMinAtlasHeight) atlas_height_ /= 2;
      image_ = new Image(atlas_width_, atlas_height_, 8);
    }
  }
}

void FontBitmap::GetTexCoords(char ch, float* tu1, float* tv1, float* tu2, float* tv2) const {
  int i = GlyphSlot(ch);
  *tu1 = x_[i] / (float)atlas_width_;
  *tv1 = y_[i] / (float)atlas_height_;
  *tu2 = (x_[i] + x2_[i] - x1_[i] + 1) / (float)atlas_width_;
  *tv2 = (y_[i] + y2_[i] - y1_[i] + 1) / (float)atlas_height_;
}
