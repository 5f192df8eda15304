// The scripts' module: free functions and classes, registered through luabind.
#include "lua_interface.h"

#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/exception_handler.hpp>
#include <luabind/luabind.hpp>

#include "Kest/Input.h"
#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "Kest/Sound.h"
#include "Kest/TextFrames.h"
#include "caches.h"
#include "debug.h"
#include "keys.h"
#include "lua_host.h"
#include "objects.h"
#include "perfbar.h"
#include "script_memory.h"
#include "sounds.h"
#include "util.h"

void checkFileName(const char* kind, const std::string& name) {
  if (name.find('\0') == std::string::npos) return;
  throw ScriptError(std::string("the ") + kind + " name \"" + escapedText(name) +
                    "\" holds a zero byte, which no file name can");
}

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

// The line of the innermost script function on the stack, as Lua gives a place.
void pushScriptPlace(lua_State* L) {
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); level++) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

// What ScriptError becomes, once the binding has caught it.
void pushScriptError(lua_State* L, const ScriptError& error) {
  pushScriptPlace(L);
  lua_pushstring(L, error.what());
  lua_concat(L, 2);
}

// The calling script's error, at its line, naming what was refused.
int refuse(lua_State* L, const char* name) {
  pushScriptPlace(L);
  lua_pushfstring(L, "%s is refused while the scripts close", name);
  lua_concat(L, 2);
  LOG("%s", lua_tostring(L, -1));
  return lua_error(L);
}

// Calls upvalue 1 with the arguments, for all its results.
int callGuarded(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// A way into the binding (upvalue 1, named by upvalue 2). While the scripts close it is
// refused, as the calling script's error: Lua's close finalises the binding's own records
// (its classes, functions and registries are userdata like the scripts' objects) in an
// order of its own, and what a finaliser made then would outlive Lua. The name is the
// guard's own, as Lua's name for the call is none through pcall.
int callUnlessClosing(lua_State* L) {
  if (scriptsAreClosing()) return refuse(L, lua_tostring(L, lua_upvalueindex(2)));
  return callGuarded(L);
}

// The class that an entry of the classes' metatable is called on (argument 1), by its name
// in the table of upvalue 3. Found by its address alone: the class's own record may be
// finalised by now.
const char* calledClass(lua_State* L) {
  lua_pushlightuserdata(L, lua_touserdata(L, 1));
  lua_rawget(L, lua_upvalueindex(3));
  const char* name = lua_tostring(L, -1);
  return name ? name : "an engine class";
}

// An entry of the classes' metatable (upvalue 1, its key upvalue 2): shared by every class,
// it is named after the class it is called on, as "Sprite_Make" (making an object),
// "Sprite_Make.Move" (a field) or "tostring(Sprite_Make)".
int callClassEntryUnlessClosing(lua_State* L) {
  if (!scriptsAreClosing()) return callGuarded(L);
  const char* entry = lua_tostring(L, lua_upvalueindex(2));
  const char* name = calledClass(L);
  if (strcmp(entry, "__call") == 0) return refuse(L, name);
  if (strcmp(entry, "__tostring") == 0)
    lua_pushfstring(L, "tostring(%s)", name);
  else if (lua_type(L, 2) == LUA_TSTRING)
    lua_pushfstring(L, "%s.%s", name, lua_tostring(L, 2));
  else
    lua_pushfstring(L, "a field of %s", name);
  return refuse(L, lua_tostring(L, -1));
}

// Pushes the value at index guarded, under name; with the table of class names at the
// absolute index class_names, when not 0.
void pushGuarded(lua_State* L, int value, const char* name, lua_CFunction guard = callUnlessClosing,
                 int class_names = 0) {
  lua_pushvalue(L, value);
  lua_pushstring(L, name);
  if (class_names != 0) lua_pushvalue(L, class_names);
  lua_pushcclosure(L, guard, class_names != 0 ? 3 : 2);
}

// "class": its second stage, which takes the base class, is a way in too. The class it
// makes (the second stage's upvalue) goes by its name into the table of class names
// (upvalue 3).
int declareClass(lua_State* L) {
  if (scriptsAreClosing()) return refuse(L, "class");
  lua_pushvalue(L, 1);  // the name, kept below the call
  lua_insert(L, 1);
  int args = lua_gettop(L) - 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 2);
  lua_call(L, args, LUA_MULTRET);
  int results = lua_gettop(L) - 1;
  if (results == 1 && lua_isfunction(L, -1)) {
    if (lua_getupvalue(L, -1, 1) != nullptr) {
      if (lua_type(L, -1) == LUA_TUSERDATA && lua_type(L, 1) == LUA_TSTRING) {
        lua_pushlightuserdata(L, lua_touserdata(L, -1));
        lua_pushvalue(L, 1);
        lua_rawset(L, lua_upvalueindex(3));
      }
      lua_pop(L, 1);
    }
    pushGuarded(L, -1, "class");
    lua_replace(L, -2);
  }
  lua_remove(L, 1);
  return results;
}

// The table's entries of these keys, guarded, each named by its key.
void guardEntries(lua_State* L, int table, std::initializer_list<const char*> keys,
                  lua_CFunction guard, int class_names) {
  for (const char* key : keys) {
    lua_pushstring(L, key);
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    pushGuarded(L, -1, key, guard, class_names);
    lua_remove(L, -2);
    lua_rawset(L, table);
  }
}

// Every function of the binding in the table, named by its key, or as owner's method.
void guardFunctionsIn(lua_State* L, int table, const std::string& owner) {
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && luabind::detail::is_luabind_function(L, -1)) {
      std::string key = lua_tostring(L, -2);
      std::string name = owner.empty() ? key : key == "__init" ? owner : owner + ":" + key;
      lua_pushvalue(L, -2);
      pushGuarded(L, -2, name.c_str());
      lua_rawset(L, table);
    }
    lua_pop(L, 1);
  }
}

// Every way from the scripts into the binding: the free functions, each class's
// constructor and methods, a class's own fields and name, and the declaration of script
// classes. What an object answers by itself (its fields, its operators, its finaliser)
// stays open: it needs only Lua's tables, or records that outlast the object.
void guardBinding(lua_State* L) {
  lua_newtable(L);  // each class's name, by its address
  int class_names = lua_gettop(L);
  luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
  for (const auto& entry : registry->get_classes()) {
    lua_pushlightuserdata(L, entry.second);
    lua_pushstring(L, entry.second->name());
    lua_rawset(L, class_names);
  }

  lua_pushvalue(L, LUA_GLOBALSINDEX);
  int globals = lua_gettop(L);
  guardFunctionsIn(L, globals, "");
  guardEntries(L, globals, {"class"}, declareClass, class_names);
  lua_pop(L, 1);

  for (const auto& entry : registry->get_classes()) {
    for (bool is_default : {false, true}) {
      is_default ? entry.second->get_default_table(L) : entry.second->get_table(L);
      guardFunctionsIn(L, lua_gettop(L), entry.second->name());
      lua_pop(L, 1);
    }
  }
  for (int metatable : {registry->cpp_class(), registry->lua_class()}) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, metatable);
    guardEntries(L, lua_gettop(L), {"__call", "__index", "__newindex", "__tostring"},
                 callClassEntryUnlessClosing, class_names);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

void registerLuaInterface(lua_State* L) {
  watchScriptMemory(L);
  // The binding's handlers serve every state, for the whole process.
  static bool is_handled =
      (luabind::register_exception_handler<ScriptError>(&pushScriptError), true);
  (void)is_handled;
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
  guardBinding(L);
}
