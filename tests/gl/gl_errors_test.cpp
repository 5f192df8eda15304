// Bad calls are Lua errors with the two messages, never crashes.
#include "gl_fixture.h"

namespace {

// A and S stop right after "gl.", so the loops finish the text by appending the function name and
// a closing quote. A plus "Clear" plus "'" becomes "incorrect argument to function 'gl.Clear'".
const char* const A = "incorrect argument to function 'gl.";
// Expected where a string names nothing the function accepts, as in gl.Clear('NO_SUCH_BIT'), and
// where a number stands in for a name, as in gl.Enable(3553). A few functions raise it for bad
// numbers too: the cases below expect it from gl.Ortho(1, 2, 3, 4, 5, 'x') and gl.PointSize({}).
const char* const S = "incorrect string argument to function 'gl.";

// One row of the tables below: a Lua chunk and the message it must end with. The loops build that
// message from kind and function, so a row states neither the fixed text nor the quotes.
struct BadCall {
  // A whole chunk, not just a single call: some rows declare locals or chain several gl calls, and
  // the first error raised ends the chunk.
  const char* call;
  const char* kind;  // A, S, or nullptr for a call that must succeed
  // Name without the "gl." prefix. The loops ignore it when kind is nullptr, so such rows may
  // leave it empty or fill it in just for the reader.
  const char* function;
};

}  // namespace

