// KestWindow: creating the OS window under the size limits, the fixed GL state, and
// the per-frame work of the GUI.
#include "Kest/KestWindow.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "Kest/Color.h"
#include "Kest/Input.h"
#include "Kest/OpenGl.h"
#include "Kest/System.h"
#include "Os.h"

KestWindow* window() { return system() ? system()->GetWindow() : nullptr; }

KestWindow::KestWindow() : focus_stack_(1, nullptr), root_frame_(std::make_unique<TableauFrame>()) {
  root_frame_->window_ = this;  // the root joins no tree: no attach notification
  input_ = std::make_unique<Input>(this);
}

// The tree goes before the input, which its frames may still reach.
KestWindow::~KestWindow() {
  Destroy();
  root_frame_.reset();
  input_.reset();
}

namespace {

// The ratio of width to height within the settings' bounds. A size of 0 x 0 has no
// ratio; it is taken as square before the bounds apply.
float RatioWithinLimits(const KestWindowSettings& settings, int width, int height) {
  float ratio = float(width) / float(height);
  if (std::isnan(ratio)) ratio = 1;
  if (settings.min_aspect_ratio > ratio) ratio = settings.min_aspect_ratio;
  if (settings.min_inverse_aspect_ratio > 1 / ratio) ratio = 1 / settings.min_inverse_aspect_ratio;
  return ratio;
}

}  // namespace

void KestWindow::ApplySizeLimits(int width, int height, int* out_width, int* out_height) const {
  float s = std::sqrt(RatioWithinLimits(settings_, width, height));
  width = std::max(width, settings_.min_width);
  height = std::max(height, settings_.min_height);
  float k = std::max(std::max(settings_.min_width / s, settings_.min_height * s),
                     std::sqrt(float(width) * float(height)));
  *out_width = int(k * s + 0.5f);
  *out_height = int(k / s + 0.5f);
}

void KestWindow::FitInside(int width, int height, int* out_width, int* out_height) const {
  float s = std::sqrt(RatioWithinLimits(settings_, width, height));
  float k = std::min(width / s, height * s);
  k = std::max(k, std::max(settings_.min_width / s, settings_.min_height * s));
  *out_width = int(k * s + 0.5f);
  *out_height = int(k / s + 0.5f);
}

bool KestWindow::Create(int width, int height, bool is_full_screen,
                        const KestWindowSettings& settings) {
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
    width_ = own_width_ = width;
    height_ = own_height_ = height;
  }
  area_width_ = area_height_ = -1;  // the new window's size is yet to be followed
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

void KestWindow::SetTitle(const std::string& title) {
  if (title != title_ && is_created_) Os::SetTitle(os_data_, title);
  title_ = title;
}

void KestWindow::SetIcon(const Image* icon) {
  if (icon != icon_ && is_created_) Os::SetIcon(os_data_, icon);
  icon_ = icon;
}

void KestWindow::SetVSync(bool is_enabled) {
  if (is_enabled == is_vsync_requested_) return;
  is_vsync_requested_ = is_enabled;
  is_vsync_current_ = false;
}

namespace {

class DepthScope {
 public:
  explicit DepthScope(int* depth) : depth_(depth) { ++*depth_; }
  ~DepthScope() { --*depth_; }
  DepthScope(const DepthScope&) = delete;
  DepthScope& operator=(const DepthScope&) = delete;

 private:
  int* depth_;
};

}  // namespace

