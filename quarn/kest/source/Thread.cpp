// Threads, mutexes and the ring buffer over the Os thread functions.
#include "Kest/Thread.h"

#include <cstdlib>
#include <cstring>

#include "Kest/Base.h"
#include "Os.h"

// Thread

Thread::~Thread() {
  ASSERT(!is_running_);
  Join();
}

void Thread::Start() {
  ASSERT(!is_running_);
  Join();  // the last run's thread may still be on its way out
  is_exit_requested_.store(false);
  is_running_.store(true);
  os_thread_ = Os::StartThread(EntryPoint, this);
}

// The owner may destroy the thread as soon as the flag drops: touch nothing after.
void Thread::EntryPoint(void* thread) {
  Thread* self = static_cast<Thread*>(thread);
  self->Run();
  self->is_running_.store(false, std::memory_order_release);
}

// Until the system thread has ended, not only Run.
void Thread::Join() {
  if (os_thread_ == nullptr) return;
  Os::JoinThread(os_thread_);
  os_thread_ = nullptr;
}

// Mutex

Mutex::Mutex() : os_data_(Os::NewMutex()) {}

Mutex::~Mutex() { Os::DeleteMutex(os_data_); }

void Mutex::Acquire() { Os::AcquireMutex(os_data_); }

void Mutex::Release() { Os::ReleaseMutex(os_data_); }

// RingBuffer

RingBuffer::RingBuffer(int size) : write_position_(0), read_position_(0), capacity_(size + 1) {
  ASSERT(size >= 0);
  data_ = static_cast<char*>(malloc(capacity_));
  ASSERT(data_ != nullptr);
}

RingBuffer::~RingBuffer() { free(data_); }

int RingBuffer::GetSize() const {
  int write = write_position_.load(std::memory_order_acquire);
  int read = read_position_.load(std::memory_order_acquire);
  return (write - read + capacity_) % capacity_;
}

void RingBuffer::Write(const void* data, int length) {
  ASSERT(length >= 0 && length <= GetCapacity());
  while (GetSize() + length > GetCapacity()) Os::YieldThread();
  int position = write_position_.load(std::memory_order_relaxed);
  const char* bytes = static_cast<const char*>(data);
  int first = position + length > capacity_ ? capacity_ - position : length;
  memcpy(data_ + position, bytes, first);
  memcpy(data_, bytes + first, length - first);
  write_position_.store((position + length) % capacity_, std::memory_order_release);
}

void RingBuffer::Read(void* data, int length) {
  ASSERT(length >= 0 && length <= GetCapacity());
  while (GetSize() < length) Os::YieldThread();
  int position = read_position_.load(std::memory_order_relaxed);
  char* bytes = static_cast<char*>(data);
  int first = position + length > capacity_ ? capacity_ - position : length;
  memcpy(bytes, data_ + position, first);
  memcpy(bytes + first, data_, length - first);
  read_position_.store((position + length) % capacity_, std::memory_order_release);
}
