// How long a face's atlases take to build at the engine's sizes, and how long a
// screenful of text takes to draw.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "Kest/Font.h"
#include "Kest/InputStream.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"

namespace {

// The default text in a 1024 x 768 window is 19 pixels; dialogs and titles add bold,
// italic and double-sized runs.
const int kSizes[][2] = {{19, 0}, {19, kFontBold}, {19, kFontItalic}, {38, 0}};

void BM_BuildAtlases(benchmark::State& state) {
  FontOutline* outline = FontOutline::Load(InputStream(DEJAVU_SANS));
  if (!outline) {
    state.SkipWithError("no face");
    return;
  }
  for (auto _ : state) {
    for (const int* key : kSizes) benchmark::DoNotOptimize(outline->AcquireBitmap(key[0], key[1]));
    for (const int* key : kSizes) outline->ReleaseBitmap(key[0], key[1]);
  }
  delete outline;
}
BENCHMARK(BM_BuildAtlases)->Unit(benchmark::kMillisecond);

bool OpenWindow() {
  static bool is_open = false;
  if (!is_open) {
    System::Init();
    is_open = window()->Create(1024, 768, false, KestWindowSettings());
  }
  return is_open;
}

// 40 lines of 100 characters at 19 pixels, shadowed as the engine's font is.
void BM_DrawScreenful(benchmark::State& state) {
  if (!OpenWindow()) {
    state.SkipWithError("no window (run under an X server)");
    return;
  }
  static ShadowFont* font = ShadowFont::Load(InputStream(DEJAVU_SANS), 0.05f, 0.05f, 0);
  TextRenderer* r = font->AcquireRenderer(19, (int)state.range(0));
  std::vector<std::string> lines;
  for (int i = 0; i < 40; i++) {
    std::string line;
    for (int c = 0; c < 100; c++) line += (char)(' ' + (i * 7 + c * 13) % 95);
    lines.push_back(line);
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / 1024, -2.0f / 768, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The first draw compiles the lists and the driver's shaders: not part of a frame.
  r->Print(0, 0, lines[0], kWhite);
  glFinish();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < 40; i++) r->Print(0, i * 19, lines[i], kWhite);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * 4000);
  r->Release();
}
BENCHMARK(BM_DrawScreenful)->Arg(0)->Arg(kFontUnderline)->Unit(benchmark::kMillisecond);

}  // namespace
