// Registration of the gl table.
#include "glbinding.h"

#include "glfunctions.h"
#include "lauxlib.h"

namespace {

#define GL_FUNCTION_ENTRY(name) {#name, luaGl##name},
const luaL_Reg gl_functions[] = {
    GL_FUNCTION_LIST(GL_FUNCTION_ENTRY){nullptr, nullptr},
};
#undef GL_FUNCTION_ENTRY

// The closing null pair, where luaL_openlib stops reading, counts as an entry: 138 + 1 = 139.
static_assert(sizeof(gl_functions) / sizeof(gl_functions[0]) == 139,
              "the gl table holds 138 functions");

}  // namespace

int registerGlTable(lua_State* L) {
  luaL_openlib(L, "gl", gl_functions, 0);
  // luaL_openlib leaves the table on the stack.
  lua_pop(L, 1);
  return 0;
}
