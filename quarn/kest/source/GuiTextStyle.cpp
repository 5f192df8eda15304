// The default text style; InitDefaultFrameStyle gives it its font.
#include "Kest/GuiTextStyle.h"

// Fills in the parts a caller leaves out: each shorter constructor passes on to the next longer
// one, reading the missing value from gDefaultTextStyle as the style is made.
GuiTextStyle gDefaultTextStyle(Color(0, 0, 0, 1), 0.025f, 0, 0);

GuiTextStyle::GuiTextStyle() : GuiTextStyle(gDefaultTextStyle.color) {}

GuiTextStyle::GuiTextStyle(const Color& color) : GuiTextStyle(color, gDefaultTextStyle.size) {}

GuiTextStyle::GuiTextStyle(const Color& color, float size)
    : GuiTextStyle(color, size, gDefaultTextStyle.font) {}

GuiTextStyle::GuiTextStyle(const Color& color, float size, Font* font)
    : GuiTextStyle(color, size, font, gDefaultTextStyle.flags) {}
