// Scripts' sprites made or dropped from the bench, for the benches that run the engine
// in their own process.
#ifndef BENCH_ENGINE_SPRITE_COUNT_H
#define BENCH_ENGINE_SPRITE_COUNT_H

#include <string>

#include "lua_host.h"

// The part of a scene's main.lua that keeps `sprites[1..count]` of the picture "box".
inline const std::string kSpriteCountScript = R"(
  local sprites, count = {}, 0
  function SetCount(n)
    for i = count + 1, n do sprites[i] = Sprite_Make("box") end
    for i = n + 1, count do sprites[i] = nil end
    count = n
    collectgarbage("collect")
  end
)";

inline void setSpriteCount(int n) {
  beginScriptCall("SetCount");
  lua_pushnumber(lua_state, n);
  FINISH_SCRIPT_CALL_OR_CRASH(1, nullptr);
}

#endif  // BENCH_ENGINE_SPRITE_COUNT_H
