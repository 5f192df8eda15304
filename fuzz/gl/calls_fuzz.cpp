// Any sequence of gl calls a script can make, on a real window of an X server of the
// fuzzer's own: client arrays enabled, pointed at, pushed and drawn from, display lists
// compiled inside and outside Begin/End, the per-vertex values in their forms, buffers,
// images and counts beyond their caps, and a Begin or list a finaliser leaves open while
// Lua closes. A call may raise a Lua error; none may fault, read outside what it was given,
// or run for long. Each input starts from the same state: what it made is deleted, its
// stacks popped.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gl_context.h"
#include "glbinding.h"
#include "lauxlib.h"
#include "lualib.h"
#include "support/x_server.h"

namespace {

template <class T, size_t N>
constexpr size_t countOf(T (&)[N]) {
  return N;
}

// What the templates' fields are filled with: each field takes one byte of the input. The
// seeds name templates and values by their index, so new ones go last.
const char* const kNumbers[] = {"0",   "1",     "2",        "3",        "4",   "-1",       "64",
                                "0.5", "65537", "2^31 - 1", "1 - 2^31", "1e9", "2^32 + 1", "0/0"};
// The last three are arrays beyond the six: fog coordinates, secondary colours, point sizes.
const char* const kArrays[] = {"VERTEX_ARRAY",
                               "NORMAL_ARRAY",
                               "COLOR_ARRAY",
                               "INDEX_ARRAY",
                               "TEXTURE_COORD_ARRAY",
                               "EDGE_FLAG_ARRAY",
                               "VERTEX_ARRAY,COLOR_ARRAY",
                               "TEXTURE_2D",
                               "FRONT_LEFT,RGB5_A1",
                               "FRONT_LEFT,TEXTURE_BLUE_SIZE",
                               "STENCIL_FAIL,EDGE_FLAG_ARRAY_STRIDE"};
// "QUAD_STRIP,TRIANGLES" is no primitive of OpenGL 1.1, but one of later OpenGL.
const char* const kModes[] = {"POINTS",
                              "LINES",
                              "TRIANGLES",
                              "QUADS",
                              "POLYGON",
                              "TEXTURE_2D",
                              "QUAD_STRIP,TRIANGLES",
                              "QUAD_STRIP",
                              "TRIANGLE_STRIP",
                              "LINE_STRIP",
                              "LINE_LOOP",
                              "TRIANGLE_FAN"};
const char* const kTables[] = {"{}",
                               "{0, 0, 1, 0, 1, 1}",
                               "{{0, 0}, {1, 0}, {1, 1}}",
                               "{{0, 0, 0, 1}, {1, 1, 1, 1}}",
                               "{1, 2, 3}",
                               "{true, false, true}",
                               "{{}}",
                               "{{0, 0}, {}}",
                               "{{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}}"};
const char* const kListModes[] = {"COMPILE", "COMPILE_AND_EXECUTE", "RENDER"};
const char* const kRenderModes[] = {"RENDER", "SELECT", "FEEDBACK"};
const char* const kPointers[] = {"VERTEX_ARRAY_POINTER", "COLOR_ARRAY_POINTER",
                                 "EDGE_FLAG_ARRAY_POINTER", "SELECTION_BUFFER_POINTER",
                                 "FEEDBACK_BUFFER_POINTER"};
const char* const kStores[] = {"UNPACK_ROW_LENGTH", "PACK_ROW_LENGTH",  "UNPACK_SKIP_ROWS",
                               "PACK_SKIP_PIXELS",  "UNPACK_ALIGNMENT", "UNPACK_SKIP_PIXELS",
                               "UNPACK_LSB_FIRST"};

// Fields: %n number, %a array, %m mode, %t table, %l list mode, %r render mode,
// %p pointer name, %s pixel-store name.
const char* const kCalls[] = {
    "gl.EnableClientState('%a')",
    "gl.DisableClientState('%a')",
    "gl.VertexPointer(%t, %n)",
    "gl.VertexPointer(%t)",
    "gl.ColorPointer(%t, %n)",
    "gl.TexCoordPointer(%t, %n)",
    "gl.NormalPointer(%t)",
    "gl.IndexPointer(%t)",
    "gl.EdgeFlagPointer(%t)",
    "gl.PushClientAttrib('CLIENT_VERTEX_ARRAY_BIT')",
    "gl.PopClientAttrib()",
    "gl.ArrayElement(%n)",
    "gl.DrawArrays('%m', %n, %n)",
    "gl.DrawElements('%m', {%n, %n})",
    "gl.Begin('%m')",
    "gl.End()",
    "gl.Vertex(%n, %n)",
    "gl.NewList(%n, '%l')",
    "gl.EndList()",
    "gl.CallList(%n)",
    "gl.CallLists({%n, %n})",
    "gl.ListBase(%n)",
    "gl.GenLists(%n)",
    "gl.DeleteLists(%n, %n)",
    "gl.GenTextures(%n)",
    "gl.DeleteTextures({%n})",
    "gl.BindTexture('TEXTURE_2D', %n)",
    "gl.TexImage(0, 4, 'RGBA', %t)",
    "gl.CopyTexImage(0, 'RGBA', 0, 0, 0, %n, %n)",
    "gl.GetTexImage('TEXTURE_2D', 0, 'RGBA')",
    "gl.Map('MAP1_VERTEX_3', 0, 1, {0, 0, 0, 1, 1, 0})",
    "gl.Map('MAP2_VERTEX_3', 0, 1, 0, 1, {{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 0}})",
    "gl.Enable('MAP1_VERTEX_3') gl.Enable('MAP2_VERTEX_3')",
    "gl.MapGrid(%n, 0, 1, %n, 0, 1)",
    "gl.EvalMesh('POINT', %n, %n)",
    "gl.EvalMesh('FILL', %n, %n, %n, %n)",
    "gl.EvalPoint(%n, %n)",
    "gl.SelectBuffer(%n)",
    "gl.FeedbackBuffer(%n, '3D')",
    "gl.RenderMode('%r')",
    "gl.GetPointer('%p', %n)",
    "gl.ReadPixels(0, 0, %n, %n, 'RGBA', {})",
    "gl.DrawPixels(%n, %n, 'RGBA', %t)",
    "gl.PixelStore('%s', %n)",
    "gl.Rect(0, 0, 1, 1)",
    "gl.PushAttrib('ALL_ATTRIB_BITS')",
    "gl.PopAttrib()",
    "gl.GetError()",
    "collectgarbage()",
    "gl.Enable('%a')",
    "gl.Disable('%a')",
    "local m = {} for r = 1, 32 do m[r] = {%n, %n, %n, %n} end gl.PolygonStipple(m)",
    "gl.GetPolygonStipple()",
    // A finaliser that runs while Lua closes, after the cleanup.
    ("fin = newproxy(true) getmetatable(fin).__gc = function() gl.NewList(9, '%l') gl.Begin('%m')"
     " end"),
    // The per-vertex values, in each of their forms.
    "gl.Color(%n, %n, %n)",
    "gl.Color(%n, %n, %n, %n)",
    "gl.Color(%t)",
    "gl.TexCoord(%n)",
    "gl.TexCoord(%n, %n)",
    "gl.TexCoord(%n, %n, %n)",
    "gl.TexCoord(%n, %n, %n, %n)",
    "gl.TexCoord(%t)",
    "gl.Normal(%n, %n, %n)",
    "gl.Normal(%t)",
    "gl.Index(%n)",
    "gl.Index(%t)",
    "gl.EdgeFlag(true)",
    "gl.EdgeFlag(false)",
    "gl.EdgeFlag(%t)",
};

constexpr size_t kMaxCalls = 48;

// Names a run makes are noted, so that the cleanup deletes them.
const char* const kNoteNames = R"lua(
  made = {textures = {}, lists = {}}
  local gen_textures, bind_texture = gl.GenTextures, gl.BindTexture
  local gen_lists, new_list = gl.GenLists, gl.NewList
  function gl.BindTexture(target, texture)
    made.textures[#made.textures + 1] = texture
    return bind_texture(target, texture)
  end
  function gl.GenTextures(n)
    local t = gen_textures(n)
    for i = 1, #t do made.textures[#made.textures + 1] = t[i] end
    return t
  end
  function gl.GenLists(n)
    local base = gen_lists(n)
    made.lists[#made.lists + 1] = {base, n}
    return base
  end
  function gl.NewList(list, mode)
    made.lists[#made.lists + 1] = {list, 1}
    return new_list(list, mode)
  end
)lua";

// A list may call lists, itself among them, through others too: OpenGL runs that up to 64
// deep, 2^64 times for a list that calls itself twice, a game that spins as a loop of Lua
// does and that nothing tells from one that draws. Calls that would run lists in a cycle
// are not made.
const char* const kNoListCycles = R"lua(
  local new_list, end_list, call_list, call_lists = gl.NewList, gl.EndList, gl.CallList, gl.CallLists
  local get, get_const = gl.Get, gl.GetConst
  local calls = {}         -- by list: the lists it calls, all of them where any is set
  local compiling = nil    -- the list being made
  local executes = true    -- a call list runs now: no list is made, or one compiled and executed
  local function key(n)    -- the list OpenGL is given for n
    if type(n) ~= 'number' or n ~= n then return nil end
    return (n < 0 and math.ceil(n) or math.floor(n)) % 2^32
  end
  local function inCycle(list, visiting)
    local called = calls[list]
    if called == nil then return false end
    if visiting[list] then return true end
    visiting[list] = true
    for other in pairs(called.any and calls or called) do
      if other ~= 'any' and inCycle(other, visiting) then return true end
    end
    visiting[list] = nil
    return false
  end
  local function note(list)  -- nil: any list
    if compiling == nil then return end
    calls[compiling] = calls[compiling] or {}
    calls[compiling][list or 'any'] = true
  end
  local function mayRun(list)  -- nil: any list
    if not executes then return true end
    if list ~= nil then return not inCycle(list, {}) end
    for other in pairs(calls) do
      if inCycle(other, {}) then return false end
    end
    return true
  end
  function gl.NewList(list, mode)  -- the list OpenGL took, if any: a name it refuses makes none
    new_list(list, mode)
    if compiling == nil and get('LIST_INDEX') ~= 0 then
      compiling, executes = get('LIST_INDEX'), get_const('LIST_MODE') ~= 'COMPILE'
    end
  end
  function gl.EndList()
    compiling, executes = nil, true
    return end_list()
  end
  function gl.CallList(list)
    local called = key(list)
    if called then note(called) end
    if called and not mayRun(called) then return end
    return call_list(list)
  end
  function gl.CallLists(lists)
    note(nil)
    if mayRun(nil) then return call_lists(lists) end
  end
)lua";

// In a list, Mesa 22.3 reads past a heap block of its own once a per-vertex value is first
// given after a Begin's first vertex: it then replays the list through immediate mode, and
// uploads as many vertices as it made indices, which a primitive short of its vertices, line
// strips turned into lines and triangle strips joined outnumber. No call of the binding's can
// keep that from OpenGL without changing what the list draws (the guide tells authors to give
// the values first), so such calls are not made.
const char* const kNoLateValues = R"lua(
  local primitives = {POINTS = true, LINES = true, LINE_LOOP = true, LINE_STRIP = true,
    TRIANGLES = true, TRIANGLE_STRIP = true, TRIANGLE_FAN = true, QUADS = true,
    QUAD_STRIP = true, POLYGON = true}
  local listing, begun, given = false, false, false  -- a list is made; a Begin in it; a vertex
  local new_list, end_list, begin, end_, get = gl.NewList, gl.EndList, gl.Begin, gl.End, gl.Get
  function gl.NewList(list, mode)
    new_list(list, mode)
    if not listing then listing = get('LIST_INDEX') ~= 0 end
  end
  function gl.EndList()
    listing, begun = false, false
    return end_list()
  end
  function gl.Begin(mode)
    begin(mode)
    if listing and not begun and primitives[mode] then begun, given = true, false end
  end
  function gl.End()
    if listing then begun = false end
    return end_()
  end
  for _, name in ipairs({'Color', 'TexCoord', 'Normal', 'Index', 'EdgeFlag'}) do
    local f = gl[name]
    gl[name] = function(...) if not (begun and given) then return f(...) end end
  end
  local vertex, array_element = gl.Vertex, gl.ArrayElement
  function gl.Vertex(...)
    vertex(...)
    given = given or begun
  end
  function gl.ArrayElement(...)  -- it gives the values of the enabled arrays
    if begun and given then return end
    array_element(...)
    given = given or begun
  end
)lua";

const char* const kCleanup = R"lua(
  gl.End() gl.EndList() gl.RenderMode('RENDER')
  for _ = 1, gl.Get('CLIENT_ATTRIB_STACK_DEPTH') do gl.PopClientAttrib() end
  for _ = 1, gl.Get('ATTRIB_STACK_DEPTH') do gl.PopAttrib() end
  gl.DeleteTextures(made.textures)
  for _, l in ipairs(made.lists) do pcall(gl.DeleteLists, l[1], l[2]) end
  for _ = 1, 16 do if gl.GetError() == 'NO_ERROR' then break end end
)lua";

