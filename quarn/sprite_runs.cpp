// Sprites drawn in runs: one glBegin per texture within a run, the texture state set
// when the texture changes and restored when the run ends.
#include "sprite_runs.h"

#include <algorithm>
#include <vector>

#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "args.h"

bool sprite_runs = true;

namespace {

int sprite_runs_set_by = 0;
FlagDeclaration sprite_runs_flag("spriteruns", &sprite_runs, &sprite_runs_set_by, true,
                                 "Draw consecutive sprites in runs");

// The transforms that place a quad on the screen.
struct View {
  GLfloat projection[16], modelview[16];
  GLint viewport[4];

  void Read() {
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetIntegerv(GL_VIEWPORT, viewport);
  }
  bool operator==(const View& other) const {
    return std::equal(projection, projection + 16, other.projection) &&
           std::equal(modelview, modelview + 16, other.modelview) &&
           std::equal(viewport, viewport + 4, other.viewport);
  }
};

View walk_view;  // the window's pixel projection, under which the walk starts
bool is_walking = false;

struct Run {
  bool is_checked = false;  // the view was compared at the run's first sprite
  bool can_batch = false;
  bool is_drawing = false;  // state set and a glBegin open: a restore is due
  const Texture* texture = nullptr;
  std::vector<GLuint> clamped;
};

Run run;

bool anyClipPlane() {
  GLint planes = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
  for (int i = 0; i < planes; i++)
    if (glIsEnabled(GL_CLIP_PLANE0 + i)) return true;
  return false;
}

// A render layer may have left other transforms or clip planes: then the sprites are
// drawn alone, as the edge test below no longer holds.
void checkRun() {
  View now;
  now.Read();
  run.can_batch = is_walking && now == walk_view && !anyClipPlane();
  run.is_checked = true;
}

// The driver clips a whole draw at once when any of its quads needs clipping, which may
// change the pixels of the others: a quad that reaches the window's edge goes alone.
// The far edges keep a pixel of margin for the rounding of 2 / width * width.
bool liesInside(int left, int top, long long right, long long bottom) {
  return left >= 0 && top >= 0 && right < window()->GetWidth() && bottom < window()->GetHeight();
}

void drawAlone(const Texture* tex, int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
               float tv2) {
  EnableTexture(tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  DrawTexturedRectangle(x1, y1, x2, y2, tu1, tv1, tu2, tv2, true, tex, kWhite);
}

void setWrap(GLint mode) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

void useTexture(const Texture* tex) {
  if (run.is_drawing) {
    glEnd();
  } else {
    SetDrawColor(kWhite);
    run.is_drawing = true;
  }
  EnableTexture(tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  setWrap(GL_CLAMP);
  run.clamped.push_back(tex->GetGlId());
  run.texture = tex;
  glBegin(GL_QUADS);
}

// What drawing each sprite alone leaves: every clamped texture back to REPEAT, the last
// sprite's texture bound, TEXTURE_2D off. Colour and texture coordinate are the last
// quad's already.
void endRun() {
  if (!run.is_drawing) return;
  run.is_drawing = false;
  GLuint last = run.texture->GetGlId();
  run.texture = nullptr;
  std::vector<GLuint>& clamped = run.clamped;
  if (window()->IsCreated()) {
    glEnd();
    std::sort(clamped.begin(), clamped.end());
    clamped.erase(std::unique(clamped.begin(), clamped.end()), clamped.end());
    for (GLuint id : clamped) {
      if (id == last) continue;
      glBindTexture(GL_TEXTURE_2D, id);
      setWrap(GL_REPEAT);
    }
    glBindTexture(GL_TEXTURE_2D, last);
    setWrap(GL_REPEAT);
    DisableTexture();
  }
  clamped.clear();
}

}  // namespace

void beginSpriteWalk() {
  flushSprites();
  walk_view.Read();
  is_walking = true;
}

void endSpriteWalk() {
  flushSprites();
  is_walking = false;
}

void drawSprite(const Texture* tex, int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
                float tv2) {
  int left = std::min(x1, x2), top = std::min(y1, y2);
  long long right = std::max(x1, x2) + 1LL, bottom = std::max(y1, y2) + 1LL;
  if (sprite_runs && !run.is_checked) checkRun();
  if (!sprite_runs || !run.can_batch || !liesInside(left, top, right, bottom)) {
    endRun();
    drawAlone(tex, x1, y1, x2, y2, tu1, tv1, tu2, tv2);
    return;
  }
  if (!run.is_drawing || tex != run.texture) useTexture(tex);
  glTexCoord2f(tu1, tv1);
  glVertex2i(left, top);
  glTexCoord2f(tu2, tv1);
  glVertex2i(int(right), top);
  glTexCoord2f(tu2, tv2);
  glVertex2i(int(right), int(bottom));
  glTexCoord2f(tu1, tv2);
  glVertex2i(left, int(bottom));
}

void flushSprites() {
  endRun();
  run.is_checked = false;
}
