// Performance bars.
#include "perfbar.h"

#include <stack>
#include <utility>

#include "Kest/OpenGl.h"
#include "Kest/System.h"
#include "core.h"
#include "debug.h"

namespace {

// Times nested sections of a frame and charts them by depth. Opening a section pushes a
// half-filled record on pstack; closing it pops the record, stamps the end and appends it to
// perf_records, so inner sections precede the outer ones. Render draws what gathered since the
// last frame start, then empties the list, even outside editor mode. Both steps assert that no
// section is open, so none may span Render.
std::vector<PerfRecord> perf_records;
std::stack<std::pair<const PerfBarScope*, PerfRecord>> pstack;
float perf_frame_start = 0;

float now() { return float(system()->GetTimeMicro()); }

}  // namespace

PerfBarScope::PerfBarScope(float r, float g, float b) {
  // The size is read before the push, so an outermost section gets depth 0; end stays 0 until the
  // destructor.
  pstack.push({this, PerfRecord{now(), 0, r, g, b, int(pstack.size())}});
}

PerfBarScope::~PerfBarScope() {
  ENGINE_ASSERT(pstack.top().first == this);
  PerfRecord record = pstack.top().second;
  pstack.pop();
  record.end = now();
  perf_records.push_back(record);
}

void PerfBarManager::Destroy() {
  delete scope_;
  scope_ = nullptr;
}

const std::vector<PerfRecord>& perfRecords() { return perf_records; }

void beginPerfFrame() {
  ENGINE_ASSERT(pstack.empty());
  perf_records.clear();
  perf_frame_start = now();
}

// In screen units: the window is 1 wide and 1 high; 1/60 s is 0.85714287 high. The
// bars' quads turn against the window's front face, so culling is off while they draw;
// culling and both matrices are left as found, for whatever draws after the bars.
void drawPerfBars() {
  ENGINE_ASSERT(pstack.empty());
  const float kScale = 5.1428575e-05f;
  GLint matrix_mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &matrix_mode);
  GLboolean is_culling = glIsEnabled(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  DisableTexture();
  glBegin(GL_QUADS);
  int max_depth = 0;
  for (const PerfRecord& record : perf_records) {
    // Depth 0 spans x 0.981 to 0.99, depth 1 0.971 to 0.98, with a 0.001 gap between.
    float x = 0.99f - record.depth * 0.01f;
    float y1 = (record.start - perf_frame_start) * kScale;
    float y2 = (record.end - perf_frame_start) * kScale;
    glColor3f(record.r, record.g, record.b);
    glVertex2f(x, y1);
    glVertex2f(x - 0.009f, y1);
    glVertex2f(x - 0.009f, y2);
    glVertex2f(x, y2);
    if (record.depth + 1 > max_depth) max_depth = record.depth + 1;
  }
  // The white 1/60 s mark reaches past the deepest column; with no records it still spans 0.99 to
  // 1.
  float x0 = 0.99f - max_depth * 0.01f;
  glColor3f(1, 1, 1);
  glVertex2f(1, 0.85714287f);
  glVertex2f(1, 0.86614287f);
  glVertex2f(x0, 0.86614287f);
  glVertex2f(x0, 0.85714287f);
  glEnd();
  if (is_culling) glEnable(GL_CULL_FACE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GLenum(matrix_mode));
}

void Perfbar::Render() {
  if (editor) drawPerfBars();
  beginPerfFrame();
}
