// The guide names everything the engine gives the scripts and everything it asks of
// them, found from the engine itself rather than from a list: the globals it adds to
// stock Lua and luabind, the methods of its classes, and the callbacks it looks up.
#include <gtest/gtest.h>

#include <algorithm>
#include <luabind/class_info.hpp>
#include <luabind/luabind.hpp>
#include <set>
#include <sstream>

#include "game_runner.h"
#include "guide_doc.h"
#include "lauxlib.h"
#include "lua_interface.h"
#include "lualib.h"

namespace {

using Names = std::set<std::string>;

// Every global name, and every field of a global table as "table.field", as one line of
// words. The same chunk runs in the engine and in a stock state.
const char* kListGlobals = R"lua(
  local names = {}
  for k, v in pairs(_G) do
    if type(k) == "string" then
      names[#names + 1] = k
      if type(v) == "table" and v ~= _G then
        for field in pairs(v) do
          if type(field) == "string" then names[#names + 1] = k .. "." .. field end
        end
      end
    end
  end
  return table.concat(names, " ")
)lua";

Names Words(const std::string& text) {
  Names words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

// Runs the chunk and gives its one string result.
std::string RunChunk(lua_State* L, const std::string& chunk) {
  if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    return "";
  }
  std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return result;
}

// What stock Lua 5.1 and luabind make in a state of their own.
Names StockGlobals() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  Names names = Words(RunChunk(L, kListGlobals));
  lua_close(L);
  return names;
}

// The engine's scripts: wrap.lua answers every global that is not there with a function
// that logs the name once and calls on (so that it serves as generic_wrap too); main.lua
// lists the globals and registers a render layer.
std::map<std::string, std::string> AskingGame() {
  return {
      {"data/wrap.lua", R"lua(
        local asked = {}
        setmetatable(_G, { __index = function(_, name)
          if not asked[name] then
            asked[name] = true
            print("asked for " .. name)
          end
          return function(f, ...)
            if type(f) == "function" then return f(...) end
            return "state"
          end
        end })
      )lua"},
      {"data/util.lua", ""},
      {"data/ui.lua", ""},
      {"data/main.lua", std::string("print('globals: ' .. (function() ") + kListGlobals +
                            " end)())\nRegisterRenderLayer(1)\nprint('ready')\n"},
  };
}

// Runs the engine through a key, an F12 reload and a normal end: the globals it gives,
// and the names it asked the scripts for.
void RunAskingGame(Names* globals, Names* asked) {
  GameRun run(AskingGame());
  run.Start();
  ASSERT_TRUE(run.WaitForLog("ready")) << run.Log();
  run.TapKey("a");
  ASSERT_TRUE(run.WaitForLog("asked for UI_Key")) << run.Log();
  run.TapKey("F12");
  ASSERT_TRUE(run.WaitForLog("asked for de_fuckshit")) << run.Log();
  run.CloseWindowAsWindowManager();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string log = run.Log();
  std::vector<std::string> lines = linesWith(log, "globals: ");
  ASSERT_FALSE(lines.empty()) << log;
  *globals = Words(lines[0].substr(lines[0].find("globals: ") + 9));
  for (const std::string& line : linesWith(log, "asked for "))
    asked->insert(line.substr(line.find("asked for ") + 10));
}

// Each class's methods, from the classes the engine registers for the scripts.
std::map<std::string, Names> ClassMethods(const Names& engine_globals) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  registerLuaInterface(L);
  luabind::bind_class_info(L);
  std::string listing = RunChunk(L, R"lua(
    local out = {}
    for _, class in ipairs(class_names()) do
      for method in pairs(class_info(_G[class]).methods) do
        out[#out + 1] = class .. ":" .. method
      end
    end
    return table.concat(out, " ")
  )lua");
  lua_close(L);
  std::map<std::string, Names> methods;
  for (const std::string& entry : Words(listing)) {
    std::string class_name = entry.substr(0, entry.find(':'));
    std::string method = entry.substr(entry.find(':') + 1);
    if (engine_globals.count(class_name) && method.compare(0, 2, "__") != 0)
      methods[class_name].insert(method);
  }
  return methods;
}

TEST(GuideReference, NamesEveryGlobalMethodAndCallbackOfTheEngine) {
  Names globals, asked;
  ASSERT_NO_FATAL_FAILURE(RunAskingGame(&globals, &asked));
  Names stock = StockGlobals();
  Names engine;
  std::set_difference(globals.begin(), globals.end(), stock.begin(), stock.end(),
                      std::inserter(engine, engine.end()));
  // Sanity: the walk saw the engine's own and left out stock Lua's and luabind's.
  ASSERT_TRUE(engine.count("Sprite_Make") && engine.count("gl.Begin")) << globals.size();
  ASSERT_FALSE(engine.count("print") || engine.count("class") || engine.count("math.floor"));
  ASSERT_TRUE(asked.count("UI_Loop")) << "the engine asked for no callback";

  const Guide& guide = Guide::Get();
  for (const std::string& name : engine) {
    if (name.find('.') == std::string::npos)
      EXPECT_TRUE(guide.HasHeadingNaming(name)) << "no heading in the guide names `" << name << "`";
    else
      EXPECT_TRUE(guide.Mentions(name)) << "the guide does not name `" << name << "`";
  }
  for (const std::string& callback : asked)
    EXPECT_TRUE(guide.HasHeadingNaming(callback))
        << "no heading in the guide names the callback `" << callback << "`";

  std::map<std::string, Names> methods = ClassMethods(engine);
  ASSERT_TRUE(methods.count("Sprite_Make")) << "no class methods found";
  for (const auto& entry : methods) {
    std::string section = guide.SectionOf(entry.first);
    for (const std::string& method : entry.second)
      EXPECT_NE(section.find(":" + method + "("), std::string::npos)
          << "the guide's section on `" << entry.first << "` does not name :" << method << "(";
  }
}

}  // namespace
