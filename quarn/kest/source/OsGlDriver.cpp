// Sanitizer builds keep the OpenGL driver loaded for the life of the process.
//
// Closing the X connection makes Mesa unload its DRI driver. The leak checker runs
// after that, at exit, and finds the memory the driver keeps for the process's life
// (its executable-memory heap, for one) no longer reachable and its allocation frames
// no longer named; ThreadSanitizer refuses to go on once a library it was told to
// leave alone is unloaded. Other builds leave the driver to Mesa.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "OsX11.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KEST_PIN_GL_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEST_PIN_GL_DRIVER 1
#endif
#endif

#ifdef KEST_PIN_GL_DRIVER

namespace {

bool IsDriDriver(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  size_t n = std::strlen(base);
  return n > 7 && std::strcmp(base + n - 7, "_dri.so") == 0;
}

// RTLD_NOLOAD finds the library already loaded; RTLD_NODELETE keeps it there. The
// handle itself is not needed again.
int PinIfDriver(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && IsDriDriver(info->dlpi_name))
    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

}  // namespace

void OsKeepGlDriverLoaded() { dl_iterate_phdr(PinIfDriver, nullptr); }

#else

void OsKeepGlDriverLoaded() {}

#endif