// Any step that runs frame or script code may destroy the window (a close request, a
// script's exit); from then on nothing is drawn or swapped.
int KestWindow::Think(int dt) {
  if (!is_created_) return 0;
  DepthScope in_think(&think_depth_);
  if (!is_vsync_current_) {
    Os::EnableVSync(is_vsync_requested_);
    is_vsync_current_ = true;
  }
  Os::WindowThink(os_data_);

  FollowWindowSize();

  bool focus_changed;
  Os::GetWindowFocusState(os_data_, &is_in_focus_, &focus_changed);
  if (GetFocusFrame() && focus_changed) OnWindowFocusChange();
  is_minimized_ = Os::IsWindowMinimized(os_data_);
  // A re-creation opens where the window was: where the client area fills it.
  bool fills_window = width_ == area_width_ && height_ == area_height_;
  if (!is_full_screen_ && fills_window) Os::GetWindowPosition(os_data_, &window_x_, &window_y_);

  root_frame_->Think(dt);
  if (!is_created_) return 0;

  bool lost_focus = is_recreated_ || !is_in_focus_ || focus_changed;
  input_->Think(lost_focus, dt);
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

// The client area follows the window's size, once for each size the window has: a
// resizable window fits the limits to it, one that is not keeps its own size, and the
// window is asked for that size. Where the window cannot take it (its manager holds it
// full screen, or refused it), the client area is fitted inside, centred.
void KestWindow::FollowWindowSize() {
  int area_width, area_height;
  Os::GetWindowArea(os_data_, &area_width, &area_height);
  bool is_held = Os::IsWindowSizeHeld(os_data_);
  if (area_width == area_width_ && area_height == area_height_ && is_held == is_size_held_) return;
  area_width_ = area_width;
  area_height_ = area_height;
  is_size_held_ = is_held;

  int width = own_width_, height = own_height_;
  if (settings_.is_resizable) ApplySizeLimits(area_width, area_height, &width, &height);
  if (is_held && (width > area_width || height > area_height))
    FitInside(area_width, area_height, &width, &height);
  Os::SetWindowSize(os_data_, width, height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  glViewport(0, 0, width_, height_);
  root_frame_->OnWindowResize(width_, height_);
}

// ---- Pings ------------------------------------------------------------------------

namespace {

// The queued pings of every window, in queue order; built on first use.
List<KestFrame::Ping*>& PingList() {
  static List<KestFrame::Ping*>* list = new List<KestFrame::Ping*>;
  return *list;
}

}  // namespace

void KestWindow::AddPing(KestFrame::Ping* ping) {
  KestWindow* window = ping->GetFrame()->GetWindow();
  if (window && window->is_in_ping_phase_) {
    HandlePing(ping);
  } else {
    PingList().push_back(ping);
  }
}

void KestWindow::HandlePing(KestFrame::Ping* ping) {
  KestFrame* frame = ping->GetFrame();
  if (KestFrame* parent = frame->GetParent()) {
    int x1, y1, x2, y2;
    ping->GetCoords(&x1, &y1, &x2, &y2);
    int dx = frame->GetX() - parent->GetX(), dy = frame->GetY() - parent->GetY();
    parent->OnChildPing(frame, x1 + dx, y1 + dy, x2 + dx, y2 + dy, ping->IsCentered());
  }
  delete ping;
}

void KestWindow::DeletePings(KestFrame* frame) {
  List<KestFrame::Ping*>& list = PingList();
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->GetFrame() != frame) {
      ++it;
      continue;
    }
    delete *it;
    it = list.erase(ListId(it));
  }
}

// Each ping queued when the pass starts is visited once; the ones that handling makes
// for this window are handled at once (AddPing), the others wait for a later pass.
void KestWindow::RunPingPass() {
  is_in_ping_phase_ = true;
  List<KestFrame::Ping*>& list = PingList();
  std::vector<KestFrame::Ping*> queued;
  for (KestFrame::Ping* ping : list) queued.push_back(ping);
  for (KestFrame::Ping* ping : queued) {
    auto it = list.begin();
    while (it != list.end() && *it != ping) ++it;
    if (it == list.end()) continue;  // deleted with its frame meanwhile
    KestWindow* owner = ping->GetFrame()->GetWindow();
    if (owner && owner != this) continue;
    list.erase(ListId(it));
    if (owner) {
      HandlePing(ping);
    } else {
      delete ping;  // a detached frame's request is dropped
    }
  }
  is_in_ping_phase_ = false;
}

// ---- Focus --------------------------------------------------------------------------

namespace {

// The frame and its enclosing focus frames of the same layer, innermost first.
std::vector<FocusFrame*> FocusChain(FocusFrame* frame) {
  std::vector<FocusFrame*> chain;
  for (FocusFrame* f = frame; f; f = f->GetEnclosingFocusFrame()) {
    if (!chain.empty() && f->GetLayer() != chain.back()->GetLayer()) break;
    chain.push_back(f);
  }
  return chain;
}

}  // namespace

void KestWindow::OnWindowFocusChange() {
  FocusFrame* focus = GetFocusFrame();
  if (!focus || focus->IsFocused() == is_in_focus_) return;
  for (FocusFrame* f : FocusChain(focus)) f->SetIsInFocus(is_in_focus_);
}

