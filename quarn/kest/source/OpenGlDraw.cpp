// 2D drawing helpers over immediate mode, in the window's pixel projection: a pixel
// (x, y) is the unit square from (x, y) to (x + 1, y + 1).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Kest/OpenGl.h"

// Draws lines, rectangles and textured quads in immediate mode, with both given corner pixels
// belonging to the shape. Outlines run through pixel centres, while filled quads reach one past
// the far pixel. The variants with a colour set it first, and it stays current afterwards.
// Textured drawing ends with texturing disabled, which the plain shapes count on, as they do not
// disable it themselves.
void SetDrawColor(const Color& color) { glColor4fv(color.GetData()); }

void DisableTexture() { glDisable(GL_TEXTURE_2D); }

void DrawLine(int x1, int y1, int x2, int y2) {
  // The points light both end pixels, which the line's rasterisation may leave out.
  for (GLenum mode : {GL_LINES, GL_POINTS}) {
    glBegin(mode);
    glVertex2f(x1 + 0.5f, y1 + 0.5f);
    glVertex2f(x2 + 0.5f, y2 + 0.5f);
    glEnd();
  }
}

void DrawRectangle(int x1, int y1, int x2, int y2) {
  glBegin(GL_LINE_LOOP);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glVertex2f(x1 + 0.5f, y2 + 0.5f);
  glEnd();
}

void DrawRectangle(int x1, int y1, int x2, int y2, const Color& color) {
  SetDrawColor(color);
  DrawRectangle(x1, y1, x2, y2);
}

void DrawFilledRectangle(int x1, int y1, int x2, int y2) {
  // Sorted first, so that the added 1 lands on the far side: x from 5 to 2 gives left 2 and right
  // 6, the pixels 2 to 5.
  int left = std::min(x1, x2), right = std::max(x1, x2) + 1;
  int top = std::min(y1, y2), bottom = std::max(y1, y2) + 1;
  glBegin(GL_QUADS);
  glVertex2i(left, top);
  glVertex2i(right, top);
  glVertex2i(right, bottom);
  glVertex2i(left, bottom);
  glEnd();
}

void DrawFilledRectangle(int x1, int y1, int x2, int y2, const Color& color) {
  SetDrawColor(color);
  DrawFilledRectangle(x1, y1, x2, y2);
}

// Wrapping belongs to the bound texture, not to the drawing, so this must follow EnableTexture and
// the change lasts until it is put back.
static void SetWrap(GLint mode) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

// Corners are sorted, texture coordinates are not: reversed corners do not mirror.
void DrawTexturedRectangle(int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
                           float tv2, bool clamp, const Texture* texture, const Color& color) {
  SetDrawColor(color);
  EnableTexture(texture);
  // Keeps linear filtering from blending the opposite edge of the texture into this one.
  if (clamp) SetWrap(GL_CLAMP);
  int left = std::min(x1, x2), right = std::max(x1, x2) + 1;
  int top = std::min(y1, y2), bottom = std::max(y1, y2) + 1;
  glBegin(GL_QUADS);
  glTexCoord2f(tu1, tv1);
  glVertex2i(left, top);
  glTexCoord2f(tu2, tv1);
  glVertex2i(right, top);
  glTexCoord2f(tu2, tv2);
  glVertex2i(right, bottom);
  glTexCoord2f(tu1, tv2);
  glVertex2i(left, bottom);
  glEnd();
  if (clamp) SetWrap(GL_REPEAT);
  DisableTexture();
}

void DrawTexture(int x1, int y1, int x2, int y2, const Texture* texture, const Color& color) {
  // The image may fill only part of the texture: a width of 100 in an internal 128 ends at
  // 0.78125.
  float tu = (float)texture->GetWidth() / texture->GetInternalWidth();
  float tv = (float)texture->GetHeight() / texture->GetInternalHeight();
  DrawTexturedRectangle(x1, y1, x2, y2, 0, 0, tu, tv, true, texture, color);
}

void DrawTiledTexture(int x1, int y1, int x2, int y2, const Texture* texture, const Color& color) {
  // Coordinates above 1 repeat the texture, so clamping must be off: 300 pixels over a width of
  // 100 give 3 copies when the image fills its internal size.
  float tu = (float)(x2 - x1 + 1) / texture->GetWidth();
  float tv = (float)(y2 - y1 + 1) / texture->GetHeight();
  DrawTexturedRectangle(x1, y1, x2, y2, 0, 0, tu, tv, false, texture, color);
}

void DrawRotatedTexture(int x1, int y1, int x2, int y2, float degrees, bool mirrored,
                        const Texture* texture, const Color& color) {
  // Screen y grows downwards, so 0 degrees gives up as (0, -1) and 90 degrees about (1, 0): the
  // picture turns clockwise.
  float r = degrees * 3.1415927f / 180;
  DrawRotatedTexture(x1, y1, x2, y2, sinf(r), -cosf(r), mirrored, texture, color);
}

// The up vector must have length 1, since it scales the corners as well as turning them.
void DrawRotatedTexture(int x1, int y1, int x2, int y2, float up_x, float up_y, bool mirrored,
                        const Texture* texture, const Color& color) {
  SetDrawColor(color);
  EnableTexture(texture);
  SetWrap(GL_CLAMP);
  // For pixels 10 to 13 the half width is 2 and the centre 12, so the unturned quad spans 10 to
  // 14.
  float half_w = (abs(x2 - x1) + 1) / 2.0f, half_h = (abs(y2 - y1) + 1) / 2.0f;
  float cx = (x1 + x2 + 1) / 2.0f, cy = (y1 + y2 + 1) / 2.0f;
  float tu = (float)texture->GetWidth() / texture->GetInternalWidth();
  float tv = (float)texture->GetHeight() / texture->GetInternalHeight();
  // Up turned a quarter clockwise: (0, -1) gives (1, 0).
  float rx = -up_y, ry = up_x;  // the picture's right side
  float left_u = mirrored ? tu : 0, right_u = mirrored ? 0 : tu;
  glBegin(GL_QUADS);
  glTexCoord2f(left_u, 0);
  // The corners go top left, top right, bottom right, bottom left as seen in the unturned picture,
  // matching the texture coordinates.
  glVertex2f(cx - half_w * rx + half_h * up_x, cy - half_w * ry + half_h * up_y);
  glTexCoord2f(right_u, 0);
  glVertex2f(cx + half_w * rx + half_h * up_x, cy + half_w * ry + half_h * up_y);
  glTexCoord2f(right_u, tv);
  glVertex2f(cx + half_w * rx - half_h * up_x, cy + half_w * ry - half_h * up_y);
  glTexCoord2f(left_u, tv);
  glVertex2f(cx - half_w * rx - half_h * up_x, cy - half_w * ry - half_h * up_y);
  glEnd();
  SetWrap(GL_REPEAT);
  DisableTexture();
}
