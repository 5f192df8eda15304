/*
 * The font loads on the first call and is reused by later ones.
 */
#include <gtest/gtest.h>

#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/InputStream.h"
#include "widget_window.h"

void InitTestFrameStyle() {
  static Font *font = Font::Load(InputStream(DEJAVU_SANS));
  ASSERT_NE(font, nullptr);
  InitDefaultFrameStyle(font);
}
