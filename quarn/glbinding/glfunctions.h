// The 138 functions of the gl table, in the table's order: alphabetical but for GetArray,
// which stands before GetConst, and TexParameter after TexSubImage.
#ifndef QUARN_GLFUNCTIONS_H
#define QUARN_GLFUNCTIONS_H

#include "lua.h"

#define GL_FUNCTION_LIST(X)                                                                        \
  X(Accum)                                                                                         \
  X(AlphaFunc) X(AreTexturesResident) X(ArrayElement) X(Begin) X(BindTexture) X(Bitmap) X(         \
      BlendFunc) X(CallList) X(CallLists) X(Clear) X(ClearAccum) X(ClearColor) X(ClearDepth)       \
      X(ClearIndex) X(ClearStencil) X(ClipPlane) X(Color) X(ColorMask) X(ColorMaterial) X(         \
          ColorPointer) X(CopyPixels) X(CopyTexImage) X(CopyTexSubImage) X(CullFace)               \
          X(DeleteLists) X(DeleteTextures) X(DepthFunc) X(DepthMask) X(DepthRange) X(Disable) X(   \
              DisableClientState) X(DrawArrays) X(DrawBuffer) X(DrawElements) X(DrawPixels)        \
              X(EdgeFlag) X(EdgeFlagPointer) X(Enable) X(EnableClientState) X(End) X(EndList) X(   \
                  EvalCoord) X(EvalMesh) X(EvalPoint) X(FeedbackBuffer) X(Finish) X(Flush) X(Fog)  \
                  X(FrontFace) X(Frustum) X(GenLists) X(GenTextures) X(Get) X(GetArray) X(         \
                      GetConst) X(GetClipPlane) X(GetError) X(GetLight) X(GetMap) X(GetMaterial)   \
                      X(GetPixelMap) X(GetPointer) X(GetPolygonStipple) X(GetString) X(            \
                          GetTexEnv) X(GetTexGen) X(GetTexImage) X(GetTexLevelParameter)           \
                          X(GetTexParameter) X(Hint) X(Index) X(IndexMask) X(IndexPointer) X(      \
                              InitNames) X(IsEnabled) X(IsList) X(IsTexture) X(Light)              \
                              X(LightModel) X(LineStipple) X(                                      \
                                  LineWidth) X(ListBase) X(LoadIdentity) X(LoadMatrix) X(LoadName) \
                                  X(LogicOp) X(Map) X(MapGrid) X(Material) X(MatrixMode) X(        \
                                      MultMatrix) X(NewList) X(Normal) X(NormalPointer) X(Ortho)   \
                                      X(PassThrough) X(PixelMap) X(PixelStore) X(PixelTransfer) X( \
                                          PixelZoom) X(PointSize) X(PolygonMode) X(PolygonOffset)  \
                                          X(PolygonStipple) X(PopAttrib) X(PopClientAttrib) X(     \
                                              PopMatrix) X(PopName) X(PrioritizeTextures)          \
                                              X(PushAttrib) X(PushClientAttrib)                    \
                                                  X(PushMatrix) X(PushName) X(RasterPos)           \
                                                      X(ReadBuffer) X(ReadPixels) X(Rect) X(       \
                                                          RenderMode) X(Rotate) X(Scale)           \
                                                          X(Scissor) X(SelectBuffer) X(ShadeModel) \
                                                              X(StencilFunc) X(StencilMask)        \
                                                                  X(StencilOp) X(TexCoord) X(      \
                                                                      TexCoordPointer) X(TexEnv)   \
                                                                      X(TexGen) X(TexImage) X(     \
                                                                          TexSubImage)             \
                                                                          X(TexParameter) X(       \
                                                                              Translate) X(Vertex) \
                                                                              X(VertexPointer)     \
                                                                                  X(Viewport)

// Pastes the bare name behind luaGl, so X(Begin) becomes int luaGlBegin(lua_State *L); with the
// semicolon included. The signature is the one Lua takes for a C function, whose int result is the
// number of values it leaves on the stack for the script: 0 for luaGlBegin, 1 for luaGlGetMap.
#define GL_DECLARE_FUNCTION(name) int luaGl##name(lua_State *L);
// Declares the functions at global scope, so their definitions must stand outside the unnamed
// namespaces of the source files and match the pasted names exactly. A misspelt definition would
// still compile as a function of its own, and the declared one would be missing at link time once
// something uses it. The helper macro is dropped afterwards, while the list stays defined for
// files that include this header.
GL_FUNCTION_LIST(GL_DECLARE_FUNCTION)
#undef GL_DECLARE_FUNCTION

#endif
