// The table itself: its functions, the enum names and the argument conventions.
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "gl_fixture.h"
#include "glargs.h"
#include "glbinding.h"
#include "glconstants.h"
#include "lauxlib.h"

namespace {

// Checks the Lua binding to OpenGL from three sides: the gl table that scripts see, the list of
// named constants with its lookups both ways, and the converters that turn Lua values into GL
// arguments. The GlTest cases work on the fixture's Lua state L and pass values over its stack,
// while the plain TEST cases call functions that need no state. The lookup results carry over into
// parsing: findConstant's -2 for an unknown name comes back from parseConstants as 0xFFFFFFFE. The
// names below are the table's whole expected content, so adding or removing a binding changes this
// list and the count 138 together.
const char* const kFunctionNames =
    "Accum AlphaFunc AreTexturesResident ArrayElement Begin BindTexture Bitmap BlendFunc "
    "CallList CallLists Clear ClearAccum ClearColor ClearDepth ClearIndex ClearStencil "
    "ClipPlane Color ColorMask ColorMaterial ColorPointer CopyPixels CopyTexImage CopyTexSubImage "
    "CullFace DeleteLists DeleteTextures DepthFunc DepthMask DepthRange Disable DisableClientState "
    "DrawArrays DrawBuffer DrawElements DrawPixels EdgeFlag EdgeFlagPointer Enable "
    "EnableClientState "
    "End EndList EvalCoord EvalMesh EvalPoint FeedbackBuffer Finish Flush "
    "Fog FrontFace Frustum GenLists GenTextures Get GetArray GetConst "
    "GetClipPlane GetError GetLight GetMap GetMaterial GetPixelMap GetPointer GetPolygonStipple "
    "GetString GetTexEnv GetTexGen GetTexImage GetTexLevelParameter GetTexParameter Hint Index "
    "IndexMask IndexPointer InitNames IsEnabled IsList IsTexture Light LightModel "
    "LineStipple LineWidth ListBase LoadIdentity LoadMatrix LoadName LogicOp Map "
    "MapGrid Material MatrixMode MultMatrix NewList Normal NormalPointer Ortho "
    "PassThrough PixelMap PixelStore PixelTransfer PixelZoom PointSize PolygonMode PolygonOffset "
    "PolygonStipple PopAttrib PopClientAttrib PopMatrix PopName PrioritizeTextures PushAttrib "
    "PushClientAttrib "
    "PushMatrix PushName RasterPos ReadBuffer ReadPixels Rect RenderMode Rotate "
    "Scale Scissor SelectBuffer ShadeModel StencilFunc StencilMask StencilOp TexCoord "
    "TexCoordPointer TexEnv TexGen TexImage TexSubImage TexParameter Translate Vertex "
    "VertexPointer Viewport ";

// Splits on blanks only, and runs of blanks give no empty words. A repeated word collapses in the
// set, so the caller's size check also notices a name listed twice.
std::set<std::string> words(const std::string& text) {
  std::set<std::string> out;
  size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    size_t end = text.find(' ', at);
    // For a last word with no blank after it, end is npos: substr then takes the rest of the text,
    // and the next search from npos ends the loop.
    out.insert(text.substr(at, end - at));
    at = end;
  }
  return out;
}

}  // namespace

