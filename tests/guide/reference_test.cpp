// The guide names everything the engine gives the scripts and everything it asks of
// them, and nothing it lacks, found from the engine itself rather than from a list: the
// globals it adds to stock Lua and luabind, the methods of its classes, and the callbacks
// it looks up.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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
// that logs the name once and calls on (so that it serves as generic_wrap too), and logs
// every new global once as it is set; main.lua lists the globals and registers a render
// layer.
std::map<std::string, std::string> AskingGame() {
  return {
      {"data/wrap.lua", R"lua(
        local asked, set = {}, {}
        setmetatable(_G, {
          __index = function(_, name)
            if not asked[name] then
              asked[name] = true
              print("asked for " .. name)
            end
            return function(f, ...)
              if type(f) == "function" then return f(...) end
              return "state"
            end
          end,
          __newindex = function(t, name, value)
            if not set[name] then
              set[name] = true
              print("set " .. name)
            end
            rawset(t, name, value)
          end })
      )lua"},
      {"data/util.lua", ""},
      {"data/ui.lua", ""},
      {"data/main.lua", std::string("print('globals: ' .. (function() ") + kListGlobals +
                            " end)())\nRegisterRenderLayer(1)\n"},
  };
}

// What the engine has, learnt from the engine itself.
struct EngineNames {
  Names globals;  // every global and "table.field" of the engine's state, stock ones too
  Names engine;   // those that stock Lua 5.1 and luabind do not have
  Names asked;    // the globals the engine asked the scripts for: its callbacks
  Names set;      // the globals the engine set that were not there
  std::map<std::string, Names> methods;  // of each class, by the class's global
};

// Runs the engine through a key, an F12 reload and a normal end: the globals it gives,
// the names it asked the scripts for, and those it set. The window takes no input in the
// frame it opens in, and the scripts load before that frame: the key goes once the frame
// is drawn, when the engine asks for UI_Loop.
void RunAskingGame(EngineNames* names) {
  GameRun run(AskingGame());
  run.Start();
  ASSERT_TRUE(run.WaitForLog("asked for UI_Loop")) << run.Log();
  run.TapKey("a");
  ASSERT_TRUE(run.WaitForLog("asked for UI_Key")) << run.Log();
  run.TapKey("F12");
  ASSERT_TRUE(run.WaitForLog("asked for de_fuckshit")) << run.Log();
  run.CloseWindowAsWindowManager();
  ASSERT_EQ(run.Wait(), 0) << run.Log();
  std::string log = run.Log();
  std::vector<std::string> lines = linesWith(log, "globals: ");
  ASSERT_FALSE(lines.empty()) << log;
  names->globals = Words(lines[0].substr(lines[0].find("globals: ") + 9));
  for (const std::string& line : linesWith(log, "] asked for "))
    names->asked.insert(line.substr(line.find("] asked for ") + 12));
  for (const std::string& line : linesWith(log, "] set "))
    names->set.insert(line.substr(line.find("] set ") + 6));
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

void LearnEngine(EngineNames* names) {
  ASSERT_NO_FATAL_FAILURE(RunAskingGame(names));
  Names stock = StockGlobals();
  std::set_difference(names->globals.begin(), names->globals.end(), stock.begin(), stock.end(),
                      std::inserter(names->engine, names->engine.end()));
  // Sanity: the walk saw the engine's own and left out stock Lua's and luabind's.
  ASSERT_TRUE(names->engine.count("Sprite_Make") && names->engine.count("gl.Begin"))
      << names->globals.size();
  ASSERT_FALSE(names->engine.count("print") || names->engine.count("class") ||
               names->engine.count("math.floor"));
  ASSERT_TRUE(names->asked.count("UI_Loop")) << "the engine asked for no callback";
  names->methods = ClassMethods(names->engine);
  ASSERT_TRUE(names->methods.count("Sprite_Make")) << "no class methods found";
}

// The engine's names, learnt once a process; null when that failed.
const EngineNames* Engine() {
  static EngineNames names;
  static bool learnt = false;
  if (!learnt) {
    LearnEngine(&names);
    learnt = !testing::Test::HasFatalFailure();
  }
  return learnt ? &names : nullptr;
}

// One line for each name of the engine that the guide lacks.
void AddWhatTheGuideLacks(const Guide& guide, const EngineNames& engine,
                          std::vector<std::string>* out) {
  for (const std::string& name : engine.engine) {
    if (name.find('.') == std::string::npos) {
      if (!guide.HasHeadingNaming(name))
        out->push_back("no heading in the guide names `" + name + "`");
    } else if (!guide.Mentions(name)) {
      out->push_back("the guide does not name `" + name + "`");
    }
  }
  for (const std::string& callback : engine.asked)
    if (!guide.HasHeadingNaming(callback))
      out->push_back("no heading in the guide names the callback `" + callback + "`");
  for (const auto& entry : engine.methods) {
    std::string section = guide.SectionOf(entry.first);
    for (const std::string& method : entry.second)
      if (section.find(":" + method + "(") == std::string::npos)
        out->push_back("the guide's section on `" + entry.first + "` does not name :" + method +
                       "(");
  }
}

// Whether the names hold a field of the table.
bool HasFieldsOf(const Names& names, const std::string& table) {
  auto first = names.lower_bound(table + ".");
  return first != names.end() && first->compare(0, table.size() + 1, table + ".") == 0;
}

// One line for each name in the guide that the engine lacks.
void AddWhatTheEngineLacks(const Guide& guide, const EngineNames& engine,
                           std::vector<std::string>* out) {
  for (const std::string& name : guide.HeadingNames())
    if (!engine.globals.count(name) && !engine.asked.count(name) && !engine.set.count(name))
      out->push_back("a heading of the guide names `" + name + "`, which the engine lacks");
  for (const std::string& name : guide.FieldNames())
    if (HasFieldsOf(engine.globals, name.substr(0, name.find('.'))) && !engine.globals.count(name))
      out->push_back("the guide names `" + name + "`, which the engine lacks");
  for (const auto& entry : engine.methods)
    for (const std::string& method : MethodsCalledIn(guide.SectionOf(entry.first)))
      if (!entry.second.count(method))
        out->push_back("the guide's section on `" + entry.first + "` names :" + method +
                       "(, which the class lacks");
}

std::vector<std::string> Mismatches(const Guide& guide, const EngineNames& engine) {
  std::vector<std::string> out;
  AddWhatTheGuideLacks(guide, engine, &out);
  AddWhatTheEngineLacks(guide, engine, &out);
  return out;
}

TEST(GuideReference, NamesEveryGlobalMethodAndCallbackOfTheEngine) {
  const EngineNames* engine = Engine();
  ASSERT_NE(engine, nullptr);
  for (const std::string& mismatch : Mismatches(Guide::Get(), *engine)) ADD_FAILURE() << mismatch;
}

// Each kind of name the guide may get wrong, planted in the tree's guide: the check
// reports it, in one line of its own.
struct Plant {
  const char* name;
  bool (*plant)(std::string* guide);  // false when the guide has no place for it
  const char* reported;               // in the one new line of the check
};

void PrintTo(const Plant& p, std::ostream* out) { *out << p.name; }

bool ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  bool found = false;
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
    found = true;
  }
  return found;
}

