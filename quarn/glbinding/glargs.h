// Argument conventions of the gl functions: enum names, numbers, masks, arrays, and the
// two error messages.
#ifndef QUARN_GLARGS_H
#define QUARN_GLARGS_H

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lua.h"

// The value of an enum argument: names joined by commas, ORed; kUnknownEnum when no name is
// known. OpenGL knows no enum of that value either.
constexpr unsigned int kUnknownEnum = static_cast<unsigned int>(-2);
unsigned int parseConstants(lua_State* L, int index);

// t[index] = value for the table on top of the stack.
void setTableNumber(lua_State* L, int index, double value);

// '1' and '0' characters to a mask, highest bit first; and the low 16 bits back to text.
int bitStringToMask(const char* bits);
const char* maskToBitString(int mask);

// Number conversions for integer parameters: truncated toward zero to 64 bits, then the
// low bits kept. Never undefined for NaN or huge values.
int64_t truncToInt64(double value);
inline GLint truncToInt(double value) {
  return static_cast<GLint>(static_cast<uint32_t>(truncToInt64(value)));
}

// A native array read from a Lua table or filled by OpenGL, released with the call.
template <class T>
struct GlArray {
  T* data = nullptr;
  size_t count = 0;

  GlArray() = default;
  GlArray(const GlArray&) = delete;
  GlArray& operator=(const GlArray&) = delete;
  ~GlArray() { std::free(data); }
};

// Zeroed storage for count elements, at least one, so OpenGL always gets a real address.
// A failed allocation is a Lua memory error.
void* allocZeroed(lua_State* L, size_t count, size_t size);
template <class T>
void allocArray(lua_State* L, GlArray<T>* out, size_t count) {
  std::free(out->data);
  out->data = nullptr;
  out->data = static_cast<T*>(allocZeroed(L, count, sizeof(T)));
  out->count = count;
}

// Array readers: elements 1..n of the table at index; a value that is not a number gives 0.
// min_count pads the array with zeros to what OpenGL will read from it. Return n.
size_t toBooleanArray(lua_State* L, int index, GlArray<GLboolean>* out, size_t min_count = 0);
size_t toDoubleArray(lua_State* L, int index, GlArray<GLdouble>* out, size_t min_count = 0);
size_t toFloatArray(lua_State* L, int index, GlArray<GLfloat>* out, size_t min_count = 0);
size_t toIntArray(lua_State* L, int index, GlArray<GLint>* out, size_t min_count = 0);
size_t toUbyteArray(lua_State* L, int index, GlArray<GLubyte>* out, size_t min_count = 0);

// Matrix readers: a table of row tables, row-major; the first row's length is the width.
// Return the row count, or -1 when the value is not a table of tables.
int toUbyteMatrix(lua_State* L, int index, GlArray<GLubyte>* out, int* width, size_t min_count = 0);
int toDoubleMatrix(lua_State* L, int index, GlArray<GLdouble>* out, int* width,
                   size_t min_count = 0);
int toFloatMatrix(lua_State* L, int index, GlArray<GLfloat>* out, int* width, size_t min_count = 0);

// Pads an array already read to at least count elements.
void padArray(lua_State* L, void** data, size_t* count, size_t elem_size, size_t min_count);
template <class T>
void padArray(lua_State* L, GlArray<T>* a, size_t min_count) {
  void* data = a->data;
  padArray(L, &data, &a->count, sizeof(T), min_count);
  a->data = static_cast<T*>(data);
}

// Caps on what one gl call may make OpenGL do for a number the script chose, refused with
// the call's argument error; no game comes near them, and a call within them takes a few
// milliseconds and megabytes. kMaxCount bounds what OpenGL makes or does one at a time:
// names (lists, textures), list ranges, evaluator grid points, vertices drawn from no
// array. kMaxValues bounds the values of one image or buffer (RGBA: 2048 x 2048).
constexpr long long kMaxCount = 1 << 16;
constexpr size_t kMaxValues = size_t(1) << 24;

// Names a call makes an object for when they are new (gl.NewList, gl.BindTexture) stay
// below 2^31: generated names then come nowhere near 2^32, where Mesa stops handing out
// the name after the largest and searches all names for free ones (minutes a call).
constexpr GLuint kMaxName = 0x7fffffff;

// The checks of one gl function's arguments; failures raise its Lua errors:
// "incorrect argument to function 'gl.<name>'" and "incorrect string argument ...".
class GlCall {
 public:
  GlCall(lua_State* L, const char* name) : L_(L), name_(name) {}

  lua_State* state() const { return L_; }
  int top() const { return lua_gettop(L_); }

  [[noreturn]] void argError() const;
  [[noreturn]] void stringError() const;

  // E: a known name or names; uncheckedEnum hands an unknown name on as -2.
  GLenum enumArg(int i) const;
  GLenum uncheckedEnum(int i) const;
  // N, also for an integer parameter (truncated toward zero).
  double number(int i) const;
  GLint integer(int i) const { return truncToInt(number(i)); }
  // N for a count OpenGL acts on one at a time: beyond kMaxCount the argument error.
  GLint count(int i) const;
  // The same check for a count taken from a table's length or a range.
  void checkCount(long long n) const;
  // N for a name the call may make an object for: beyond kMaxName the argument error.
  GLuint name(int i) const;
  // N checked with the string message (the few functions that have no other).
  double numberS(int i) const;
  // B.
  bool boolean(int i) const;
  // T and M: only the Lua type is checked here.
  void table(int i) const;
  // K: a bit string or a number.
  GLuint mask(int i) const;

  bool isTable(int i) const { return lua_type(L_, i) == LUA_TTABLE; }
  bool isNumber(int i) const { return lua_isnumber(L_, i) != 0; }
  bool isString(int i) const { return lua_type(L_, i) == LUA_TSTRING; }

 private:
  lua_State* L_;
  const char* name_;
};

// The form of a parameter value that may be a table, a number or (where allowed) an enum
// name; anything else raises the argument error.
enum class ParamForm { kTable, kNumber, kEnum };
ParamForm paramForm(const GlCall& c, int i, bool enum_allowed);

// The largest array part a Lua 5.1 table can have (its MAXASIZE): lua_createtable takes
// a larger size without a check and the table's resizing then overflows. Tables that a
// gl call makes of a size the script chose are refused beyond it; other tables are only
// presized up to it and grow as Lua allows.
constexpr size_t kMaxTableArray = size_t(1) << 26;
inline int tablePresize(size_t count) {
  return static_cast<int>(count < kMaxTableArray ? count : kMaxTableArray);
}

// Pushes a new table of count numbers taken from values.
template <class T>
void pushNumberTable(lua_State* L, const T* values, size_t count) {
  lua_createtable(L, tablePresize(count), 0);
  for (size_t i = 0; i < count; i++) setTableNumber(L, static_cast<int>(i + 1), values[i]);
}

// Pushes the name of an enum value, nil where it has none.
void pushConstantName(lua_State* L, int value);

#endif
