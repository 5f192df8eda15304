// Os threads and mutexes over POSIX threads.
#include <pthread.h>
#include <sched.h>

#include "Kest/Base.h"
#include "Os.h"

struct OsMutex {
  pthread_mutex_t mutex;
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

// Detached: the thread's resources go when its function returns.
void Os::StartThread(void (*thread_function)(void*), void* data) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  int error =
      pthread_create(&thread, &attributes, RunThread, new ThreadStart{thread_function, data});
  pthread_attr_destroy(&attributes);
  ASSERT(error == 0);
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
