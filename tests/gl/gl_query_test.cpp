// Queries return what OpenGL holds, in the table's forms; names map to the right values.
#include "gl_fixture.h"

// State is set through the binding but read back with glGetIntegerv and glIsEnabled. A wrong value
// in the name table therefore cannot cancel itself out, as it could if the same table translated
// both ways. The last checks then go the other way, from values to names.
TEST_F(GlTest, NamesReachOpenGlAsTheirValues) {
  ASSERT_EQ("", run("gl.Enable('TEXTURE_2D')"));
  // Written as a number, so this check depends neither on the binding's name table nor on the
  // header's constant.
  EXPECT_TRUE(glIsEnabled(0x0DE1));
  // The stencil mask is a string of binary digits: '1111' is 15, the value the table below
  // expects. The three names given to StencilOp are for stencil fail, depth fail and depth pass,
  // in that order.
  ASSERT_EQ("", run("gl.Disable('TEXTURE_2D') gl.Enable('CULL_FACE') gl.CullFace('FRONT_AND_BACK')"
                    " gl.FrontFace('CW') gl.DepthFunc('GEQUAL') gl.ShadeModel('FLAT')"
                    " gl.PolygonMode('FRONT', 'LINE') gl.Hint('FOG_HINT', 'NICEST')"
                    " gl.LogicOp('XOR') gl.StencilFunc('NOTEQUAL', 3, '1111')"
                    " gl.StencilOp('KEEP', 'INCR', 'INVERT') gl.AlphaFunc('GREATER', 0.5)"
                    " gl.MatrixMode('TEXTURE')"));
  GLint value = 0;
  // Each row pairs a query with the one integer it must return. Enabled flags fit in as well,
  // since OpenGL reports them as 0 or 1.
  const struct {
    GLenum pname;
    GLint want;
  } states[] = {
      {GL_CULL_FACE_MODE, GL_FRONT_AND_BACK},
      {GL_FRONT_FACE, GL_CW},
      {GL_DEPTH_FUNC, GL_GEQUAL},
      {GL_SHADE_MODEL, GL_FLAT},
      {GL_FOG_HINT, GL_NICEST},
      {GL_LOGIC_OP_MODE, GL_XOR},
      {GL_STENCIL_FUNC, GL_NOTEQUAL},
      {GL_STENCIL_REF, 3},
      {GL_STENCIL_VALUE_MASK, 15},
      {GL_STENCIL_PASS_DEPTH_FAIL, GL_INCR},
      {GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
      {GL_ALPHA_TEST_FUNC, GL_GREATER},
      {GL_MATRIX_MODE, GL_TEXTURE},
      {GL_CULL_FACE, 1},
  };
  for (const auto& s : states) {
    glGetIntegerv(s.pname, &value);
    EXPECT_EQ(s.want, value) << std::hex << s.pname;
  }
  EXPECT_EQ("TEXTURE", text("return gl.GetConst('MATRIX_MODE')"));
  EXPECT_EQ("VERSION_1_1", text("return gl.GetConst('CULL_FACE')"));  // 1 is named VERSION_1_1
  // Two names come back because OpenGL keeps a mode for each side. The setup changed the front
  // alone, so the back still reads FILL.
  EXPECT_EQ("LINE FILL", text("local a, b = gl.GetConst('POLYGON_MODE') return a .. ' ' .. b"));
  EXPECT_TRUE(text("return tostring(gl.IsEnabled('CULL_FACE'))") == "true");
  EXPECT_TRUE(text("return tostring(gl.IsEnabled('TEXTURE_2D'))") == "false");
}

// The same state can be asked for in three forms: gl.Get returns separate values, gl.GetArray one
// table, and gl.GetConst names. The checks fix how many values each query yields as well as what
// they are.
TEST_F(GlTest, GetForms) {
  ASSERT_EQ("", run("gl.Viewport(1, 2, 30, 40)"));
  // The fifth result must be nil, which shows that exactly the four viewport numbers are returned
  // and no spare buffer entries.
  EXPECT_EQ("1 2 30 40 nil",
            text("local a, b, c, d, e = gl.Get('VIEWPORT')"
                 " return a .. ' ' .. b .. ' ' .. c .. ' ' .. d .. ' ' .. tostring(e)"));
  EXPECT_EQ("1 2 30 40",
            text("local t = gl.GetArray('VIEWPORT') assert(#t == 4) return table.concat(t, ' ')"));
  // LINE_WIDTH_RANGE writes two values and returns one.
  EXPECT_EQ(1, number("return select('#', gl.Get('LINE_WIDTH_RANGE'))"));
  EXPECT_EQ(1, number("return #gl.GetArray('LINE_WIDTH_RANGE')"));
  EXPECT_EQ(2, number("return select('#', gl.Get('POINT_SIZE_RANGE'))"));
  // Later calls multiply on the right, so the scale does not touch the translation: the diagonal
  // becomes 2 while 1 2 3 stay as given. OpenGL lists matrices by column, which puts them at
  // positions 13 to 15.
  ASSERT_EQ("", run("gl.LoadIdentity() gl.Translate(1, 2, 3) gl.Scale(2, 2, 2)"));
  EXPECT_EQ("2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1",
            text("return table.concat({gl.Get('MODELVIEW_MATRIX')}, ' ')"));
  // The table holds 17 numbers; the 99 at the end is ignored, so a table that is too long is
  // accepted where one of 15 is refused. The push saves the product before the rotation alters it.
  ASSERT_EQ("", run("gl.LoadMatrix({1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1, 99})"
                    " gl.MultMatrix({2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1}) gl.PushMatrix() "
                    "gl.Rotate(90, 0, 0, 1)"));
  // The first element is now 2 * cos(90 degrees), which floating point may leave slightly off
  // zero, hence the tolerance.
  EXPECT_EQ(1, number("return math.abs(gl.GetArray('MODELVIEW_MATRIX')[1]) < 1e-6 and 1 or 0"));
  ASSERT_EQ("", run("gl.PopMatrix()"));
  // After the pop the first element is 2 again, from the scaling, and the translation 5 and 7 is
  // unscaled. Lua counts from 1, so m[13] is the thirteenth element.
  EXPECT_EQ(
      "2 5 7",
      text(
          "local m = gl.GetArray('MODELVIEW_MATRIX') return m[1] .. ' ' .. m[13] .. ' ' .. m[15]"));
  ASSERT_EQ("", run("gl.MatrixMode('PROJECTION') gl.LoadIdentity() gl.Ortho(0, 64, 0, 64, -1, 1)"
                    " gl.Frustum(-1, 1, -1, 1, 1, 10) gl.MatrixMode('MODELVIEW')"));
  // Element 6 is the vertical scale. Ortho over 0 to 64 gives 2 / 64 = 1/32 and the frustum gives
  // 2 * 1 / 2 = 1, so the product times 32 is 1. Powers of two make the comparison exact.
  EXPECT_EQ(1, number("return gl.GetArray('PROJECTION_MATRIX')[6] * 32"));
  // The four mask states come back as bit strings.
  ASSERT_EQ("", run("gl.LineStipple(2, '1010101010101010') gl.IndexMask(5)"));
  EXPECT_EQ("1010101010101010", text("return gl.Get('LINE_STIPPLE_PATTERN')"));
  EXPECT_EQ(2, number("return gl.Get('LINE_STIPPLE_REPEAT')"));
  // Just the length is compared: a mask comes back with 16 digits, however many it was set with.
  EXPECT_EQ(16u, text("return gl.Get('STENCIL_VALUE_MASK')").size());
  ASSERT_EQ("", run("gl.DepthMask(false) gl.DepthRange(0.25, 0.75) gl.LineWidth(2) gl.PointSize(3)"
                    " gl.PolygonOffset(1, 2) gl.ClearIndex(3) gl.ClearAccum(0.5, 0, 0, 0)"));
  // A false write mask is 0, and GetConst turns 0 into the name it has for that value, POINTS. The
  // chunk translates this back so the expectation reads as a boolean.
  EXPECT_EQ("FALSE",
            text("return gl.GetConst('DEPTH_WRITEMASK') == 'POINTS' and 'FALSE' or 'TRUE'"));
  // Quarters and halves are exact in binary, so they survive the trip through OpenGL and print as
  // written. Values such as 0.1 might not.
  EXPECT_EQ("0.25 0.75", text("local a, b = gl.Get('DEPTH_RANGE') return a .. ' ' .. b"));
  EXPECT_EQ("2 3 1 2",
            text("return gl.Get('LINE_WIDTH') .. ' ' .. gl.Get('POINT_SIZE') .. ' ' .."
                 " gl.Get('POLYGON_OFFSET_FACTOR') .. ' ' .. gl.Get('POLYGON_OFFSET_UNITS')"));
}

TEST_F(GlTest, ErrorsAndStrings) {
  EXPECT_EQ("NO_ERROR", text("return gl.GetError()"));
  // LINES is a name the table knows, so the binding lets it through. It is no capability, so
  // OpenGL records an error instead of Lua raising one.
  EXPECT_EQ("INVALID_ENUM", text("gl.Enable('LINES') return gl.GetError()"));
  // The modelview stack starts with a single matrix, which OpenGL will not pop.
  EXPECT_EQ("STACK_UNDERFLOW", text("gl.PopMatrix() return gl.GetError()"));
  // Reading the error in the line above also cleared it.
  EXPECT_EQ("NO_ERROR", text("return gl.GetError()"));
  EXPECT_NE("nil", text("return gl.GetString('VENDOR')"));
  EXPECT_NE("nil", text("return gl.GetString('VERSION')"));
  // The name is valid for the binding but not for glGetString, whose null result reaches Lua as
  // nil.
  EXPECT_EQ("nil", text("return gl.GetString('LINES')"));
  EXPECT_EQ("NO_ERROR", text("gl.Finish() gl.Flush() return 'NO_ERROR'"));
}

TEST_F(GlTest, LightsMaterialsFogClipPlanes) {
  // The third argument may be a number, a table or a name, as the fog calls show. The modelview
  // matrix is still the identity here, which the later checks rely on: OpenGL transforms spot
  // directions and clip planes by it when they are set, so under another matrix they would not
  // read back as given.
  ASSERT_EQ(
      "",
      run("gl.Light('LIGHT1', 'DIFFUSE', {0.5, 0.25, 1, 1}) gl.Light('LIGHT1', 'SPOT_CUTOFF', 45)"
          " gl.Light('LIGHT1', 'SPOT_DIRECTION', {0, 1})"  // padded with zeros
          " gl.LightModel('LIGHT_MODEL_AMBIENT', {0.1, 0.2, 0.3, 1}) "
          "gl.LightModel('LIGHT_MODEL_TWO_SIDE', 1)"
          " gl.Material('FRONT', 'SHININESS', 20) gl.Material('FRONT', 'EMISSION', {1, 0, 0, 1})"
          " gl.ColorMaterial('FRONT', 'DIFFUSE')"
          " gl.Fog('FOG_MODE', 'LINEAR') gl.Fog('FOG_START', 2) gl.Fog('FOG_COLOR', {1, 0, 1, 1})"
          " gl.ClipPlane('CLIP_PLANE2', {1, 2, 3, 4})"));
  EXPECT_EQ("0.5 0.25 1 1", text("return table.concat(gl.GetLight('LIGHT1', 'DIFFUSE'), ' ')"));
  // Light and material queries return a table even for a single value, hence the length check.
  EXPECT_EQ("45",
            text("local t = gl.GetLight('LIGHT1', 'SPOT_CUTOFF') assert(#t == 1) return t[1]"));
  EXPECT_EQ("0 1 0", text("return table.concat(gl.GetLight('LIGHT1', 'SPOT_DIRECTION'), ' ')"));
  EXPECT_EQ("20", text("return table.concat(gl.GetMaterial('FRONT', 'SHININESS'), ' ')"));
  EXPECT_EQ("1 0 0 1", text("return table.concat(gl.GetMaterial('FRONT', 'EMISSION'), ' ')"));
  // The indexes are ambient, diffuse and specular, so three numbers come back where the colour
  // queries give four.
  EXPECT_EQ(3, number("return #gl.GetMaterial('FRONT', 'COLOR_INDEXES')"));
  EXPECT_EQ("LINEAR 2", text("return gl.GetConst('FOG_MODE') .. ' ' .. gl.Get('FOG_START')"));
  EXPECT_EQ("1 0 1 1", text("return table.concat(gl.GetArray('FOG_COLOR'), ' ')"));
  EXPECT_EQ("1 2 3 4", text("return table.concat(gl.GetClipPlane('CLIP_PLANE2'), ' ')"));
  EXPECT_EQ(1, number("return gl.Get('LIGHT_MODEL_TWO_SIDE')"));
  // The setters raise no Lua error when OpenGL refuses a value, so this one read covers all the
  // calls above.
  EXPECT_EQ("NO_ERROR", text("return gl.GetError()"));
}

TEST_F(GlTest, TextureEnvironmentAndGeneration) {
  // Names, numbers and tables are mixed on purpose of coverage: the same setter takes a name for a
  // mode, a number for a priority and a table for a colour or plane.
  ASSERT_EQ(
      "",
      run("gl.TexEnv('TEXTURE_ENV_MODE', 'DECAL') gl.TexEnv('TEXTURE_ENV_COLOR', {0, 0.5, 1, 1})"
          " gl.TexGen('S', 'TEXTURE_GEN_MODE', 'OBJECT_LINEAR') gl.TexGen('S', 'OBJECT_PLANE', {1, "
          "2, 3, 4})"
          " gl.TexParameter('TEXTURE_2D', 'TEXTURE_BORDER_COLOR', {1, 0, 0, 1})"
          " gl.TexParameter('TEXTURE_2D', 'TEXTURE_PRIORITY', 0.5)"
          " gl.TexParameter('TEXTURE_2D', 'TEXTURE_WRAP_S', 'CLAMP')"));
  EXPECT_EQ("DECAL", text("return gl.GetTexEnv('TEXTURE_ENV_MODE')"));
  EXPECT_EQ("0 0.5 1 1", text("return table.concat(gl.GetTexEnv('TEXTURE_ENV_COLOR'), ' ')"));
  EXPECT_EQ("OBJECT_LINEAR", text("return gl.GetTexGen('S', 'TEXTURE_GEN_MODE')"));
  EXPECT_EQ("1 2 3 4", text("return table.concat(gl.GetTexGen('S', 'OBJECT_PLANE'), ' ')"));
  EXPECT_EQ(
      "1 0 0 1",
      text("return table.concat(gl.GetTexParameter('TEXTURE_2D', 'TEXTURE_BORDER_COLOR'), ' ')"));
  // Unlike the light queries, a single value comes back bare here rather than in a table of one.
  // Modes come back as names, and colours and planes as tables.
  EXPECT_EQ(0.5, number("return gl.GetTexParameter('TEXTURE_2D', 'TEXTURE_PRIORITY')"));
  EXPECT_EQ("CLAMP", text("return gl.GetTexParameter('TEXTURE_2D', 'TEXTURE_WRAP_S')"));
  // Names the table lacks reach OpenGL as -2 where the function does not check them.
  EXPECT_EQ("INVALID_ENUM", text("gl.TexParameter('TEXTURE_2D', 'TEXTURE_WRAP_S', 'NO_SUCH')"
                                 " return gl.GetError()"));
  EXPECT_EQ("INVALID_ENUM",
            text("gl.GetTexParameter('NO_SUCH', 'TEXTURE_WRAP_S') return gl.GetError()"));
  // OpenGL writes no result for a target it refuses, so the 0 is what the binding had in place
  // beforehand. A script can tell it from a real width of 0 by the error read next.
  EXPECT_EQ(0, number("return gl.GetTexLevelParameter('NO_SUCH', 0, 'TEXTURE_WIDTH')"));
  EXPECT_EQ("INVALID_ENUM", text("return gl.GetError()"));
}

TEST_F(GlTest, PixelMapsAndTransfer) {
  // The two maps differ in length because OpenGL asks for a power of two in maps indexed by colour
  // index, while a component map such as R_TO_R may have three entries.
  ASSERT_EQ("", run("gl.PixelMap('PIXEL_MAP_R_TO_R', {0, 0.5, 1})"
                    " gl.PixelMap('PIXEL_MAP_I_TO_A', {1, 0})"
                    " gl.PixelTransfer('RED_SCALE', 2) gl.PixelTransfer('MAP_STENCIL', true)"));
  EXPECT_EQ("0 0.5 1", text("return table.concat(gl.GetPixelMap('PIXEL_MAP_R_TO_R'), ' ')"));
  EXPECT_EQ("1 0", text("return table.concat(gl.GetPixelMap('PIXEL_MAP_I_TO_A'), ' ')"));
  // A map that was not set holds one entry, OpenGL's initial size, so the result is not an empty
  // table.
  EXPECT_EQ(1, number("return #gl.GetPixelMap('PIXEL_MAP_G_TO_G')"));
  // Booleans are accepted where OpenGL wants a number: true reads back as 1.
  EXPECT_EQ("2 1", text("return gl.Get('RED_SCALE') .. ' ' .. gl.Get('MAP_STENCIL')"));
  ASSERT_EQ("",
            run("gl.PixelStore('UNPACK_LSB_FIRST', true) gl.PixelStore('UNPACK_ALIGNMENT', 2)"));
  EXPECT_EQ("1 2", text("return gl.Get('UNPACK_LSB_FIRST') .. ' ' .. gl.Get('UNPACK_ALIGNMENT')"));
  // The pixel store is client state, which the glPushAttrib in SetUp does not save, so the test
  // puts the initial values back itself.
  ASSERT_EQ("",
            run("gl.PixelStore('UNPACK_LSB_FIRST', false) gl.PixelStore('UNPACK_ALIGNMENT', 4)"));
}

TEST_F(GlTest, AttributeStacksAndNames) {
  // Group names joined by commas are combined into one mask. ENABLE_BIT is among them, so the pop
  // must switch blending off again.
  ASSERT_EQ("", run("gl.PushAttrib('ENABLE_BIT,COLOR_BUFFER_BIT') gl.Enable('BLEND') "
                    "gl.ClearColor(1, 0, 0, 1)"
                    " gl.PopAttrib()"));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // Server and client state have separate stacks. COLOR_ARRAY belongs to the client side, so just
  // the client push and pop can undo it.
  ASSERT_EQ("",
            run("gl.PushAttrib('ALL_ATTRIB_BITS') gl.Enable('FOG') gl.PopAttrib()"
                " gl.PushClientAttrib('CLIENT_ALL_ATTRIB_BITS') gl.EnableClientState('COLOR_ARRAY')"
                " gl.PopClientAttrib()"));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  // A push left behind by the calls above would make this 1 instead of 0.
  EXPECT_EQ(0, number("return gl.Get('ATTRIB_STACK_DEPTH') - 1"));  // the fixture's own push
  EXPECT_EQ("RENDER", text("return gl.GetConst('RENDER_MODE')"));
  // The last two calls return to the back buffer, which the final check reads and where SetUp had
  // drawing and reading directed.
  ASSERT_EQ("", run("gl.DrawBuffer('FRONT') gl.ReadBuffer('FRONT') gl.DrawBuffer('BACK') "
                    "gl.ReadBuffer('BACK')"));
  EXPECT_EQ("BACK BACK",
            text("return gl.GetConst('DRAW_BUFFER') .. ' ' .. gl.GetConst('READ_BUFFER')"));
}

TEST_F(GlTest, GetPointerStaysInsideTheArrays) {
  // Arrays of different element types and shapes, so that the limit on reading is tested with more
  // than one element size.
  ASSERT_EQ("", run("gl.VertexPointer({{1, 2}, {3, 4}}) gl.EdgeFlagPointer({true, false, true})"
                    " gl.IndexPointer({7, 8}) gl.TexCoordPointer({0.5, 0.25}, 1)"));
  // A request for 1000 numbers yields the four that the array holds; reading on would leave its
  // memory.
  EXPECT_EQ("1 2 3 4",
            text("return table.concat(gl.GetPointer('VERTEX_ARRAY_POINTER', 1000), ' ')"));
  EXPECT_EQ("1 2", text("return table.concat(gl.GetPointer('VERTEX_ARRAY_POINTER', 2), ' ')"));
  // Edge flags come back as the numbers 1 and 0, although they were given as booleans.
  EXPECT_EQ("1 0 1", text("return table.concat(gl.GetPointer('EDGE_FLAG_ARRAY_POINTER', 9), ' ')"));
  EXPECT_EQ("7 8", text("return table.concat(gl.GetPointer('INDEX_ARRAY_POINTER', 2), ' ')"));
  EXPECT_EQ("0.5 0.25",
            text("return table.concat(gl.GetPointer('TEXTURE_COORD_ARRAY_POINTER', 5), ' ')"));
  // A negative count gives an empty table, unlike the null and foreign pointers below, for which
  // no value at all is returned.
  EXPECT_EQ(0, number("return #gl.GetPointer('VERTEX_ARRAY_POINTER', -3)"));
  // Null pointers and pointers this binding did not hand over return nothing.
  glColorPointer(4, GL_FLOAT, 0, nullptr);
  EXPECT_EQ(0, number("return select('#', gl.GetPointer('COLOR_ARRAY_POINTER', 4))"));
  // OpenGL keeps the address after the call, so the array is static and outlives this scope.
  static const double outside[4] = {1, 2, 3, 4};
  glNormalPointer(GL_DOUBLE, 0, outside);
  EXPECT_EQ(0, number("return select('#', gl.GetPointer('NORMAL_ARRAY_POINTER', 4))"));
  // Takes the local array away from OpenGL again, so later code does not find it as the normal
  // pointer.
  glNormalPointer(GL_DOUBLE, 0, nullptr);
}

// OpenGL writes more than the table returns for some names and under some pixel-store
// states; the sanitizer build checks that every such write lands in the buffer.
TEST_F(GlTest, BuffersHoldWhatOpenGlWrites) {
  // The number of formats depends on the driver, so it is not compared; it is printed if the error
  // check fails, to show how many values OpenGL had to write.
  GLint formats = 0;
  glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, &formats);
  // 2D | COLOR_ARRAY_STRIDE | PIXEL_MODE_BIT is COMPRESSED_TEXTURE_FORMATS, a list.
  const char* list = "'2D,COLOR_ARRAY_STRIDE,PIXEL_MODE_BIT'";
  EXPECT_EQ(1, number(std::string("return select('#', gl.Get(") + list + "))"));
  EXPECT_EQ(1, number(std::string("return #gl.GetArray(") + list + ")"));
  EXPECT_EQ(1, number(std::string("return select('#', gl.GetConst(") + list + "))"));
  EXPECT_EQ("NO_ERROR", text("return gl.GetError()")) << formats;

  // A texture of two by two pixels, uploaded before the pack state changes. Those values then make
  // OpenGL start five rows and three pixels into the buffer and place the rows 64 pixels apart.
  ASSERT_EQ("", run("local t = gl.GenTextures(1) gl.BindTexture('TEXTURE_2D', t[1])"
                    " gl.TexImage(0, 4, 'RGBA', {{1,0,0,1, 0,1,0,1}, {0,0,1,1, 1,1,1,1}})"
                    " gl.PixelStore('PACK_ROW_LENGTH', 64) gl.PixelStore('PACK_SKIP_ROWS', 5)"
                    " gl.PixelStore('PACK_SKIP_PIXELS', 3) gl.PixelStore('PACK_ALIGNMENT', 8)"));
  // Two by two pixels of four components. The skipped space is left out of the table, although
  // OpenGL needed a larger buffer to write into.
  EXPECT_EQ(16, number("return #gl.GetTexImage('TEXTURE_2D', 0, 'RGBA')"));
  // The pattern is 32 by 32 bits, which is 128 bytes, again without the padding.
  EXPECT_EQ(128, number("return #gl.GetPolygonStipple()"));
  // ReadPixels does keep the padding. Five skipped rows and the first image row take 6 * 64 * 4 =
  // 1536 components, and the second image row lies beyond them, so the table must be longer than
  // that.
  EXPECT_LT(64 * 4 * 6, number("local t = {} gl.ReadPixels(0, 0, 2, 2, 'RGBA', t) return #t"));
  // Back to OpenGL's initial values, because the pack state would otherwise affect each later
  // read.
  ASSERT_EQ("", run("gl.PixelStore('PACK_ROW_LENGTH', 0) gl.PixelStore('PACK_SKIP_ROWS', 0)"
                    " gl.PixelStore('PACK_SKIP_PIXELS', 0) gl.PixelStore('PACK_ALIGNMENT', 4)"));

  // Reads under a wide unpack state come from zero padding, not from past the tables.
  ASSERT_EQ(
      "", run("gl.PixelStore('UNPACK_ROW_LENGTH', 64) gl.PixelStore('UNPACK_SKIP_ROWS', 9)"
              " gl.PixelStore('UNPACK_SKIP_PIXELS', 7)"
              " gl.TexImage(0, 4, 'RGBA', {{1,0,0,1, 0,1,0,1}, {0,0,1,1, 1,1,1,1}})"
              " gl.TexSubImage(0, 'BGRA_EXT', {{1, 1}}, 0, 0) gl.TexImage(0, 3, 'RGB', {1, 2, 3})"
              " gl.RasterPos(0, 0) gl.DrawPixels(3, 3, 'RGBA', {1}) gl.Bitmap(0, 0, 0, 0, {{255}})"
              " local p = {} for i = 1, 32 do p[i] = i end gl.PolygonStipple(p)"));
  // Resets the unpack side in the same way, so later uploads start at the first number of their
  // tables.
  ASSERT_EQ("", run("gl.PixelStore('UNPACK_ROW_LENGTH', 0) gl.PixelStore('UNPACK_SKIP_ROWS', 0)"
                    " gl.PixelStore('UNPACK_SKIP_PIXELS', 0)"));
  // Covers all the uploads above: the padded tables must satisfy OpenGL too, not just avoid a Lua
  // error.
  EXPECT_EQ("NO_ERROR", text("return gl.GetError()"));
}
