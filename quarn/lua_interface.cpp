// The scripts' module: free functions and classes, registered through luabind.
#include "lua_interface.h"

#include <stdexcept>

#include <luabind/luabind.hpp>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "Kest/Sound.h"
#include "Kest/TextFrames.h"
#include "caches.h"
#include "debug.h"
#include "keys.h"
#include "objects.h"
#include "perfbar.h"
#include "script_memory.h"
#include "sounds.h"

WrappedTex::WrappedTex(const std::string& name) : tex(getTexture(name)) {
  if (tex == nullptr) ENGINE_FAIL("tex", "%s", name.c_str());
}

int WrappedTex::GetWidth() const { return tex->GetWidth(); }
int WrappedTex::GetHeight() const { return tex->GetHeight(); }
int WrappedTex::GetInternalWidth() const { return tex->GetInternalWidth(); }
int WrappedTex::GetInternalHeight() const { return tex->GetInternalHeight(); }

// Immediate-mode drawing with this texture, shifted by half a texel.
void WrappedTex::SetTexture() const {
  EnableTexture(tex);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslatef(float(-0.5L / tex->GetInternalWidth()), float(-0.5L / tex->GetInternalHeight()), 0);
  glMatrixMode(GL_MODELVIEW);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

namespace {

// The scripts build text frames from a text alone, in the default style.
class ScriptTextFrame : public TextFrame {
 public:
  explicit ScriptTextFrame(const std::string& text) : TextFrame(text, gDefaultTextStyle) {}
};

class ScriptFancyTextFrame : public FancyTextFrame {
 public:
  explicit ScriptFancyTextFrame(const std::string& text)
      : FancyTextFrame(text, gDefaultTextStyle) {}
};

void showMouseCursor(bool show) { input()->ShowMouseCursor(show); }
int getMouseX() { return input()->GetMouseX(); }
int getMouseY() { return input()->GetMouseY(); }
void triggerExit() { window()->Destroy(); }
bool wasKeyPressedFrame(const std::string& key) {
  return input()->WasKeyPressed(keyFromName(key), false);
}
bool isKeyDownFrame(const std::string& key) { return input()->IsKeyDownFrame(keyFromName(key)); }

void setNoTexture() {
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

// luabind hands nil over as a null object: a Lua error, never a dereference.
void textSetColor(ScriptTextFrame* frame, float r, float g, float b, float a) {
  if (frame == nullptr) throw std::invalid_argument("Text_SetColor: the text frame is nil");
  frame->SetColor(Color(r, g, b, a));
}

SoundSource controlSound(const std::string& name, float volume) { return playSound(name, volume); }
void playSoundCore(const std::string& name, float volume) { keepPlaying(playSound(name, volume)); }

}  // namespace

void registerLuaInterface(lua_State* L) {
  watchScriptMemory(L);
  using luabind::class_;
  using luabind::constructor;
  using luabind::def;
  luabind::module(
      L)[def("ShowMouseCursor", &showMouseCursor), def("GetMouseY", &getMouseY),
         def("GetMouseX", &getMouseX), def("RegisterRenderLayer", &registerRenderLayer),
         def("TriggerExit", &triggerExit), def("ControlSound_Core", &controlSound),
         def("PlaySound_Core", &playSoundCore), def("WasKeyPressed_Frame", &wasKeyPressedFrame),
         def("IsKeyDownFrame", &isKeyDownFrame), def("SetNoTexture", &setNoTexture),
         def("Text_SetColor", &textSetColor),

         class_<SoundSource>("SourceSource_Make").def("Stop", &SoundSource::Stop),
         class_<ScriptFancyTextFrame>("FancyTextFrame_Make")
             .def(constructor<const std::string&>())
             .def("GetX", &FancyTextFrame::GetX)
             .def("GetY", &FancyTextFrame::GetY)
             .def("GetClipX1", &FancyTextFrame::GetClipX1)
             .def("GetClipY1", &FancyTextFrame::GetClipY1)
             .def("GetClipX2", &FancyTextFrame::GetClipX2)
             .def("GetClipY2", &FancyTextFrame::GetClipY2)
             .def("SetPosition", &FancyTextFrame::SetPosition)
             .def("UpdateSize", &FancyTextFrame::UpdateSize)
             .def("Render", &FancyTextFrame::Render)
             .def("SetText", &FancyTextFrame::SetText)
             .def("GetText", &FancyTextFrame::GetText),
         class_<ScriptTextFrame>("TextFrame_Make")
             .def(constructor<const std::string&>())
             .def("GetX", &TextFrame::GetX)
             .def("GetY", &TextFrame::GetY)
             .def("GetClipX1", &TextFrame::GetClipX1)
             .def("GetClipY1", &TextFrame::GetClipY1)
             .def("GetClipX2", &TextFrame::GetClipX2)
             .def("GetClipY2", &TextFrame::GetClipY2)
             .def("GetWidth", &TextFrame::GetWidth)
             .def("GetHeight", &TextFrame::GetHeight)
             .def("SetPosition", &TextFrame::SetPosition)
             .def("UpdateSize", &TextFrame::UpdateSize)
             .def("Render", &TextFrame::Render)
             .def("SetTextSize", &TextFrame::SetTextSize)
             .def("SetColor", &TextFrame::SetColor)
             .def("SetText", &TextFrame::SetText)
             .def("GetText", &TextFrame::GetText),
         class_<PerfBarManager>("Perfbar_Init")
             .def(constructor<float, float, float>())
             .def("Destroy", &PerfBarManager::Destroy),
         class_<WrappedTex>("Texture")
             .def(constructor<const std::string&>())
             .def("GetWidth", &WrappedTex::GetWidth)
             .def("GetHeight", &WrappedTex::GetHeight)
             .def("GetInternalWidth", &WrappedTex::GetInternalWidth)
             .def("GetInternalHeight", &WrappedTex::GetInternalHeight)
             .def("SetTexture", &WrappedTex::SetTexture),
         class_<Fader>("Fader_Make")
             .def(constructor<>())
             .def("SetOpacity", &Fader::SetOpacity)
             .def("Hide", &Fader::Hide)
             .def("Show", &Fader::Show)
             .def("SetLayer", &Fader::SetLayer),
         class_<Text>("Text_Make")
             .def(constructor<const std::string&>())
             .def("Move", &Text::Move)
             .def("Hide", &Text::Hide)
             .def("Show", &Text::Show)
             .def("SetLayer", &Text::SetLayer)
             .def("SetText", &Text::SetText),
         class_<Sprite>("Sprite_Make")
             .def(constructor<const std::string&>())
             .def("Move", &Sprite::Move)
             .def("SetLayer", &Sprite::SetLayer)
             .def("Hide", &Sprite::Hide)
             .def("Show", &Sprite::Show)];
}
