/*
 * Draws a test's coloured box and copies the back buffer for inspection. Pixel() reads only the
 * copy in rgba_, so it shows the picture as of the last ProbeFrame::Render().
 */
#include "support/frames.h"

#include <GL/gl.h>

#include "Kest/KestWindow.h"

void ColorFrame::Render() {
  renders_++;
  glColor4f(color_.r, color_.g, color_.b, color_.a);
  glBegin(GL_QUADS);
  glVertex2i(GetX(), GetY());
  glVertex2i(GetX() + GetWidth(), GetY());
  glVertex2i(GetX() + GetWidth(), GetY() + GetHeight());
  glVertex2i(GetX(), GetY() + GetHeight());
  glEnd();
}

void ColorFrame::OnWindowResize(int width, int height) {
  KestFrame::OnWindowResize(width, height);
  last_resize_width_ = width;
  last_resize_height_ = height;
}

void ProbeFrame::Render() {
  width_ = GetWindow()->GetWidth();
  height_ = GetWindow()->GetHeight();
  rgba_.assign(size_t(width_) * height_ * 4, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba_.data());
}

unsigned ProbeFrame::Pixel(int x, int y) const {
  // Before the first render the size is 0 by 0, so every position is outside.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  // OpenGL stores the bottom row first: with a height of 100, window row 0 is stored row 99.
  const unsigned char* p = &rgba_[(size_t(height_ - 1 - y) * width_ + x) * 4];
  return unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2];
}