TEST_F(GlTest, TableHoldsExactlyTheFunctions) {
  std::set<std::string> expected = words(kFunctionNames);
  ASSERT_EQ(138u, expected.size());
  std::set<std::string> found;
  lua_getglobal(L, "gl");
  ASSERT_TRUE(lua_istable(L, -1));
  lua_pushnil(L);
  // lua_next takes the key from the top of the stack and pushes the next key and its value; at the
  // end it pushes nothing, leaving just the table to pop.
  while (lua_next(L, -2) != 0) {
    EXPECT_EQ(LUA_TFUNCTION, lua_type(L, -1)) << lua_tostring(L, -2);
    found.insert(lua_tostring(L, -2));
    // Only the value goes; the key has to stay for the next lua_next call.
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  EXPECT_EQ(expected, found);
}

TEST_F(GlTest, RegisteringAgainReusesTheTable) {
  // A field of the script's own serves as the marker: it would be gone if the second registration
  // put a fresh table in place of the old one.
  ASSERT_EQ("", run("gl.mine = 5"));
  registerGlTable(L);
  EXPECT_EQ(5, number("return gl.mine"));
  EXPECT_EQ("function", text("return type(gl.Enable)"));
}

TEST(GlConstants, CountsAndValues) {
  int count = 0;
  std::set<int> values;
  std::set<std::string> names;
  // The list has no stored length; an entry with a null name ends it and is not counted.
  for (const GlConstant* c = gl_constants; c->name != nullptr; c++, count++) {
    values.insert(c->value);
    names.insert(c->name);
  }
  EXPECT_EQ(587, count);
  EXPECT_EQ(587u, names.size());
  // Fewer values than names: 587 - 534 = 53 entries repeat a value that an earlier entry already
  // has.
  EXPECT_EQ(534u, values.size());
  // The order of the entries matters, not just their content: this one being first is why the
  // value 1 is named VERSION_1_1 and not LINES or ONE.
  EXPECT_STREQ("VERSION_1_1", gl_constants[0].name);
  EXPECT_STREQ("CLIENT_ALL_ATTRIB_BITS", gl_constants[586].name);

  // Values from the OpenGL 1.1 header, including its extension section and the entries
  // where it differs from today's headers.
  const struct {
    const char* name;
    int value;
  } cases[] = {
      {"VERSION_1_1", 1},
      {"ACCUM", 0x0100},
      {"POINTS", 0},
      {"LINES", 1},
      {"ZERO", 0},
      {"ONE", 1},
      {"TRUE", 1},
      {"FALSE", 0},
      {"NONE", 0},
      {"NO_ERROR", 0},
      {"2_BYTES", 0x1407},
      {"2D", 0x0600},
      {"4D_COLOR_TEXTURE", 0x0604},
      {"TEXTURE_2D", 0x0DE1},
      {"LOGIC_OP", 0x0BF1},
      {"INDEX_LOGIC_OP", 0x0BF1},
      {"TEXTURE_COMPONENTS", 0x1003},
      {"LIGHT0", 0x4000},
      {"COLOR_BUFFER_BIT", 0x4000},
      {"DEPTH_BUFFER_BIT", 0x0100},
      {"S", 0x2000},
      {"CURRENT_BIT", 1},
      {"ALL_ATTRIB_BITS", 0x000FFFFF},
      {"CLIENT_ALL_ATTRIB_BITS", -1},
      {"CLIENT_VERTEX_ARRAY_BIT", 2},
      {"EXT_vertex_array", 1},
      {"EXT_bgra", 1},
      {"EXT_paletted_texture", 1},
      {"WIN_swap_hint", 1},
      {"WIN_draw_range_elements", 1},
      {"VERTEX_ARRAY_EXT", 0x8074},
      {"VERTEX_ARRAY_COUNT_EXT", 0x807D},
      {"EDGE_FLAG_ARRAY_COUNT_EXT", 0x808D},
      {"EDGE_FLAG_ARRAY_POINTER_EXT", 0x8093},
      {"BGR_EXT", 0x80E0},
      {"BGRA_EXT", 0x80E1},
      {"COLOR_TABLE_FORMAT_EXT", 0x80D8},
      {"COLOR_TABLE_INTENSITY_SIZE_EXT", 0x80DF},
      {"COLOR_INDEX1_EXT", 0x80E2},
      {"COLOR_INDEX16_EXT", 0x80E7},
      {"MAX_ELEMENTS_VERTICES_WIN", 0x80E8},
      {"MAX_ELEMENTS_INDICES_WIN", 0x80E9},
      {"PHONG_WIN", 0x80EA},
      {"PHONG_HINT_WIN", 0x80EB},
      {"FOG_SPECULAR_TEXTURE_WIN", 0x80EC},
      {"T4F_C4F_N3F_V4F", 0x2A2D},
      {"TEXTURE_BINDING_2D", 0x8069},
      {"RGB10_A2", 0x8059},
      {"POLYGON_OFFSET_FILL", 0x8037},
  };
  for (const auto& c : cases) {
    // The lookup takes an explicit length, so callers can pass a piece of a longer string without
    // copying or terminating it.
    EXPECT_EQ(c.value, findConstant(c.name, static_cast<int>(strlen(c.name)))) << c.name;
  }
}

TEST(GlConstants, Lookups) {
  // A shared value is named by the first entry that has it.
  const struct {
    int value;
    const char* name;
  } first[] = {
      {0, "POINTS"},
      {1, "VERSION_1_1"},
      {0x100, "ACCUM"},
      {0x4000, "LIGHT0"},
      {0x2000, "S"},
      {0x8074, "VERTEX_ARRAY"},
      {0x8093, "EDGE_FLAG_ARRAY_POINTER"},
      {0x0BF1, "LOGIC_OP"},
      {-1, "CLIENT_ALL_ATTRIB_BITS"},
      {0x80EC, "FOG_SPECULAR_TEXTURE_WIN"},
  };
  for (const auto& f : first) EXPECT_STREQ(f.name, constantName(f.value)) << f.value;
  // Checks the first-entry rule for the whole list. The inner search needs no end test, as it
  // stops at c itself at the latest.
  for (const GlConstant* c = gl_constants; c->name != nullptr; c++) {
    const GlConstant* first = gl_constants;
    while (first->value != c->value) first++;
    ASSERT_STREQ(first->name, constantName(c->value)) << c->name;
  }
  EXPECT_EQ(nullptr, constantName(0x12345));
  // The value that findConstant returns for a miss must not itself have a name.
  EXPECT_EQ(nullptr, constantName(-2));

  // Exact, case-sensitive names of exactly len characters.
  EXPECT_EQ(0x0DE1, findConstant("TEXTURE_2DXYZ", 10));
  // A mere prefix of a name is a miss. The miss value is -2 because -1 is taken by
  // CLIENT_ALL_ATTRIB_BITS.
  EXPECT_EQ(-2, findConstant("TEXTURE_2", 9));
  EXPECT_EQ(-2, findConstant("texture_2d", 10));
  EXPECT_EQ(-2, findConstant("", 0));
  // No listed constant may have the value -2, or finding it would look like a miss.
  for (const GlConstant* c = gl_constants; c->name != nullptr; c++)
    ASSERT_NE(-2, findConstant(c->name, static_cast<int>(strlen(c->name)))) << c->name;
}

// Names are split at commas and their values joined with OR, as in 0x4000 | 0x0100 = 0x4100.
// Unknown names are passed over once some bit is set, but with no bit set a final unknown name
// gives the miss value, even after POINTS, which is 0. Blanks are not trimmed, so a name with one
// before or after it is unknown.
TEST_F(GlTest, ParseConstants) {
  const struct {
    std::string text;
    unsigned int value;
  } cases[] = {
      {"COLOR_BUFFER_BIT,DEPTH_BUFFER_BIT", 0x4100},
      {"COLOR_BUFFER_BIT,NO_SUCH_NAME", 0x4000},
      {"NO_SUCH_NAME,COLOR_BUFFER_BIT", 0x4000},
      {"NO_SUCH_NAME", 0xFFFFFFFE},
      {"", 0xFFFFFFFE},
      {"POINTS", 0},
      {"POINTS,NO_SUCH_NAME", 0xFFFFFFFE},
      {",LINES", 1},
      {"LINES,", 1},
      {"LINES,,TRIANGLES", 1},  // the second comma starts the next name
      {",", 0xFFFFFFFE},
      {",,", 0xFFFFFFFE},
      {"COLOR_BUFFER_BIT, DEPTH_BUFFER_BIT", 0x4000},
      {"TEXTURE_2D ", 0xFFFFFFFE},
      {std::string("TEXTURE_2D\0X", 12), 0xFFFFFFFE},
      {"CLIENT_ALL_ATTRIB_BITS", 0xFFFFFFFF},
      {"CURRENT_BIT,POINT_BIT,LINE_BIT", 7},
  };
  for (const auto& c : cases) {
    // Pushed with its length, so the case with an embedded zero byte arrives as all 12 characters.
    // Cut at the zero it would read TEXTURE_2D and be found.
    lua_pushlstring(L, c.text.data(), c.text.size());
    EXPECT_EQ(c.value, parseConstants(L, -1)) << c.text;
    lua_pop(L, 1);
  }
}

TEST(GlArgs, BitMasks) {
  EXPECT_EQ(0xF0F0, bitStringToMask("1111000011110000"));
  EXPECT_EQ(10, bitStringToMask("1010"));
  EXPECT_EQ(1, bitStringToMask("1"));
  EXPECT_EQ(0, bitStringToMask(""));
  // The 1 is at index 0 of 3 characters, so it weighs 2^2 = 4.
  EXPECT_EQ(4, bitStringToMask("1 0"));  // skipped characters still count in the length
  // More digits than a mask has: the high ones are dropped, not shifted out of range.
  EXPECT_EQ(static_cast<int>(0xFFFFFFFF), bitStringToMask(std::string(40, '1').c_str()));
  EXPECT_STREQ("0000000000000101", maskToBitString(5));
  EXPECT_STREQ("1111111111111111", maskToBitString(-1));
  // The text has 16 digits, so bit 16 of 0x18000 is dropped and bit 15 becomes the leading 1.
  EXPECT_STREQ("1000000000000000", maskToBitString(0x18000));
}

TEST(GlArgs, Truncation) {
  EXPECT_EQ(-1, truncToInt(-1.7));
  EXPECT_EQ(2, truncToInt(2.9));
  // Values beyond 32 bits wrap modulo 2^32 rather than stop at the largest int: 2^32 + 5 gives 5.
  EXPECT_EQ(5, truncToInt(4294967296.0 + 5));
  EXPECT_EQ(0, truncToInt(NAN));
  // The 64-bit conversion, in contrast, stops at the ends of its range.
  EXPECT_EQ(INT64_MAX, truncToInt64(1e300));
  EXPECT_EQ(INT64_MIN, truncToInt64(-1e300));
}

TEST_F(GlTest, ArrayReaders) {
  ASSERT_EQ("", run("t = {1.9, -1.9, 300, -1, 'x', true, 4294967301}"));
  lua_getglobal(L, "t");
  int top = lua_gettop(L);
  GlArray<GLint> ints;
  // The readers take the table by stack index, return its length and must leave the stack as they
  // found it, since the later calls here use -1 for the same table.
  ASSERT_EQ(7u, toIntArray(L, -1, &ints));
  EXPECT_EQ(top, lua_gettop(L));
  // Fractions are cut toward zero, the string and the boolean read as 0, and 4294967301 = 2^32 + 5
  // wraps to 5.
  const GLint want_ints[] = {1, -1, 300, -1, 0, 0, 5};
  for (int i = 0; i < 7; i++) EXPECT_EQ(want_ints[i], ints.data[i]) << i;
  GlArray<GLubyte> bytes;
  toUbyteArray(L, -1, &bytes);
  // The integers are cut further to their low 8 bits: 300 - 256 = 44, and -1 becomes 255.
  const int want_bytes[] = {1, 255, 44, 255, 0, 0, 5};
  for (int i = 0; i < 7; i++) EXPECT_EQ(want_bytes[i], bytes.data[i]) << i;
  GlArray<GLboolean> flags;
  toBooleanArray(L, -1, &flags);
  for (int i = 0; i < 7; i++) EXPECT_EQ(1, flags.data[i]);  // every value but nil and false
  GlArray<GLdouble> padded;
  // The last argument is a minimum size: the result still tells the table's own 7 elements, while
  // the array holds 10 with zeros at the end.
  EXPECT_EQ(7u, toDoubleArray(L, -1, &padded, 10));
  EXPECT_EQ(10u, padded.count);
  EXPECT_EQ(0.0, padded.data[9]);
  lua_pop(L, 1);

  // A long table is read without growing the stack.
  ASSERT_EQ("", run("big = {} for i = 1, 10000 do big[i] = i end"));
  lua_getglobal(L, "big");
  top = lua_gettop(L);
  GlArray<GLfloat> floats;
  EXPECT_EQ(10000u, toFloatArray(L, -1, &floats));
  EXPECT_EQ(top, lua_gettop(L));
  EXPECT_EQ(10000.0f, floats.data[9999]);
  lua_pop(L, 1);
}

TEST_F(GlTest, MatrixReaders) {
  ASSERT_EQ("", run("m = {{1, 2, 3}, {4}, {5, 6, 7, 8}} flat = {1, 2} bad = {{1}, 2} empty = {}"));
  lua_getglobal(L, "m");
  int top = lua_gettop(L);
  GlArray<GLdouble> m;
  int width = 0;
  // Returns the number of rows and takes the width from the first row. The data is one block, row
  // after row, so row r, column c is at r * width + c.
  ASSERT_EQ(3, toDoubleMatrix(L, -1, &m, &width));
  EXPECT_EQ(top, lua_gettop(L));
  EXPECT_EQ(3, width);
  const double want[] = {1, 2, 3, 4, 0, 0, 5, 6, 7};  // short rows give 0, long rows are cut
  for (int i = 0; i < 9; i++) EXPECT_EQ(want[i], m.data[i]) << i;
  lua_pop(L, 1);
  // A matrix needs at least one row and every row must be a table. The case "bad" fails only at
  // its second row, so the stack check also covers giving up midway.
  for (const char* name : {"flat", "bad", "empty"}) {
    lua_getglobal(L, name);
    top = lua_gettop(L);
    GlArray<GLubyte> b;
    EXPECT_EQ(-1, toUbyteMatrix(L, -1, &b, &width)) << name;
    EXPECT_EQ(top, lua_gettop(L)) << name;
    lua_pop(L, 1);
  }
}
