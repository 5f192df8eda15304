// A Lua allocator that counts the bytes a state holds and the most it ever held. Header
// only: the reference compiler and the tests link different Lua cores.
#ifndef TESTS_FRONTEND_COUNTING_ALLOC_H
#define TESTS_FRONTEND_COUNTING_ALLOC_H

#include <stdlib.h>

struct Usage {
  size_t now = 0, peak = 0;
};

inline void* CountingAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  Usage* u = static_cast<Usage*>(ud);
  if (nsize == 0) {
    free(ptr);
    u->now -= osize;
    return nullptr;
  }
  void* p = realloc(ptr, nsize);
  if (p) {
    u->now = u->now - osize + nsize;
    if (u->now > u->peak) u->peak = u->now;
  }
  return p;
}

#endif  // TESTS_FRONTEND_COUNTING_ALLOC_H
