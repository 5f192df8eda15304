// Sprites, texts, faders and render layers.
#include "objects.h"

#include <climits>
#include <memory>

#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "caches.h"
#include "debug.h"
#include "lua_host.h"
#include "perfbar.h"
#include "sprite_runs.h"

namespace {

std::map<int, std::unique_ptr<Layer>> render_layers;

}  // namespace

float toWindowX(float x) { return float(x / kVirtualWidth) * float(window()->GetWidth()); }
float toWindowY(float y) { return float(y / kVirtualHeight) * float(window()->GetHeight()); }

// Any coordinate a script gives lands on a whole pixel: values past int's range stop at
// its ends and NaN goes to the far left, off the window.
static int toPixel(float v) {
  if (!(v > -2147483648.0f)) return INT_MIN;
  if (v >= 2147483648.0f) return INT_MAX;
  return int(v);
}

Sprite::Sprite(const std::string& texture_name) : tex(getTexture(texture_name)) {
  if (tex == nullptr) ENGINE_FAIL("tex", "%s\n", texture_name.c_str());
  PassOverKeyEvents(this);
}

void Sprite::Move(float nx1, float ny1, float nx2, float ny2) {
  x1 = nx1;
  y1 = ny1;
  x2 = nx2;
  y2 = ny2;
}

void RootTableau::Render() {
  beginSpriteWalk();
  TableauFrame::Render();
  endSpriteWalk();
}

void RootTableau::RenderChild(KestFrame* child) {
  if (dynamic_cast<Sprite*>(child) == nullptr) flushSprites();
  child->Render();
}

void Sprite::Render() {
  int X1 = toPixel(toWindowX(x1)), Y1 = toPixel(toWindowY(y1));
  int X2 = toPixel(toWindowX(x2)), Y2 = toPixel(toWindowY(y2));
  float tu = float(tex->GetWidth()) / float(tex->GetInternalWidth());
  float tv = float(tex->GetHeight()) / float(tex->GetInternalHeight());
  if (x2 >= x1)
    drawSprite(tex, X1, Y1, X2, Y2, 0, 0, tu, tv);
  else  // mirrored left to right; also when a value is NaN
    drawSprite(tex, X1, Y1, X2, Y2, tu, 0, 0, tv);
}

Text::Text(const std::string& text)
    : Destroyable<FancyTextFrame>("hi hi hi hi hi", true, 0.5f, gDefaultTextStyle) {
  SetText(text);
}

Text::~Text() { LOG("Obliterating text"); }

// Every text starts opaque white, whatever the default style's colour.
void Text::SetText(const std::string& text) {
  FancyTextFrame::SetText(std::string("\x01") + "Cffffffff" + "\x01" + text);
}

void Text::Move(float x, float y) { MoveTo(x / kVirtualWidth, y / kVirtualHeight); }

void Text::Render() { MultiParentFrame::Render(); }

Fader::Fader() : Destroyable<SolidBoxFrame>(Color(0, 0, 0, 0)) {}

void Fader::SetOpacity(float opacity) { SetColor(Color(0, 0, 0, opacity)); }

Layer::Layer(int id) : layer_id(id) { SetLayer(id); }

void Layer::Render() {
  PerfBarScope scope(0.5f, 0, 0);
  beginScriptCall("render");
  lua_pushnumber(lua_state, layer_id);
  FINISH_SCRIPT_CALL_OR_CRASH(1, nullptr);
}

void registerRenderLayer(int id) {
  if (render_layers.count(id) == 0) render_layers[id] = std::make_unique<Layer>(id);
}

void deleteRenderLayers() { render_layers.clear(); }
