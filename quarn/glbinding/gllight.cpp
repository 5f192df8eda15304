// Lighting, materials, fog and clip planes: parameters given as a table, a number or a name.
#include "glargs.h"
#include "glfunctions.h"

namespace {

// Vector parameters read at most four values; shorter tables are padded with zeros.
constexpr size_t kMaxParamValues = 4;

}  // namespace

// glClipPlane reads four doubles whatever the table held, so the array passed on must be at least
// that long.
int luaGlClipPlane(lua_State* L) {
  GlCall c(L, "ClipPlane");
  GLenum plane = c.enumArg(1);
  c.table(2);
  GlArray<GLdouble> equation;
  toDoubleArray(L, 2, &equation, 4);
  glClipPlane(plane, equation.data);
  return 0;
}

int luaGlFog(lua_State* L) {
  GlCall c(L, "Fog");
  GLenum pname = c.enumArg(1);
  // FOG_MODE takes a constant such as LINEAR, so this is the one call here that handles a name
  // beside a table and a number.
  switch (paramForm(c, 2, true)) {
    case ParamForm::kTable: {
      GlArray<GLfloat> values;
      toFloatArray(L, 2, &values, kMaxParamValues);
      // glFogfv reads four values for FOG_COLOR and one for the other names. A color table of
      // three numbers gets alpha 0.
      glFogfv(pname, values.data);
      break;
    }
    case ParamForm::kNumber:
      glFogf(pname, static_cast<GLfloat>(c.number(2)));
      break;
    case ParamForm::kEnum:
      glFogi(pname, static_cast<GLint>(c.uncheckedEnum(2)));
      break;
  }
  return 0;
}

int luaGlLight(lua_State* L) {
  GlCall c(L, "Light");
  GLenum light = c.enumArg(1), pname = c.enumArg(2);
  if (paramForm(c, 3, false) == ParamForm::kTable) {
    GlArray<GLfloat> values;
    toFloatArray(L, 3, &values, kMaxParamValues);
    // Four floats cover the longest reads, the colors and POSITION; SPOT_DIRECTION takes three and
    // the remaining names one.
    glLightfv(light, pname, values.data);
  } else {
    glLightf(light, pname, static_cast<GLfloat>(c.number(3)));
  }
  return 0;
}

int luaGlLightModel(lua_State* L) {
  GlCall c(L, "LightModel");
  GLenum pname = c.enumArg(1);
  if (paramForm(c, 2, false) == ParamForm::kTable) {
    GlArray<GLfloat> values;
    toFloatArray(L, 2, &values, kMaxParamValues);
    glLightModelfv(pname, values.data);
  } else {
    // The switches LIGHT_MODEL_TWO_SIDE and LIGHT_MODEL_LOCAL_VIEWER come this way: any nonzero
    // number turns them on.
    glLightModelf(pname, static_cast<GLfloat>(c.number(2)));
  }
  return 0;
}

int luaGlMaterial(lua_State* L) {
  GlCall c(L, "Material");
  GLenum face = c.enumArg(1), pname = c.enumArg(2);
  if (paramForm(c, 3, false) == ParamForm::kTable) {
    GlArray<GLfloat> values;
    toFloatArray(L, 3, &values, kMaxParamValues);
    glMaterialfv(face, pname, values.data);
  } else {
    // SHININESS is the one name glMaterialf accepts; a color given as a single number leaves an
    // OpenGL error and the material unchanged.
    glMaterialf(face, pname, static_cast<GLfloat>(c.number(3)));
  }
  return 0;
}
