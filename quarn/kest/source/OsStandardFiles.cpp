// Descriptors 0, 1 and 2 open before anything opens a file or a socket. A program
// started with one of them closed hands that number to the first file or socket it
// opens: the X connection, say, whose stream then takes the log lines meant for
// standard error (the program waits for ever on a reply that never comes) or whose
// replies a read of standard input takes away. A closed one gets /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Os.h"

void Os::OpenStandardFiles() {
  int saved_errno = errno;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {  // a lower one could not be opened either
      dup2(opened, fd);
      close(opened);
    }
  }
  errno = saved_errno;
}

// An executable runs its preinit array before the initialisers of its shared libraries
// and its own static objects, the earliest that a program's code can run. Os::Init calls
// this file (and so links it in) and does the same again, for a library linked into a
// shared object, which has no preinit array.
#if defined(__PIE__) || !defined(__PIC__)
namespace {

void OpenStandardFilesAtLoad(int, char**, char**) { Os::OpenStandardFiles(); }

__attribute__((section(".preinit_array"),
               used)) void (*gOpenStandardFilesAtLoad)(int, char**,
                                                       char**) = OpenStandardFilesAtLoad;

}  // namespace
#endif
