// Memory that OpenGL keeps using after a gl call returns: the six vertex-array slots and
// the selection and feedback buffers.
#ifndef QUARN_GLHELD_H
#define QUARN_GLHELD_H

#include <GL/gl.h>

#include <climits>
#include <cstddef>

#include "lua.h"

enum class HeldType { kDouble, kBoolean, kUint, kFloat };

struct HeldArray {
  void* data;
  size_t count;  // elements of type
  HeldType type;
  int components;  // elements a vertex uses (vertex-array slots)
  HeldArray* next;
};

enum HeldSlot {
  kColorSlot,
  kEdgeFlagSlot,
  kIndexSlot,
  kNormalSlot,
  kTexCoordSlot,
  kVertexSlot,
  kSelectSlot,
  kFeedbackSlot,
  kNumHeldSlots
};

// Takes ownership of data (malloc'd, count elements); a failed allocation frees data and
// raises a Lua memory error.
HeldArray* newHeldArray(lua_State* L, void* data, size_t count, HeldType type, int components);

// Call right after handing `array` to OpenGL for `slot`: keeps it with the slot's arrays and
// releases every array of the slot that OpenGL can no longer reach.
void settleHeld(HeldSlot slot, HeldArray* array);

// After the client attribute stack popped: the vertex-array slots may hold old arrays again.
void settleVertexSlots();

// The held array containing p and the index of p's element in it, or null.
const HeldArray* findHeld(const void* p, size_t* offset);

// The held array the enabled vertex array points into, and the pointer's element in it; null
// when the vertex array is off or OpenGL does not answer (inside a Begin it executes).
const HeldArray* enabledVertexArray(size_t* offset);

// The number of vertices every enabled array can serve now: 0 when one is enabled whose
// pointer is not into an array the binding holds (OpenGL would read memory that is not the
// script's), or when OpenGL does not answer (inside a Begin it executes); kNoArrayEnabled
// when none is. Draws count against drawVertexLimit (glbegin.h).
constexpr long long kNoArrayEnabled = LLONG_MAX;
long long heldVertexLimit();

#endif