// All rows share one Lua state and one OpenGL context, so whatever a row changes is still there
// for the next. Just the Lua message is compared: an accepted row may leave an OpenGL error
// pending, which TearDown drains.
TEST_F(GlTest, BadCallsRaiseTheirMessages) {
  // Rows differ by what is wrong: an argument missing, of the wrong type, an unknown name, or a
  // table too short. Some sit one step from valid: LoadMatrix gets 15 numbers where a matrix has
  // 16, and PolygonStipple gets 31 rows where the pattern has 32. When adding a row, choose A or S
  // by what the binding raises, since a missing name gives A but an unknown one gives S.
  const BadCall cases[] = {
      {"gl.Enable(3553)", S, "Enable"},
      {"gl.Enable('NO_SUCH')", S, "Enable"},
      {"gl.Enable()", A, "Enable"},
      {"gl.Enable({})", A, "Enable"},
      {"gl.Enable(true)", A, "Enable"},
      {"gl.Clear('NO_SUCH_BIT')", S, "Clear"},
      {"gl.Clear('POINTS,NO_SUCH_BIT')", S, "Clear"},
      {"gl.Accum('ACCUM')", A, "Accum"},
      {"gl.Accum('ACCUM', 'x')", A, "Accum"},
      {"gl.Accum('X', 1)", S, "Accum"},
      {"gl.BlendFunc('ONE')", A, "BlendFunc"},
      {"gl.Vertex()", A, "Vertex"},
      {"gl.Vertex(1)", A, "Vertex"},
      {"gl.Vertex(1, 'a')", A, "Vertex"},
      {"gl.Vertex(1, 2, 3, 4, {})", A, "Vertex"},
      {"gl.TexCoord()", A, "TexCoord"},
      {"gl.TexCoord('a')", A, "TexCoord"},
      {"gl.Color(1, 'x', 3)", A, "Color"},
      {"gl.RasterPos(1, 'x')", A, "RasterPos"},
      {"gl.EvalCoord('x')", A, "EvalCoord"},
      {"gl.LoadMatrix({1,2,3,4,5,6,7,8,9,10,11,12,13,14,15})", A, "LoadMatrix"},
      {"gl.LoadMatrix(5)", A, "LoadMatrix"},
      {"gl.MultMatrix({})", A, "MultMatrix"},
      {"gl.Normal({1, 2})", A, "Normal"},
      {"gl.Normal(1, 2)", A, "Normal"},
      {"gl.Ortho(1, 2, 3, 4, 5, 'x')", S, "Ortho"},
      {"gl.Ortho()", S, "Ortho"},
      {"gl.PassThrough('x')", S, "PassThrough"},
      {"gl.PixelZoom(1)", S, "PixelZoom"},
      {"gl.PointSize({})", S, "PointSize"},
      {"gl.PolygonOffset(1)", S, "PolygonOffset"},
      {"gl.Frustum(1, 2, 3, 4, 5)", A, "Frustum"},
      {"gl.Rotate(1, 2, 3)", A, "Rotate"},
      {"gl.Bitmap(0, 0, 0, 0, {1, 2})", A, "Bitmap"},
      {"gl.Bitmap(0, 0, 0, 0, {{1}, 2})", A, "Bitmap"},
      {"gl.Bitmap(0, 0, 0, 0)", A, "Bitmap"},
      {"gl.PolygonStipple({1, 2, 3})", A, "PolygonStipple"},
      {"gl.PolygonStipple(5)", A, "PolygonStipple"},
      {"local m = {} for i = 1, 31 do m[i] = {1, 2} end gl.PolygonStipple(m)", A, "PolygonStipple"},
      {"gl.ColorMask(1, 1, 1, 1)", A, "ColorMask"},
      {"gl.DepthMask(nil)", A, "DepthMask"},
      {"gl.EdgeFlag(1)", A, "EdgeFlag"},
      {"gl.StencilMask({})", A, "StencilMask"},
      {"gl.IndexMask(true)", A, "IndexMask"},
      {"gl.LineStipple(1, {})", A, "LineStipple"},
      {"gl.StencilFunc('ALWAYS', 1)", A, "StencilFunc"},
      {"gl.StencilOp('KEEP', 'KEEP', 'NO')", S, "StencilOp"},
      {"gl.GetTexEnv('FOG')", S, "GetTexEnv"},
      {"gl.GetTexImage('TEXTURE_2D', 0, 'BGRA_EXT')", S, "GetTexImage"},
      {"gl.GetTexImage('TEXTURE_2D', 0, 'COLOR_INDEX')", S, "GetTexImage"},
      {"gl.GetTexImage('TEXTURE_2D', 'x', 'RGB')", A, "GetTexImage"},
      {"gl.VertexPointer(5)", A, "VertexPointer"},
      {"gl.VertexPointer({1, 2, 3})", A, "VertexPointer"},
      {"gl.ColorPointer()", A, "ColorPointer"},
      {"gl.TexCoordPointer({{1}, 2})", A, "TexCoordPointer"},
      {"gl.NormalPointer(1)", A, "NormalPointer"},
      {"gl.IndexPointer('x')", A, "IndexPointer"},
      {"gl.EdgeFlagPointer(nil)", A, "EdgeFlagPointer"},
      {"gl.CopyTexSubImage(0, 0, 0, 0)", A, "CopyTexSubImage"},
      {"gl.CopyTexSubImage(0, 0, 0, 0, 1, 'x')", A, "CopyTexSubImage"},
      {"gl.CopyTexImage(0, 'RGB', 0, 0, 0)", A, "CopyTexImage"},
      {"gl.CopyTexImage(0, 'NO_SUCH', 0, 0, 0, 4)", S, "CopyTexImage"},
      {"gl.EvalMesh('POINT', 0)", A, "EvalMesh"},
      {"gl.EvalMesh('POINT', 0, 1, 'x')", A, "EvalMesh"},
      {"gl.EvalMesh('NO_SUCH', 0, 1)", S, "EvalMesh"},
      {"gl.EvalPoint('x')", A, "EvalPoint"},
      {"gl.EvalPoint(1, 'y')", A, "EvalPoint"},
      {"gl.EvalPoint(1, 2, 'only two are tested')", nullptr, "EvalPoint"},
      {"gl.MapGrid(1, 2)", A, "MapGrid"},
      {"gl.Map('MAP1_VERTEX_3', 0, 1, 5)", A, "Map"},
      {"gl.Map('MAP2_VERTEX_3', 0, 1, 0, 1, {1, 2})", A, "Map"},
      {"gl.Map('MAP2_VERTEX_3', 0, 1, 'x', 1, {{1}})", A, "Map"},
      {"gl.Map('NO_SUCH', 0, 1, {1})", S, "Map"},
      {"gl.Fog('FOG_MODE', nil)", A, "Fog"},
      {"gl.Fog('NO_SUCH', 1)", S, "Fog"},
      {"gl.Fog('FOG_MODE', 'NO_SUCH')", nullptr, "Fog"},  // the value's name is not checked
      {"gl.Light('LIGHT0', 'DIFFUSE', 'RED')", A, "Light"},
      {"gl.LightModel('LIGHT_MODEL_AMBIENT')", A, "LightModel"},
      {"gl.Material('FRONT', 'NO_SUCH', 1)", S, "Material"},
      {"gl.TexGen('S', 'TEXTURE_GEN_MODE', nil)", A, "TexGen"},
      {"gl.TexEnv('TEXTURE_ENV_MODE', true)", A, "TexEnv"},
      {"gl.TexParameter('TEXTURE_2D', 'TEXTURE_MIN_FILTER')", A, "TexParameter"},
      {"gl.GetPointer('VERTEX_ARRAY_POINTER')", A, "GetPointer"},
      {"gl.Rect({1, 2}, 3)", A, "Rect"},
      {"gl.Rect(1, 2, 3)", A, "Rect"},
      {"gl.PixelStore('UNPACK_ALIGNMENT', 'x')", A, "PixelStore"},
      {"gl.PixelTransfer('RED_SCALE', {})", A, "PixelTransfer"},
      {"gl.PixelMap('PIXEL_MAP_R_TO_R', 1)", A, "PixelMap"},
      {"gl.ReadPixels(0, 0, 1, 1, 'RGBA')", A, "ReadPixels"},
      {"gl.DrawPixels(1, 1, 'RGBA', 5)", A, "DrawPixels"},
      {"gl.SelectBuffer('x')", A, "SelectBuffer"},
      {"gl.FeedbackBuffer(4, 'NO_SUCH')", S, "FeedbackBuffer"},
      {"gl.TexImage(0, 4, 'RGBA', 5)", A, "TexImage"},
      {"gl.TexSubImage(0, 'RGBA', {{1, 1, 1, 1}}, 0)", A, "TexSubImage"},
      {"gl.PrioritizeTextures({1})", A, "PrioritizeTextures"},
      {"gl.AreTexturesResident(1)", A, "AreTexturesResident"},
      {"gl.DeleteTextures(nil)", A, "DeleteTextures"},
      {"gl.GenTextures('x')", A, "GenTextures"},
      {"gl.BindTexture('TEXTURE_2D')", A, "BindTexture"},
      {"gl.CallLists(1)", A, "CallLists"},
      {"gl.DrawElements('POINTS', 1)", A, "DrawElements"},
      {"gl.DrawArrays('POINTS', 0)", A, "DrawArrays"},
      {"gl.GetLight('LIGHT0')", A, "GetLight"},
      {"gl.GetMap('MAP1_VERTEX_3')", A, "GetMap"},
      {"gl.GetMaterial('FRONT', 'NO_SUCH')", S, "GetMaterial"},
      {"gl.Scissor(0, 0, 1)", A, "Scissor"},
      {"gl.Viewport()", A, "Viewport"},
      {"gl.NewList(1)", A, "NewList"},
      {"gl.IsList()", A, "IsList"},
      {"gl.GetString(1)", S, "GetString"},
      {"gl.GetConst()", A, "GetConst"},
      {"gl.Get('NO_SUCH')", S, "Get"},
      {"gl.GetArray(nil)", A, "GetArray"},
      {"gl.PushAttrib('NO_SUCH')", S, "PushAttrib"},
      {"gl.ClipPlane('CLIP_PLANE0', 1)", A, "ClipPlane"},
      // The functions without arguments check nothing.
      {"gl.PushMatrix(1, 2) gl.PopMatrix('x') gl.Finish({}) gl.Flush(true) gl.LoadIdentity(1)"
       " gl.InitNames(1) gl.PopName(1) gl.GetError(1) gl.GetPolygonStipple(1)",
       nullptr, ""},
      // OpenGL refuses these; nothing divides by zero or reads past a table.
      {"gl.TexImage(0, 0, 'RGBA', {1, 2, 3, 4})", nullptr, ""},
      {"gl.TexImage(0, 0, 'RGBA', {{1, 2, 3, 4}})", nullptr, ""},
      {"gl.TexImage(0, 1, 'RGBA', {{1, 2}, {3, 4}})", nullptr, ""},
      {"gl.ClipPlane('CLIP_PLANE0', {1}) gl.EdgeFlag({}) gl.Index({}) gl.Rect({}, {})", nullptr,
       ""},
      {"gl.DrawPixels(4, 4, 'BGRA_EXT', {1})", nullptr, ""},
      {"gl.SelectBuffer(-1) gl.FeedbackBuffer(-5, '2D') gl.GenTextures(-1)", nullptr, ""},
      // Tables of a size no Lua table can have.
      {"gl.SelectBuffer(2^31 - 1)", A, "SelectBuffer"},
      {"gl.SelectBuffer(2^26 + 1)", A, "SelectBuffer"},
      {"gl.FeedbackBuffer(2^31 - 1, '2D')", A, "FeedbackBuffer"},
      {"gl.FeedbackBuffer(2^26 + 1, '3D')", A, "FeedbackBuffer"},
      {"gl.GenTextures(2^31 - 1)", A, "GenTextures"},
  };
  // The expectation does not stop the loop, so one run reports each row that fails, with its Lua
  // text as the label.
  for (const auto& c : cases) {
    // An empty string means success, because that is what error() returns when the chunk raised
    // nothing. A row {"gl.Clear('NO_SUCH_BIT')", S, "Clear"} gives "incorrect string argument to
    // function 'gl.Clear'".
    std::string want = c.kind == nullptr ? "" : std::string(c.kind) + c.function + "'";
    // error() drops the chunk position, which would otherwise repeat the row's own text at the
    // front of the message. The full form with the position is checked once after the loop,
    // through run().
    EXPECT_EQ(want, error(c.call)) << c.call;
  }
  // The message carries the script's position like every luaL_error.
  EXPECT_EQ("[string \"gl.Enable(3553)\"]:1: incorrect string argument to function 'gl.Enable'",
            run("gl.Enable(3553)"));
}