// A frame joins the layer of its enclosing focus frame, so that a frame added to a
// covered scene while a dialog is open does not end up in the dialog's layer.
int KestWindow::RegisterFocusFrame(FocusFrame* frame) {
  FocusFrame* enclosing = frame->GetEnclosingFocusFrame();
  int layer = enclosing ? enclosing->layer_ : int(focus_stack_.size()) - 1;
  frame->layer_ = layer;
  if (FocusFrame* f = focus_stack_[layer]) {
    frame->next_ = f;
    frame->prev_ = f->prev_;
    f->prev_->next_ = frame;
    f->prev_ = frame;
  } else {
    frame->next_ = frame->prev_ = frame;
    focus_stack_[layer] = frame;
    if (layer == int(focus_stack_.size()) - 1) ChangeFocus(nullptr, frame, false);
  }
  return layer;
}

void KestWindow::UnregisterFocusFrame(FocusFrame* frame) {
  int layer = frame->layer_;
  if (focus_stack_[layer] == frame) {
    FocusFrame* p = PrevFocusFrame(frame);
    if (p == frame) p = nullptr;
    focus_stack_[layer] = p;
    // A covered layer's frames are all out of focus; its new focus waits for PopFocus.
    if (layer == int(focus_stack_.size()) - 1) {
      ChangeFocus(frame, p, false);
    } else {
      for (FocusFrame* f : FocusChain(frame)) f->SetIsInFocus(false);
    }
  }
  frame->prev_->next_ = frame->next_;
  frame->next_->prev_ = frame->prev_;
  frame->next_ = frame->prev_ = frame;
}

void KestWindow::DemandFocus(FocusFrame* frame, bool ping) {
  ASSERT(frame->CanBePrimaryFocus());
  int layer = frame->layer_;
  FocusFrame* old_focus = focus_stack_[layer];
  focus_stack_[layer] = frame;
  if (layer == int(focus_stack_.size()) - 1) ChangeFocus(old_focus, frame, ping);
}

void KestWindow::ChangeFocus(FocusFrame* old_focus, FocusFrame* new_focus, bool ping) {
  if (is_in_focus_) {
    std::vector<FocusFrame*> old_chain = FocusChain(old_focus);
    std::vector<FocusFrame*> new_chain = FocusChain(new_focus);
    while (!old_chain.empty() && !new_chain.empty() && old_chain.back() == new_chain.back()) {
      old_chain.pop_back();
      new_chain.pop_back();
    }
    for (FocusFrame* f : old_chain) f->SetIsInFocus(false);
    for (FocusFrame* f : new_chain) f->SetIsInFocus(true);
  }
  if (ping && new_focus && new_focus != old_focus) new_focus->NewRelativePing(0, 0, 1, 1, false);
}

bool KestWindow::SendKeyEventToFocus(FocusFrame* frame, const KeyEvent& event, bool gained_focus) {
  for (; frame && frame->IsFocused(); frame = frame->GetEnclosingFocusFrame())
    if (frame->OnKeyEvent(event, gained_focus)) return true;
  return false;
}

FocusFrame* KestWindow::ChooseFocus(FocusFrame* current,
                                    const std::vector<FocusFrame*>& candidates) {
  std::set<FocusFrame*> enclosing;
  for (FocusFrame* candidate : candidates)
    for (FocusFrame* f = candidate->GetEnclosingFocusFrame(); f && !enclosing.count(f);
         f = f->GetEnclosingFocusFrame())
      enclosing.insert(f);
  FocusFrame* best = nullptr;
  for (FocusFrame* candidate : candidates) {
    if (enclosing.count(candidate)) continue;
    if (current->IsDescendantOf(candidate)) return current;
    best = candidate;
  }
  if (!best) return current;
  if (best->CanBePrimaryFocus()) return best;
  for (FocusFrame* f = NextFocusFrame(best); f != best; f = NextFocusFrame(f))
    if (f->IsDescendantOf(best)) return f;
  return current;
}

FocusFrame* KestWindow::NextFocusFrame(FocusFrame* frame) {
  FocusFrame* f = frame->next_;
  while (f != frame && !f->CanBePrimaryFocus()) f = f->next_;
  return f;
}

