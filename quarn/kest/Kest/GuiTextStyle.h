// How GUI text looks: colour, size as a fraction of the window's client height, font
// and style flags.
#ifndef KEST_GUI_TEXT_STYLE_H
#define KEST_GUI_TEXT_STYLE_H

#include "Kest/Color.h"

class Font;

struct GuiTextStyle {
  // The shorter forms take the missing trailing fields from gDefaultTextStyle as it is
  // when they run.
  GuiTextStyle();
  explicit GuiTextStyle(const Color& color);
  GuiTextStyle(const Color& color, float size);
  GuiTextStyle(const Color& color, float size, Font* font);
  GuiTextStyle(const Color& color, float size, Font* font, int flags)
      : color(color), size(size), font(font), flags(flags) {}

  Color color;
  float size;
  Font* font;  // not owned
  int flags;   // kFontBold, kFontItalic, kFontUnderline
};

extern GuiTextStyle gDefaultTextStyle;

#endif