// glVertexPointer stores a pointer rather than a copy, so the numbers must stay in memory for as
// long as OpenGL may draw from them. A refused call must therefore leave the earlier array alone:
// if it freed or overwrote that memory first, the next draw would read stale data.
TEST_F(GlTest, FailedCallKeepsTheArrayOpenGlHolds) {
  // Four corners of two coordinates each. With the identity matrices from SetUp they span -1 to 1
  // both ways and so cover the whole viewport.
  ASSERT_EQ("", run("gl.VertexPointer({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})"));
  // Two ways to fail: here the very first entry is not a row, while in the next call the first row
  // is well formed and the second entry is a plain number.
  EXPECT_EQ("incorrect argument to function 'gl.VertexPointer'", error("gl.VertexPointer({1, 2})"));
  EXPECT_EQ("incorrect argument to function 'gl.VertexPointer'",
            error("gl.VertexPointer({{1}, 2})"));
  // The collection releases whatever Lua no longer reaches, and a thousand small tables then claim
  // memory. An array that had been let go would likely be overwritten by now, which the next two
  // checks would show.
  ASSERT_EQ("", run("collectgarbage() local junk = {} for i = 1, 1000 do junk[i] = {i, i} end"));
  // Eight numbers are four vertices times two coordinates, in the order they were handed over.
  EXPECT_EQ("-1 -1 1 -1 1 1 -1 1",
            text("return table.concat(gl.GetPointer('VERTEX_ARRAY_POINTER', 8), ' ')"));
  // The clear to opaque black comes first so that a green pixel can come from the quad alone.
  // Drawing makes OpenGL itself read the array, where the check above went through the binding.
  ASSERT_EQ("", run("gl.ClearColor(0, 0, 0, 1) gl.Clear('COLOR_BUFFER_BIT') gl.Color(0, 1, 0)"
                    " gl.EnableClientState('VERTEX_ARRAY') gl.DrawArrays('QUADS', 0, 4)"
                    " gl.DisableClientState('VERTEX_ARRAY')"));
  // A quad that was not drawn here would leave the clear colour, 0 0 0 255. The alpha of 255 comes
  // from gl.Color with three components, which sets alpha to 1.
  EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), pixel(5, 5));
}

