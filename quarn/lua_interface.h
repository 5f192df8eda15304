// The classes and free functions offered to the scripts.
#ifndef QUARN_LUA_INTERFACE_H
#define QUARN_LUA_INTERFACE_H

#include <string>

#include "lua.h"

class Texture;

// A script's handle on a cached texture ("Texture"); never owns it.
class WrappedTex {
 public:
  explicit WrappedTex(const std::string& name);
  int GetWidth() const;
  int GetHeight() const;
  int GetInternalWidth() const;
  int GetInternalHeight() const;
  void SetTexture() const;

 private:
  Texture* tex;
};

// Registers the module. While the scripts close (scriptsAreClosing), every function,
// constructor and method in it refuses, as the calling script's Lua error, and logs so.
void registerLuaInterface(lua_State* L);

#endif  // QUARN_LUA_INTERFACE_H
