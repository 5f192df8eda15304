// Argument conventions: enum names, bit masks, number conversions and the array readers.
#include "glargs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "glconstants.h"
#include "lauxlib.h"

namespace {

// No array of a gl call may be larger than this (an image's or buffer's values as doubles);
// beyond it a request is a memory error rather than gigabytes taken, e.g. for a matrix
// whose first row is long and whose other rows are empty.
constexpr size_t kMaxArrayBytes = kMaxValues * sizeof(GLdouble);

// Turns a relative index into an absolute one, so it still names the same value after the readers
// push elements: with three values on the stack, -1 becomes 3. Pseudo-indices, at or below
// LUA_REGISTRYINDEX, pass unchanged.
int absIndex(lua_State* L, int index) {
  return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

double toNumber(lua_State* L, int i) { return lua_tonumber(L, i); }
// Truth as Lua sees it: only nil and false give 0, so the number 0 gives 1.
GLboolean toBoolean(lua_State* L, int i) { return lua_toboolean(L, i) ? 1 : 0; }
GLint toInt(lua_State* L, int i) { return truncToInt(lua_tonumber(L, i)); }
// Keeps the low 8 bits after truncation: 300 becomes 44 and -1 becomes 255.
GLubyte toUbyte(lua_State* L, int i) {
  return static_cast<GLubyte>(static_cast<uint64_t>(truncToInt64(lua_tonumber(L, i))));
}

// The table at index must be checked by the caller, since lua_rawgeti does not check. The result
// is the table's own length, while out->count also includes the zero padding.
template <class T, class Convert>
size_t readArray(lua_State* L, int index, GlArray<T>* out, size_t min_count, Convert convert) {
  index = absIndex(L, index);
  size_t n = lua_objlen(L, index);
  allocArray(L, out, std::max(n, min_count));
  for (size_t i = 1; i <= n; i++) {
    lua_rawgeti(L, index, static_cast<int>(i));
    out->data[i - 1] = static_cast<T>(convert(L, -1));
    lua_pop(L, 1);
  }
  return n;
}

// Row 1 fixes the width: {{1,2},{3,4,5}} gives 1,2,3,4, and a shorter row is filled up by
// converting nil. An empty table has no first row and gives -1. A later row that is no table also
// gives -1, with out already allocated, so a caller may then reuse out for a flat read.
template <class T, class Convert>
int readMatrix(lua_State* L, int index, GlArray<T>* out, int* width, size_t min_count,
               Convert convert) {
  index = absIndex(L, index);
  if (lua_type(L, index) != LUA_TTABLE) return -1;
  // Both dimensions are handed back as int, hence the clamp to the largest int.
  size_t rows = std::min<size_t>(lua_objlen(L, index), 0x7fffffff);
  lua_rawgeti(L, index, 1);
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return -1;
  }
  size_t cols = std::min<size_t>(lua_objlen(L, -1), 0x7fffffff);
  lua_pop(L, 1);
  size_t cells;
  if (__builtin_mul_overflow(rows, cols, &cells)) luaL_error(L, "not enough memory");
  allocArray(L, out, std::max(cells, min_count));
  for (size_t i = 1; i <= rows; i++) {
    lua_rawgeti(L, index, static_cast<int>(i));
    if (lua_type(L, -1) != LUA_TTABLE) {
      lua_pop(L, 1);
      return -1;
    }
    for (size_t j = 1; j <= cols; j++) {
      lua_rawgeti(L, -1, static_cast<int>(j));
      // With three columns, row 2 column 1 lands at (2 - 1) * 3 + 0 = 3.
      out->data[(i - 1) * cols + (j - 1)] = static_cast<T>(convert(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  *width = static_cast<int>(cols);
  return static_cast<int>(rows);
}

}  // namespace

// Unknown names are skipped as long as another piece sets a bit. A number is accepted too, but
// lua_tolstring changes it to a string in its stack slot.
unsigned int parseConstants(lua_State* L, int index) {
  size_t len = 0;
  const char* text = lua_tolstring(L, index, &len);
  if (text == nullptr || len > 0x7fffffff) return kUnknownEnum;
  unsigned int bits = 0;
  size_t start = 0;
  for (size_t i = 0; i < len; i++) {
    if (text[i] != ',') continue;
    int value = findConstant(text + start, static_cast<int>(i - start));
    if (value != -2) bits |= static_cast<unsigned int>(value);
    // The next piece's scan starts at its second character, never past the end.
    start = i + 1;
    // The loop's i++ follows, so a comma that opens a piece belongs to it: "a,,b" splits into "a"
    // and ",b".
    i = start;
  }
  int last = findConstant(text + start, static_cast<int>(len - start));
  if (last != -2) return bits | static_cast<unsigned int>(last);
  // Zero bits here mean that no earlier piece contributed, so the unknown last name decides the
  // result.
  return bits != 0 ? bits : kUnknownEnum;
}

void setTableNumber(lua_State* L, int index, double value) {
  lua_pushnumber(L, index);
  lua_pushnumber(L, value);
  // The two pushes moved the table from -1 to -3; lua_settable pops both again.
  lua_settable(L, -3);
}

// In a string of digits alone the last one is bit 0: "101" sets bits 2 and 0, giving 5.
int bitStringToMask(const char* bits) {
  size_t len = std::strlen(bits);
  uint32_t mask = 0;
  size_t position = 0;
  for (const char* p = bits; *p != '\0'; p++) {
    if (*p != '0' && *p != '1') continue;
    size_t bit = len - 1 - position;
    // Digits beyond the 32 bits of a mask are dropped instead of shifting out of range.
    if (*p == '1' && bit < 32) mask |= uint32_t(1) << bit;
    position++;
  }
  return static_cast<int>(mask);
}

const char* maskToBitString(int mask) {
  // One static buffer serves each call, so the text must be used or copied before the next call
  // overwrites it.
  static char text[17];
  for (int i = 0; i < 16; i++)
    text[i] = (static_cast<unsigned int>(mask) >> (15 - i)) & 1 ? '1' : '0';
  text[16] = '\0';
  return text;
}

int64_t truncToInt64(double value) {
  if (std::isnan(value)) return 0;
  // As a double this literal rounds to 2^63, the first value too large for int64_t; casting it
  // would be undefined.
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(value);
}

void* allocZeroed(lua_State* L, size_t count, size_t size) {
  count = std::max<size_t>(count, 1);
  // Dividing the cap avoids an overflow in count * size. For doubles the limit works out at
  // kMaxValues elements. The size must not be zero.
  if (count > kMaxArrayBytes / size) luaL_error(L, "not enough memory");
  void* p = std::calloc(count, size);
  if (p == nullptr) luaL_error(L, "not enough memory");
  return p;
}

void padArray(lua_State* L, void** data, size_t* count, size_t elem_size, size_t min_count) {
  if (*count >= min_count) return;
  // Allocated before anything is changed: if this raises the Lua error, data and count still
  // describe the old block.
  void* bigger = allocZeroed(L, min_count, elem_size);
  if (*data != nullptr) std::memcpy(bigger, *data, *count * elem_size);
  std::free(*data);
  *data = bigger;
  *count = min_count;
}

size_t toBooleanArray(lua_State* L, int index, GlArray<GLboolean>* out, size_t min_count) {
  return readArray(L, index, out, min_count, toBoolean);
}
size_t toDoubleArray(lua_State* L, int index, GlArray<GLdouble>* out, size_t min_count) {
  return readArray(L, index, out, min_count, toNumber);
}
size_t toFloatArray(lua_State* L, int index, GlArray<GLfloat>* out, size_t min_count) {
  return readArray(L, index, out, min_count, toNumber);
}
size_t toIntArray(lua_State* L, int index, GlArray<GLint>* out, size_t min_count) {
  return readArray(L, index, out, min_count, toInt);
}
size_t toUbyteArray(lua_State* L, int index, GlArray<GLubyte>* out, size_t min_count) {
  return readArray(L, index, out, min_count, toUbyte);
}

int toUbyteMatrix(lua_State* L, int index, GlArray<GLubyte>* out, int* width, size_t min_count) {
  return readMatrix(L, index, out, width, min_count, toUbyte);
}
int toDoubleMatrix(lua_State* L, int index, GlArray<GLdouble>* out, int* width, size_t min_count) {
  return readMatrix(L, index, out, width, min_count, toNumber);
}
int toFloatMatrix(lua_State* L, int index, GlArray<GLfloat>* out, int* width, size_t min_count) {
  return readMatrix(L, index, out, width, min_count, toNumber);
}

// Pushes exactly one value either way, so the caller's stack count holds.
void pushConstantName(lua_State* L, int value) {
  const char* name = constantName(value);
  if (name != nullptr)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
}

// --- GlCall ---------------------------------------------------------------

void GlCall::argError() const {
  luaL_error(L_, "incorrect argument to function 'gl.%s'", name_);
  // luaL_error is declared as returning int; the abort lets the compiler accept [[noreturn]].
  std::abort();  // luaL_error does not return
}

void GlCall::stringError() const {
  luaL_error(L_, "incorrect string argument to function 'gl.%s'", name_);
  std::abort();
}

// A value of the wrong type raises the argument error, an unknown name the string error.
GLenum GlCall::enumArg(int i) const {
  GLenum value = uncheckedEnum(i);
  if (value == kUnknownEnum) stringError();
  return value;
}

GLenum GlCall::uncheckedEnum(int i) const {
  // lua_isstring also accepts numbers, which are then looked up by their text.
  if (!lua_isstring(L_, i)) argError();
  return parseConstants(L_, i);
}

double GlCall::number(int i) const {
  // lua_isnumber also accepts strings that read as numbers, such as "12".
  if (!lua_isnumber(L_, i)) argError();
  return lua_tonumber(L_, i);
}

double GlCall::numberS(int i) const {
  if (!lua_isnumber(L_, i)) stringError();
  return lua_tonumber(L_, i);
}

// The count OpenGL gets is checked, the low 32 bits of the number.
GLint GlCall::count(int i) const {
  // For example, 4294967301 is 2^32 + 5 and is checked as 5.
  GLint n = integer(i);
  checkCount(n);
  return n;
}

void GlCall::checkCount(long long n) const {
  // Exactly 65536 still passes, and so do negative values.
  if (n > kMaxCount) argError();
}

GLuint GlCall::name(int i) const {
  // A negative number wraps to above kMaxName and is refused: -1 becomes 4294967295.
  GLuint n = static_cast<GLuint>(integer(i));
  if (n > kMaxName) argError();
  return n;
}

bool GlCall::boolean(int i) const {
  if (lua_type(L_, i) != LUA_TBOOLEAN) argError();
  return lua_toboolean(L_, i) != 0;
}

void GlCall::table(int i) const {
  if (lua_type(L_, i) != LUA_TTABLE) argError();
}

GLuint GlCall::mask(int i) const {
  // The exact type decides, without Lua's conversions: the string "10" is a bit string giving 2,
  // the number 10 gives 10.
  switch (lua_type(L_, i)) {
    case LUA_TSTRING:
      return static_cast<GLuint>(bitStringToMask(lua_tostring(L_, i)));
    case LUA_TNUMBER:
      return static_cast<GLuint>(truncToInt(lua_tonumber(L_, i)));
    default:
      argError();
  }
}

ParamForm paramForm(const GlCall& c, int i, bool enum_allowed) {
  if (c.isTable(i)) return ParamForm::kTable;
  // Tested before the enum form, so a numeric string such as "12" counts as a number even where
  // names are allowed.
  if (c.isNumber(i)) return ParamForm::kNumber;
  if (enum_allowed && lua_isstring(c.state(), i)) return ParamForm::kEnum;
  c.argError();
}