// Pixel-store values that make an image span more bytes than OpenGL can address are
// refused before OpenGL sees them; the same call goes through once the store is back.
TEST_F(GlTest, ImagesSpanningMoreThanOpenGlAddressesAreRefused) {
  // Two rows of one RGBA pixel each. The second row matters: the row length sets the distance from
  // one row to the next, so an image of a single row would not grow with it.
  const char* const kQuad = "{{1, 1, 1, 1}, {1, 1, 1, 1}}";
  // Joined to the front of the call rather than run on its own, because a Lua local ends with its
  // chunk.
  const std::string stipple = "local p = {} for i = 1, 32 do p[i] = 0 end ";
  // The store chunk must succeed and the call chunk must then be refused, so they are kept apart.
  // For TexSubImage and GetTexImage the store chunk first uploads the texture they work on; this
  // has to come before the row length changes, or the upload itself would be refused. With a row
  // length of 1e9, the second RGBA row starts 4e9 components in, beyond the largest 32-bit int,
  // 2147483647.
  struct Case {
    std::string store, call;
    const char* function;
  } cases[] = {
      {"gl.PixelStore('UNPACK_ROW_LENGTH', 1e9)", "gl.DrawPixels(2, 2, 'RGBA', {1})", "DrawPixels"},
      {"gl.PixelStore('UNPACK_SKIP_ROWS', 1e9)", "gl.DrawPixels(2, 2, 'RGBA', {1})", "DrawPixels"},
      {"gl.PixelStore('PACK_ROW_LENGTH', 1e9)", "gl.ReadPixels(0, 0, 2, 2, 'RGBA', {})",
       "ReadPixels"},
      {"gl.PixelStore('UNPACK_SKIP_ROWS', 1e9)", "gl.Bitmap(0, 0, 0, 0, {{1}, {1}})", "Bitmap"},
      {"gl.PixelStore('UNPACK_ROW_LENGTH', 1e9)", stipple + "gl.PolygonStipple(p)",
       "PolygonStipple"},
      {"gl.PixelStore('PACK_ROW_LENGTH', 1e9)", "gl.GetPolygonStipple()", "GetPolygonStipple"},
      {"gl.PixelStore('UNPACK_ROW_LENGTH', 1e9)",
       std::string("gl.TexImage(0, 4, 'RGBA', ") + kQuad + ")", "TexImage"},
      {"gl.TexImage(0, 4, 'RGBA', " + std::string(kQuad) +
           ") gl.PixelStore('UNPACK_ROW_LENGTH', 1e9)",
       std::string("gl.TexSubImage(0, 'RGBA', ") + kQuad + ", 0, 0)", "TexSubImage"},
      {"gl.TexImage(0, 4, 'RGBA', " + std::string(kQuad) +
           ") gl.PixelStore('PACK_ROW_LENGTH', 1e9)",
       "gl.GetTexImage('TEXTURE_2D', 0, 'RGBA')", "GetTexImage"},
  };
  for (const Case& c : cases) {
    // The push saves the pixel store before the case changes it. Each case pairs it with the pop
    // below, so the values of one case do not leak into the next and the stack does not grow.
    ASSERT_EQ("", run("gl.PushClientAttrib('CLIENT_PIXEL_STORE_BIT') " + c.store)) << c.store;
    // Bad pixel-store values are reported as an incorrect argument to the image function, although
    // the arguments in the call itself are fine.
    EXPECT_EQ(std::string(A) + c.function + "'", error(c.call)) << c.store << " " << c.call;
    // Restores the client pixel store but not textures, so an image uploaded by the store chunk is
    // still there for the second run of the call.
    ASSERT_EQ("", run("gl.PopClientAttrib()"));
    // This is the control: the identical text now passes, so the refusal above came from the store
    // value and not from the call's own arguments.
    EXPECT_EQ("", run(c.call)) << c.call;
  }
}

