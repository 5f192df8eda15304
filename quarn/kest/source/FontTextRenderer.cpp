// TextRenderer: measures strings and draws them through one display list per glyph
// slot, each drawing its glyph and moving the pen on.
#include <GL/gl.h>

#include <algorithm>

#include "Kest/Font.h"
#include "Kest/OpenGl.h"

class TextRendererDisplayLists : public DisplayLists {
 public:
  TextRendererDisplayLists(Font* font, FontBitmap* bitmap, Texture* texture)
      : DisplayLists(kNumFontGlyphs), font_(font), bitmap_(bitmap), texture_(texture) {}

  void Render(int index) override {
    char ch = (char)index;
    font_->RenderChar(bitmap_, texture_, ch);
    glTranslatef((float)font_->GetAdvance(bitmap_, ch), 0, 0);
  }

 private:
  Font* font_;
  FontBitmap* bitmap_;
  Texture* texture_;
};

TextRenderer::TextRenderer(Font* font, FontBitmap* bitmap, int size, int flags)
    : ref_count_(1),
      display_lists_(
          new TextRendererDisplayLists(font, bitmap, const_cast<Texture*>(bitmap->GetTexture()))),
      font_(font),
      bitmap_(bitmap),
      size_(size),
      flags_(flags) {}

TextRenderer::~TextRenderer() { delete display_lists_; }

void TextRenderer::Release() { font_->ReleaseRenderer(size_, flags_); }

int TextRenderer::GetCharWidth(char ch, bool is_first, bool is_last) const {
  int w = GetAdvance(ch);
  if (is_last) w = std::max(w, GetX2(ch) + 1);
  if (is_first) w -= GetX1(ch);
  return w;
}

int TextRenderer::GetTextWidth(const std::string& text, bool is_first_full,
                               bool is_last_full) const {
  int width = 0, n = (int)text.size();
  for (int i = 0; i < n; i++)
    width += GetCharWidth(text[i], i == 0 && is_first_full, i == n - 1 && is_last_full);
  return width;
}

// List offsets are glyph slots as unsigned bytes: bytes of 128 and above all call the
// replacement glyph's list, never one outside the block.
static void CallGlyphLists(DisplayLists* lists, const std::string& text) {
  bool is_ascii = true;
  for (size_t i = 0; i < text.size() && is_ascii; i++) is_ascii = (unsigned char)text[i] < 128;
  if (is_ascii) {
    lists->Call((int)text.size(), GL_UNSIGNED_BYTE, text.data());
    return;
  }
  std::string slots(text.size(), '\0');
  for (size_t i = 0; i < text.size(); i++) slots[i] = (char)GlyphSlot(text[i]);
  lists->Call((int)slots.size(), GL_UNSIGNED_BYTE, slots.data());
}

// Brightness is depth: a black linear fog from depth 0 to 1 keeps b of the colour
// at depth 1 - b. The caller's fog is put back afterwards.
void TextRenderer::Print(int x, int y, const std::string& text, const Color& color) {
  if (text.empty()) return;
  GLboolean had_fog = glIsEnabled(GL_FOG);
  GLfloat fog_color[4], fog_start = 0, fog_end = 1;
  GLint fog_mode = GL_EXP;
  if (had_fog) {
    glGetFloatv(GL_FOG_COLOR, fog_color);
    glGetFloatv(GL_FOG_START, &fog_start);
    glGetFloatv(GL_FOG_END, &fog_end);
    glGetIntegerv(GL_FOG_MODE, &fog_mode);
  } else {
    glEnable(GL_FOG);
  }
  static const GLfloat kFogBlack[4] = {0, 0, 0, 1};
  glFogfv(GL_FOG_COLOR, kFogBlack);
  glFogf(GL_FOG_START, 0);
  glFogf(GL_FOG_END, 1);
  glFogi(GL_FOG_MODE, GL_LINEAR);

  x -= GetX1(text[0]);
  y += GetAscent();
  SetDrawColor(color);
  if (flags_ & kFontUnderline) {
    DisableTexture();
    font_->RenderUnderline(bitmap_, x, y, GetTextWidth(text, true, true));
  }
  EnableTexture(bitmap_->GetTexture());
  glPushMatrix();
  glTranslatef((float)x, (float)y, 0);
  CallGlyphLists(display_lists_, text);
  glPopMatrix();
  DisableTexture();
  glDisable(GL_FOG);

  if (had_fog) {
    glFogfv(GL_FOG_COLOR, fog_color);
    glFogf(GL_FOG_START, fog_start);
    glFogf(GL_FOG_END, fog_end);
    glFogi(GL_FOG_MODE, fog_mode);
    glEnable(GL_FOG);
  }
}
