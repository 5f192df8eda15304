// The default frame style entry points that start-up and shutdown call.
#include "Kest/FrameStyle.h"

#include "Kest/GuiTextStyle.h"

void ClearFrameStyle() {}

void InitDefaultFrameStyle(Font *font) {
  ClearFrameStyle();
  gDefaultTextStyle = GuiTextStyle(Color(0, 0, 0, 1), 0.025f, font, 0);
}