// The state the binding's checks do not restore: arrays off and pointing nowhere, the
// default pixel store, no maps, no list base, no texture bound, no list of a finaliser.
void resetState() {
  resetClientArrays();
  for (GLenum store : {GL_UNPACK_ROW_LENGTH, GL_PACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                       GL_PACK_SKIP_PIXELS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_LSB_FIRST})
    glPixelStorei(store, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDisable(GL_MAP1_VERTEX_3);
  glDisable(GL_MAP2_VERTEX_3);
  glDeleteLists(9, 1);
  glListBase(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glFinish();
  while (glGetError() != GL_NO_ERROR) {
  }
}

// One call's text from its template, its fields taken from the input at *at.
std::string callText(const uint8_t* data, size_t size, size_t* at) {
  auto next = [&] { return *at < size ? data[(*at)++] : 0; };
  std::string text;
  for (const char* p = kCalls[next() % countOf(kCalls)]; *p != '\0'; p++) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    switch (*++p) {
      case 'n':
        text += kNumbers[next() % countOf(kNumbers)];
        break;
      case 'a':
        text += kArrays[next() % countOf(kArrays)];
        break;
      case 'm':
        text += kModes[next() % countOf(kModes)];
        break;
      case 't':
        text += kTables[next() % countOf(kTables)];
        break;
      case 'l':
        text += kListModes[next() % countOf(kListModes)];
        break;
      case 'r':
        text += kRenderModes[next() % countOf(kRenderModes)];
        break;
      case 'p':
        text += kPointers[next() % countOf(kPointers)];
        break;
      case 's':
        text += kStores[next() % countOf(kStores)];
        break;
    }
  }
  return text;
}

void runChunk(lua_State* L, const std::string& code, bool must_succeed) {
  if ((luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) && must_succeed) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    std::abort();
  }
  lua_settop(L, 0);
}

}  // namespace

// Mesa's software driver loses a buffer of its own after evaluated meshes and selection in
// some orders of inputs; nothing of ours is allocated from inside it.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!StartPrivateXServer() || !makeGlContextCurrent()) {
    std::fprintf(stderr, "no OpenGL context on a private X server\n");
    std::abort();
  }
  resetState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  registerGlTable(L);
  runChunk(L, kNoteNames, true);
  runChunk(L, kNoListCycles, true);
  runChunk(L, kNoLateValues, true);
  size_t at = 0;
  for (size_t calls = 0; at < size && calls < kMaxCalls; calls++)
    runChunk(L, callText(data, size, &at), false);
  runChunk(L, kCleanup, true);
  lua_close(L);
  endScriptGlCalls();
  resetState();
  return 0;
}
