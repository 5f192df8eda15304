#include <gtest/gtest.h>

#include "Kest/FrameStyle.h"
#include "support/fonts.h"
#include "widget_window.h"

void InitTestFrameStyle() {
  ASSERT_NE(TestFont(), nullptr);
  InitDefaultFrameStyle(TestFont());
}
