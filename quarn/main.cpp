// The program's entry: the game's title, font file and window size.
#include "core.h"

int main(int argc, char** argv) {
  engineMain("Plimsade", "Vizez.ede", 1024, 768, argc, argv);
  return 0;
}
