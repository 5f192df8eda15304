// What the scripts show: sprites, texts, faders and render layers, all frames in
// root_tableau, placed in a virtual 640x480 screen scaled to the window.
#ifndef QUARN_OBJECTS_H
#define QUARN_OBJECTS_H

#include <map>
#include <string>

#include "Kest/Containers.h"
#include "Kest/KestFrameBase.h"
#include "Kest/SimpleWidgets.h"
#include "Kest/TextFrames.h"
#include "core.h"

class Texture;

constexpr int kVirtualWidth = 640;
constexpr int kVirtualHeight = 480;

float toWindowX(float x);
float toWindowY(float y);

// Membership of root_tableau: joins it at depth 0 when built, leaves it (without
// being deleted) when destroyed.
template <class T>
class Destroyable : public T {
 public:
  template <class... Args>
  explicit Destroyable(Args&&... args) : T(std::forward<Args>(args)...) {
    child_id = root_tableau->AddChild(this, 0);
  }
  ~Destroyable() override { root_tableau->DetachChild(child_id); }

  void SetLayer(int depth) { root_tableau->SetChildDepth(child_id, depth); }
  void MoveTo(float rel_x, float rel_y) { root_tableau->SetChildPosition(child_id, rel_x, rel_y); }

 protected:
  // From the constructor of a final class that keeps KestFrame's key handler: the
  // tableau's key events, a tick every 10 ms among them, need not visit it.
  template <class Final>
  void PassOverKeyEvents(const Final* self) {
    root_tableau->PassOverKeyEvents(child_id, self);
  }

 private:
  ListId child_id;
};

// root_tableau itself: its walk draws consecutive sprites in runs (sprite_runs.h) and
// ends the run before any other child draws, whatever its kind.
class RootTableau : public TableauFrame {
 public:
  void Render() override;

 protected:
  void RenderChild(KestFrame* child) override;
};

class Sprite final : public Destroyable<KestFrame> {
 public:
  explicit Sprite(const std::string& texture_name);
  void Move(float x1, float y1, float x2, float y2);
  void Render() override;

 private:
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Texture* tex;
};

class Text : public Destroyable<FancyTextFrame> {
 public:
  explicit Text(const std::string& text);
  ~Text() override;
  void SetText(const std::string& text);
  void Move(float x, float y);
  void Render() override;
};

class Fader : public Destroyable<SolidBoxFrame> {
 public:
  Fader();
  void SetOpacity(float opacity);
};

class Layer : public Destroyable<KestFrame> {
 public:
  explicit Layer(int id);
  void Render() override;

 private:
  int layer_id;
};

void registerRenderLayer(int id);
void deleteRenderLayers();

#endif  // QUARN_OBJECTS_H
