// Os threads and mutexes over POSIX threads.
#include <pthread.h>
#include <sched.h>

#include "Kest/Base.h"
#include "Os.h"

struct OsMutex {
  pthread_mutex_t mutex;
};

struct OsThread {
  pthread_t thread;
};

namespace {
struct ThreadStart {
  void (*function)(void*);
  void* data;
};

void* RunThread(void* start) {
  ThreadStart run = *static_cast<ThreadStart*>(start);
  delete static_cast<ThreadStart*>(start);
  run.function(run.data);
  return nullptr;
}
}  // namespace

// Joinable, not detached: a thread still on its way out (its thread-local destructors,
// the C library's own end) when the process exits races the exit handlers.
OsThread* Os::StartThread(void (*thread_function)(void*), void* data) {
  OsThread* handle = new OsThread;
  int error =
      pthread_create(&handle->thread, nullptr, RunThread, new ThreadStart{thread_function, data});
  ASSERT(error == 0);
  return handle;
}

void Os::JoinThread(OsThread* thread) {
  int error = pthread_join(thread->thread, nullptr);
  ASSERT(error == 0);
  delete thread;
}

void Os::YieldThread() { sched_yield(); }

OsMutex* Os::NewMutex() {
  OsMutex* mutex = new OsMutex;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return mutex;
}

void Os::DeleteMutex(OsMutex* mutex) {
  pthread_mutex_destroy(&mutex->mutex);
  delete mutex;
}

void Os::AcquireMutex(OsMutex* mutex) { pthread_mutex_lock(&mutex->mutex); }

void Os::ReleaseMutex(OsMutex* mutex) { pthread_mutex_unlock(&mutex->mutex); }
