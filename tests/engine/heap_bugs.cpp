// Native bugs for the engine tests' games, which load them with Lua's package.loadlib:
// each function is a lua_CFunction that makes no Lua call. They break the heap as a bug
// in a native library would. The heap's layout they rely on is the C library's
// allocator's here (glibc): a chunk's size word before each block, the top chunk at the
// end of the program break or of a thread's heap, the unsorted bin. The tests skip them
// where a sanitizer brings an allocator of its own.
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kBlock = 4000;                              // past the thread caches
constexpr uintptr_t kThreadHeapBytes = uintptr_t(64) << 20;  // a thread heap's alignment
constexpr size_t kNonMainArena = 4, kSizeBits = 7;           // bits of the size word

void* volatile kept;  // blocks the compiler must not leave out

// Words of the allocator's own, outside any block: read by address.
size_t wordAt(uintptr_t address) { return *reinterpret_cast<const volatile size_t*>(address); }
void setWordAt(uintptr_t address, size_t word) {
  *reinterpret_cast<volatile size_t*>(address) = word;
}

size_t chunkSize(uintptr_t chunk) { return wordAt(chunk + sizeof(size_t)) & ~kSizeBits; }

// The end of the heap that holds the chunk: the program break for the main arena, else
// the end of its thread heap, which the heap's header (arena, previous heap, size) gives.
uintptr_t heapEnd(uintptr_t chunk) {
  if ((wordAt(chunk + sizeof(size_t)) & kNonMainArena) == 0) return uintptr_t(sbrk(0));
  uintptr_t heap = chunk & ~(kThreadHeapBytes - 1);
  return heap + wordAt(heap + 2 * sizeof(size_t));
}

// A block that the top chunk follows: blocks are taken until the bins hold none of the
// size, so that the next ones come from the top too.
char* blockBeforeTop() {
  for (;;) {
    char* block = static_cast<char*>(malloc(kBlock));
    uintptr_t chunk = uintptr_t(block) - 2 * sizeof(size_t);
    uintptr_t next = chunk + chunkSize(chunk);
    if (next + chunkSize(next) == heapEnd(chunk)) return block;
  }
}

// Writes on past the block over the top chunk's size, then asks for more: the allocator
// finds the top's size wrong and aborts, holding its arena's lock.
void* overrunTop(void*) {
  volatile char* block = blockBeforeTop();
  size_t end = malloc_usable_size(const_cast<char*>(block)) + sizeof(size_t);
  for (size_t i = 0; i < end; i++) block[i] = 'x';
  for (;;) kept = malloc(kBlock);
}

}  // namespace

// Takes and gives back blocks of many sizes past the thread caches, for a few
// milliseconds: a signal sent meanwhile most likely lands inside the allocator.
extern "C" int churn(void*) {
  void* volatile blocks[64] = {};
  for (int i = 0; i < 100000; i++) {
    free(blocks[i % 64]);
    blocks[i % 64] = malloc(1100 + size_t(i % 97) * 64);
  }
  for (void* block : blocks) free(block);
  return 0;
}

extern "C" int overrun_top(void*) {
  overrunTop(nullptr);
  return 0;
}

// The thread that calls it goes on; the new one breaks the heap of its own arena.
extern "C" int overrun_top_on_thread(void*) {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, overrunTop, nullptr) == 0) pthread_detach(thread);
  return 0;
}

// Frees a block between two in use, so that it goes whole into the unsorted bin, points
// its back link at unmapped memory, and asks for a block that the bin is sorted for: the
// allocator follows the link and faults, holding its arena's lock.
extern "C" int fault_in_malloc(void*) {
  char* before = blockBeforeTop();
  char* victim = static_cast<char*>(malloc(kBlock));
  uintptr_t back_link = uintptr_t(victim) + sizeof(void*);  // the allocator's once freed
  kept = malloc(kBlock);  // the victim's neighbour after it, in use
  free(victim);
  setWordAt(back_link, 16);
  kept = malloc(3 * kBlock + 40);
  kept = before;
  return 0;
}