FocusFrame* KestWindow::PrevFocusFrame(FocusFrame* frame) {
  FocusFrame* f = frame->prev_;
  while (f != frame && !f->CanBePrimaryFocus()) f = f->prev_;
  return f;
}

void KestWindow::OnKeyEvent(const KeyEvent& event) {
  FocusFrame* focus = GetFocusFrame();
  if (!focus) return;
  if (SendKeyEventToFocus(focus, event, false)) return;
  auto ring = [focus] {
    std::vector<FocusFrame*> frames;
    FocusFrame* f = focus;
    do {
      frames.push_back(f);
      f = f->next_;
    } while (f != focus);
    return frames;
  };

  if (event.IsPress() &&
      (event.HasKey(kGuiKeyPrimaryClick) || event.HasKey(kGuiKeySecondaryClick))) {
    std::vector<FocusFrame*> candidates;
    for (FocusFrame* f : ring())
      if (f->IsPointVisible(input_->GetMouseX(), input_->GetMouseY())) candidates.push_back(f);
    FocusFrame* chosen = ChooseFocus(focus, candidates);
    if (chosen != focus) DemandFocus(chosen, true);
    SendKeyEventToFocus(chosen, event, chosen != focus);
    return;
  }
  if (event.IsPress()) {
    std::vector<FocusFrame*> candidates;
    for (FocusFrame* f : ring())
      if (f->IsHotKeyEvent(event)) candidates.push_back(f);
    FocusFrame* chosen = ChooseFocus(focus, candidates);
    if (chosen != focus) {
      DemandFocus(chosen, true);
      SendKeyEventToFocus(chosen, event, true);
      return;
    }
  }
  FocusFrame* target = focus;
  if (event.IsPressOrRepeat()) {
    bool next = event.HasKey(kGuiKeySelectNext), prev = event.HasKey(kGuiKeySelectPrev);
    if (next && !prev) target = NextFocusFrame(focus);
    if (prev && !next) target = PrevFocusFrame(focus);
  }
  if (target != focus) {
    DemandFocus(target, true);
    SendKeyEventToFocus(target, event, true);
  }
}

void KestWindow::PushFocus() {
  ChangeFocus(GetFocusFrame(), nullptr, false);
  focus_stack_.push_back(nullptr);
}

// Frames still in the top layer (attached outside every focus frame while it was on
// top) move to the layer below instead of stopping the program.
void KestWindow::PopFocus() {
  ASSERT(focus_stack_.size() > 1);
  if (FocusFrame* left = focus_stack_.back()) {
    ChangeFocus(left, nullptr, false);
    int below = int(focus_stack_.size()) - 2;
    std::vector<FocusFrame*> frames;
    FocusFrame* f = left;
    do {
      frames.push_back(f);
      f = f->next_;
    } while (f != left);
    for (FocusFrame* frame : frames) {
      frame->layer_ = below;
      frame->next_ = frame->prev_ = frame;
      if (FocusFrame* g = focus_stack_[below]) {
        frame->next_ = g;
        frame->prev_ = g->prev_;
        g->prev_->next_ = frame;
        g->prev_ = frame;
      } else {
        focus_stack_[below] = frame;
      }
    }
    if (!focus_stack_[below]->CanBePrimaryFocus())
      focus_stack_[below] = NextFocusFrame(focus_stack_[below]);
    focus_stack_.back() = nullptr;
  }
  focus_stack_.pop_back();
  ChangeFocus(nullptr, GetFocusFrame(), false);
}

void KestWindow::SetFocusPredecessor(FocusFrame* base, FocusFrame* predecessor) {
  ASSERT(base != predecessor && base->layer_ == predecessor->layer_);
  predecessor->prev_->next_ = predecessor->next_;
  predecessor->next_->prev_ = predecessor->prev_;
  predecessor->next_ = base;
  predecessor->prev_ = base->prev_;
  base->prev_->next_ = predecessor;
  base->prev_ = predecessor;
}

void KestWindow::SetFocusSuccessor(FocusFrame* base, FocusFrame* successor) {
  ASSERT(base != successor && base->layer_ == successor->layer_);
  successor->prev_->next_ = successor->next_;
  successor->next_->prev_ = successor->prev_;
  successor->prev_ = base;
  successor->next_ = base->next_;
  base->next_->prev_ = successor;
  base->next_ = successor;
}
