// The classes and free functions offered to the scripts.
#ifndef QUARN_LUA_INTERFACE_H
#define QUARN_LUA_INTERFACE_H

#include <stdexcept>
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

// An error of the calling script, found by an engine function it called: the script gets
// it as a Lua error at its line, with this text.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name the scripts give for a file, kind "picture" or "sound": one that holds a zero byte
// names no file (the system would take the name up to that byte, another file's), and is
// refused as a ScriptError.
void checkFileName(const char* kind, const std::string& name);

// Registers the module. While the scripts close (scriptsAreClosing), every function,
// constructor and method in it refuses, as the calling script's Lua error, and logs so.
void registerLuaInterface(lua_State* L);

#endif  // QUARN_LUA_INTERFACE_H
