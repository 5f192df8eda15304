// KestWindow: creating the OS window under the size limits, the fixed GL state, and
// the per-frame work of the GUI.
#include "Kest/KestWindow.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "Kest/Color.h"
#include "Kest/OpenGl.h"
#include "Kest/System.h"
#include "Os.h"

KestWindow *window() { return system() ? system()->GetWindow() : nullptr; }

KestWindow::KestWindow() : focus_stack_(1, nullptr), root_frame_(new TableauFrame) {
  root_frame_->window_ = this;  // the root joins no tree: no attach notification
  // TODO(input): input_ = new Input(this);
}

KestWindow::~KestWindow() {
  Destroy();
  delete root_frame_;
  // TODO(input): delete input_;
}

void KestWindow::ApplySizeLimits(int width, int height, int *out_width, int *out_height) const {
  float ratio = float(width) / float(height);
  if (settings_.min_aspect_ratio > ratio) ratio = settings_.min_aspect_ratio;
  if (settings_.min_inverse_aspect_ratio > 1 / ratio) ratio = 1 / settings_.min_inverse_aspect_ratio;
  width = std::max(width, settings_.min_width);
  height = std::max(height, settings_.min_height);
  float s = std::sqrt(ratio);
  float k = std::max(std::max(settings_.min_width / s, settings_.min_height * s),
                     std::sqrt(float(width) * float(height)));
  *out_width = int(k * s + 0.5f);
  *out_height = int(k / s + 0.5f);
}

bool KestWindow::Create(int width, int height, bool is_full_screen,
                        const KestWindowSettings &settings) {
  ApplySizeLimits(width, height, &width, &height);
  if (is_created_ && width == width_ && height == height_ && is_full_screen == is_full_screen_ &&
      settings == settings_)
    return true;

  bool was_created = is_created_;
  is_recreated_ = true;
  Destroy();
  os_data_ = Os::OpenWindow(title_, window_x_, window_y_, width, height, is_full_screen,
                            int16_t(settings.stencil_bits), icon_, settings.is_resizable);
  bool is_accepted = os_data_ != nullptr;
  if (!is_accepted) {
    if (!was_created) return false;
    os_data_ = Os::OpenWindow(title_, window_x_, window_y_, width_, height_, is_full_screen_,
                              int16_t(settings_.stencil_bits), icon_, settings_.is_resizable);
    ASSERT(os_data_ != 0);
  }

  // After a refused change the viewport follows the window actually open.
  int old_width = width_, old_height = height_;
  if (is_accepted) {
    width_ = width;
    height_ = height;
  }
  SetFixedGlState();
  UploadAllTextures();
  is_created_ = true;
  is_vsync_current_ = false;  // a new context starts with the driver's swap interval
  if (!is_accepted) return false;

  is_in_focus_ = true;
  is_minimized_ = false;
  is_full_screen_ = is_full_screen;
  settings_ = settings;
  if (width_ != old_width || height_ != old_height) root_frame_->OnWindowResize(width_, height_);
  return true;
}

void KestWindow::SetFixedGlState() {
  glEnable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kBlack.GetData());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glHint(GL_FOG_HINT, GL_FASTEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glFrontFace(GL_CW);
  glViewport(0, 0, width_, height_);
}

void KestWindow::Destroy() {
  if (!is_created_) return;
  UnloadAllGlObjects();
  Os::CloseWindow(os_data_);
  os_data_ = nullptr;
  is_created_ = false;
}

void KestWindow::SetTitle(const std::string &title) {
  if (title != title_ && is_created_) Os::SetTitle(os_data_, title);
  title_ = title;
}

void KestWindow::SetIcon(const Image *icon) {
  if (icon != icon_ && is_created_) Os::SetIcon(os_data_, icon);
  icon_ = icon;
}

void KestWindow::SetVSync(bool is_enabled) {
  if (is_enabled == is_vsync_requested_) return;
  is_vsync_requested_ = is_enabled;
  is_vsync_current_ = false;
}

// Any step that runs frame or script code may destroy the window (a close request, a
// script's exit); from then on nothing is drawn or swapped.
int KestWindow::Think(int dt) {
  if (!is_created_) return 0;
  if (!is_vsync_current_) {
    Os::EnableVSync(is_vsync_requested_);
    is_vsync_current_ = true;
  }
  Os::WindowThink(os_data_);

  int os_width, os_height;
  Os::GetWindowSize(os_data_, &os_width, &os_height);
  if (os_width != width_ || os_height != height_) {
    ApplySizeLimits(os_width, os_height, &width_, &height_);
    if (width_ != os_width || height_ != os_height) Os::SetWindowSize(os_data_, width_, height_);
    glViewport(0, 0, width_, height_);
    root_frame_->OnWindowResize(width_, height_);
  }

  bool focus_changed;
  Os::GetWindowFocusState(os_data_, &is_in_focus_, &focus_changed);
  if (GetFocusFrame() && focus_changed) OnWindowFocusChange();
  is_minimized_ = Os::IsWindowMinimized(os_data_);
  if (!is_full_screen_) Os::GetWindowPosition(os_data_, &window_x_, &window_y_);

  root_frame_->Think(dt);
  if (!is_created_) return 0;

  bool lost_focus = is_recreated_ || !is_in_focus_ || focus_changed;
  (void)lost_focus;  // TODO(input): input_->Think(lost_focus, dt);
  is_recreated_ = false;
  if (!is_created_) return 0;

  root_frame_->UpdateSize(width_, height_);
  root_frame_->SetPosition(0, 0, 0, 0, width_ - 1, height_ - 1);
  RunPingPass();
  if (!is_created_ || is_minimized_) return 0;

  glClear(GL_COLOR_BUFFER_BIT | (settings_.stencil_bits > 0 ? GL_STENCIL_BUFFER_BIT : 0));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glTranslatef(-1, 1, -1);
  glScalef(2.0f / width_, -2.0f / height_, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  root_frame_->Render();
  if (!is_created_) return 0;

  int start = system()->GetTime();
  Os::SwapBuffers(os_data_);
  return system()->GetTime() - start;
}
