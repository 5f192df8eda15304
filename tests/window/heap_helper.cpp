// Starts the library, fills COUNT blocks of SIZE bytes and frees them again, then prints
// how many bytes the frees gave back to the system: none while the heap keeps them.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Kest/System.h"

namespace {

// The heap's memory from the system, sbrk'd or mapped.
long heapBytes() {
  struct mallinfo2 info = mallinfo2();
  return long(info.arena + info.hblkhd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  System::Init();
  std::vector<char*> blocks(strtoul(argv[1], nullptr, 10));
  size_t size = strtoul(argv[2], nullptr, 10);
  for (char*& block : blocks) {
    block = static_cast<char*>(malloc(size));
    memset(block, 1, size);
    asm volatile("" : : "r"(block) : "memory");  // filled for real
  }
  long filled = heapBytes();
  for (char* block : blocks) free(block);
  printf("%ld\n", filled - heapBytes());
  return 0;
}
