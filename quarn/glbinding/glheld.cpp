// Held memory: an array handed to OpenGL stays alive while OpenGL may still read or write
// it. OpenGL is asked which array it holds after each hand-over, so an array it rejected
// (a bad size, the wrong render mode) is freed and the one it kept stays.
#include "glheld.h"

#include <climits>
#include <cstdlib>

#include "lauxlib.h"

namespace {

struct SlotInfo {
  GLenum pointer_name;
  GLenum cap;    // the client state that enables the array; 0 for the two buffers
  bool stacked;  // restored by glPopClientAttrib
};

const SlotInfo kSlots[kNumHeldSlots] = {
    {GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY, true},
    {GL_EDGE_FLAG_ARRAY_POINTER, GL_EDGE_FLAG_ARRAY, true},
    {GL_INDEX_ARRAY_POINTER, GL_INDEX_ARRAY, true},
    {GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY, true},
    {GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY, true},
    {GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY, true},
    {GL_SELECTION_BUFFER_POINTER, 0, false},
    {GL_FEEDBACK_BUFFER_POINTER, 0, false},
};

// Arrays OpenGL has besides the six, for which the binding has no pointer function, so none
// can be enabled with a pointer it holds: OpenGL 1.4's, which gl.Enable reaches with names
// joined by commas.
const GLenum kUnheldArrays[] = {GL_FOG_COORD_ARRAY, GL_SECONDARY_COLOR_ARRAY};

HeldArray* gHeld[kNumHeldSlots];  // newest first

size_t elementSize(HeldType type) {
  switch (type) {
    case HeldType::kDouble:
      return sizeof(GLdouble);
    case HeldType::kBoolean:
      return sizeof(GLboolean);
    case HeldType::kUint:
      return sizeof(GLuint);
    case HeldType::kFloat:
      return sizeof(GLfloat);
  }
  return 1;
}

void freeHeld(HeldArray* a) {
  std::free(a->data);
  std::free(a);
}

// Where OpenGL's pointer for the slot is; false when OpenGL did not answer.
bool queryPointer(HeldSlot slot, void** p) {
  static char unanswered;
  *p = &unanswered;
  glGetPointerv(kSlots[slot].pointer_name, p);
  return *p != &unanswered;
}

// Whether the client attribute stack is empty; unknown counts as not empty.
bool clientStackEmpty() {
  GLint depth = -1;
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
  return depth == 0;
}

// Frees every array of the slot but the one OpenGL points at, when nothing else can bring
// an older one back.
void settle(HeldSlot slot) {
  void* p;
  if (!queryPointer(slot, &p)) return;
  if (kSlots[slot].stacked && !clientStackEmpty()) return;
  HeldArray** link = &gHeld[slot];
  while (*link != nullptr) {
    HeldArray* a = *link;
    if (a->data == p) {
      link = &a->next;
    } else {
      *link = a->next;
      freeHeld(a);
    }
  }
}

bool contains(const HeldArray* a, const void* p, size_t* offset) {
  const char* begin = static_cast<const char*>(a->data);
  const char* at = static_cast<const char*>(p);
  size_t size = elementSize(a->type);
  if (at < begin || at >= begin + a->count * size) return false;
  *offset = static_cast<size_t>(at - begin) / size;
  return true;
}

// Whether OpenGL answered, and then whether the array is enabled. glIsEnabled
// cannot tell: inside Begin/End it says "disabled", also where Mesa starts the Begin of a
// list made in COMPILE_AND_EXECUTE mode late, and answers pointer queries all the same.
bool queryEnabled(GLenum cap, bool* enabled) {
  GLint value = -1;
  glGetIntegerv(cap, &value);
  *enabled = value == GL_TRUE;
  return value == GL_TRUE || value == GL_FALSE;
}

// The array of the slot that OpenGL points into, and the pointer's element in it.
const HeldArray* pointedArray(HeldSlot slot, size_t* offset) {
  void* p;
  if (!queryPointer(slot, &p)) return nullptr;
  for (const HeldArray* a = gHeld[slot]; a != nullptr; a = a->next)
    if (contains(a, p, offset)) return a;
  return nullptr;
}

}  // namespace

HeldArray* newHeldArray(lua_State* L, void* data, size_t count, HeldType type, int components) {
  HeldArray* a = static_cast<HeldArray*>(std::malloc(sizeof(HeldArray)));
  if (a == nullptr) {
    std::free(data);
    luaL_error(L, "not enough memory");
  }
  *a = HeldArray{data, count, type, components > 0 ? components : 1, nullptr};
  return a;
}

void settleHeld(HeldSlot slot, HeldArray* array) {
  array->next = gHeld[slot];
  gHeld[slot] = array;
  settle(slot);
}

void settleVertexSlots() {
  for (int s = kColorSlot; s <= kVertexSlot; s++) settle(static_cast<HeldSlot>(s));
}

const HeldArray* enabledVertexArray(size_t* offset) {
  bool enabled;
  if (!queryEnabled(GL_VERTEX_ARRAY, &enabled) || !enabled) return nullptr;
  return pointedArray(kVertexSlot, offset);
}

const HeldArray* findHeld(const void* p, size_t* offset) {
  if (p == nullptr) return nullptr;
  for (int s = 0; s < kNumHeldSlots; s++)
    for (const HeldArray* a = gHeld[s]; a != nullptr; a = a->next)
      if (contains(a, p, offset)) return a;
  return nullptr;
}

// An unanswered query leaves the array unknown, so nothing may be read.
long long heldVertexLimit() {
  bool enabled;
  for (GLenum cap : kUnheldArrays)
    if (!queryEnabled(cap, &enabled) || enabled) return 0;
  long long limit = kNoArrayEnabled;
  for (int s = kColorSlot; s <= kVertexSlot; s++) {
    HeldSlot slot = static_cast<HeldSlot>(s);
    if (!queryEnabled(kSlots[slot].cap, &enabled)) return 0;
    if (!enabled) continue;
    size_t offset;
    const HeldArray* a = pointedArray(slot, &offset);
    if (a == nullptr) return 0;
    long long vertices = static_cast<long long>((a->count - offset) / a->components);
    if (vertices < limit) limit = vertices;
  }
  return limit;
}