// Counts and sizes that OpenGL would act on one at a time or allocate for are capped: a
// call beyond a cap is refused before OpenGL runs for minutes or takes gigabytes. The maps
// are on, as OpenGL evaluates nothing without them.
TEST_F(GlTest, CountsAndSizesBeyondTheirCapsAreRefused) {
  // Both maps are small, two control points for the curve and two by two for the surface, with a
  // grid of four steps each way. They stay enabled for all rows, so the accepted EvalMesh rows do
  // real evaluation.
  ASSERT_EQ("", run("gl.Map('MAP1_VERTEX_3', 0, 1, {0, 0, 0, 1, 1, 0}) gl.Enable('MAP1_VERTEX_3')"
                    " gl.Map('MAP2_VERTEX_3', 0, 1, 0, 1, {{0,0,0, 1,0,0}, {0,1,0, 1,1,0}})"
                    " gl.Enable('MAP2_VERTEX_3') gl.MapGrid(4, 0, 1, 4, 0, 1)"));
  // Most caps are probed from both sides. 2^16 lists may be deleted and 2^16 + 1 may not. A filled
  // mesh is judged by its area: 0 to 254 both ways is 255 * 255 = 65025 points and passes. A copy
  // of 2049 by 2048 is 4196352 pixels, 2048 more than 2^22, and is refused. GenLists(2^32 + 2)
  // passes because just 2 is left once the count is cut to 32 bits. EvalMesh from -2^30 to 2^30
  // has 2^31 + 1 points, a count that does not fit an int.
  const BadCall cases[] = {
      {"gl.GenLists(1e9)", A, "GenLists"},
      {"gl.GenLists(2^16 + 1)", A, "GenLists"},
      {"gl.DeleteLists(1, 2^31 - 1)", A, "DeleteLists"},
      {"gl.DeleteLists(1, 2^16 + 1)", A, "DeleteLists"},
      {"gl.GenTextures(1e7)", A, "GenTextures"},
      {"gl.GenTextures(2^16 + 1)", A, "GenTextures"},
      {"gl.DrawArrays('POINTS', 0, 2^31 - 1)", A, "DrawArrays"},  // no array enabled
      {"gl.EvalMesh('POINT', 0, 2^31 - 1)", A, "EvalMesh"},
      {"gl.EvalMesh('POINT', -2^30, 2^30)", A, "EvalMesh"},
      {"gl.EvalMesh('FILL', 0, 2^16, 0, 2^16)", A, "EvalMesh"},
      {"gl.EvalMesh('FILL', 1, 0, 0, 1e9)", A, "EvalMesh"},  // OpenGL walks the empty lines
      // A walk up to the largest int never ends.
      {"gl.EvalMesh('POINT', 2^31 - 1, 2^31 - 1)", A, "EvalMesh"},
      {"gl.EvalMesh('LINE', 0, 0, 2^31 - 1, 2^31 - 1)", A, "EvalMesh"},
      {"gl.SelectBuffer(2^24 + 1)", A, "SelectBuffer"},
      {"gl.FeedbackBuffer(2^24 + 1, '2D')", A, "FeedbackBuffer"},
      {"gl.ReadPixels(0, 0, 4096, 4096, 'RGBA', {})", A, "ReadPixels"},
      {"gl.CopyTexImage(0, 'RGBA', 0, 0, 0, 16384, 16384)", A, "CopyTexImage"},
      {"gl.CopyTexImage(0, 'RGBA', 0, 0, 0, 2049, 2048)", A, "CopyTexImage"},
      // At the caps, and what OpenGL gets as a count is what counts.
      {"gl.DeleteLists(1, 2^16) gl.GenLists(2^32 + 2) gl.DrawArrays('POINTS', 0, 2^16)", nullptr,
       ""},
      {"gl.EvalMesh('POINT', 1, 2^16 - 1) gl.EvalMesh('FILL', 0, 254, 0, 254) "
       "gl.SelectBuffer(2^12)",
       nullptr, ""},
      {"gl.CopyTexImage(0, 'RGBA', 0, 0, 0, 64, 64) gl.ReadPixels(0, 0, 64, 64, 'RGBA', {})",
       nullptr, ""},
      // Names made on first use stay below 2^31; from 2^32 - 1 on, Mesa would search all
      // names at each request for new ones (half a minute for none).
      {"pcall(gl.BindTexture, 'TEXTURE_2D', 2^32 - 1) gl.BindTexture('TEXTURE_2D', 0)"
       " for i = 1, 16 do assert(#gl.GenTextures(0) == 0) end",
       nullptr, ""},
      {"gl.NewList(2^31, 'COMPILE') gl.EndList()", A, "NewList"},
      {"gl.BindTexture('TEXTURE_2D', 2^32 - 1)", A, "BindTexture"},
      {"gl.NewList(2^31 - 1, 'COMPILE') gl.EndList() gl.DeleteLists(2^31 - 1, 1)"
       " gl.BindTexture('TEXTURE_2D', 2^31 - 1) gl.BindTexture('TEXTURE_2D', 0)"
       " gl.DeleteTextures({2^31 - 1})",
       nullptr, ""},
  };
  // Nothing here measures time or memory. A cap that went missing shows up as a wrong message, or
  // as a test that hangs or exhausts memory before reaching the comparison.
  for (const auto& c : cases) {
    std::string want = c.kind == nullptr ? "" : std::string(c.kind) + c.function + "'";
    EXPECT_EQ(want, error(c.call)) << c.call;
  }
  // A matrix whose first row is long and whose other rows are empty would be read into
  // gigabytes of zeros.
  EXPECT_EQ("not enough memory",
            error("local row = {} for i = 1, 2^14 do row[i] = 0 end local m = {row}"
                  " for i = 2, 2^14 do m[i] = {} end gl.VertexPointer(m)"));
}