// Lines under the heading that starts so.
bool InsertUnder(std::string* text, const std::string& heading, const std::string& lines) {
  size_t at = text->find("\n" + heading);
  if (at == std::string::npos) return false;
  text->insert(text->find('\n', at + 1) + 1, lines);
  return true;
}

const Plant kPlants[] = {
    {"MethodHeadingTheClassLacks",
     [](std::string* g) {
       return InsertUnder(g, "### `Sprite_Make(", "\n#### `sprite:Spin(angle)`\n\nTurns it.\n");
     },
     "the guide's section on `Sprite_Make` names :Spin("},
    {"GlobalHeadingTheEngineLacks",
     [](std::string* g) {
       return g->append("\n### `SetNoBlend()`\n\nTurns blending off.\n"), true;
     },
     "`SetNoBlend`"},
    {"GlFieldTheEngineLacks",
     [](std::string* g) { return g->append("\nSpin with `gl.Spin(angle)`.\n"), true; },
     "`gl.Spin`"},
    {"GlobalLeftOut",
     [](std::string* g) { return ReplaceAll(g, "### `SetNoTexture()`", "### Texturing off"); },
     "`SetNoTexture`"},
    {"MethodLeftOut", [](std::string* g) { return ReplaceAll(g, ":Stop(", ".Stop("); },
     "the guide's section on `SourceSource_Make` does not name :Stop("},
};

class GuideReferencePlant : public testing::TestWithParam<Plant> {};

TEST_P(GuideReferencePlant, IsReported) {
  const EngineNames* engine = Engine();
  ASSERT_NE(engine, nullptr);
  std::string text = ReadFile(QUARN_SOURCE_DIR "/docs/guide.md");
  ASSERT_TRUE(GetParam().plant(&text)) << "no place for the plant";
  std::vector<std::string> before = Mismatches(Guide::Get(), *engine);
  std::vector<std::string> after = Mismatches(Guide(text), *engine);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  ASSERT_EQ(added.size(), 1u) << testing::PrintToString(added);
  EXPECT_NE(added[0].find(GetParam().reported), std::string::npos) << added[0];
}

INSTANTIATE_TEST_SUITE_P(Plants, GuideReferencePlant, testing::ValuesIn(kPlants),
                         [](const testing::TestParamInfo<Plant>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
