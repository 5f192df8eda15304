// Threads with a cooperative stop request, a re-entrant mutex, and a byte ring
// buffer for one writing and one reading thread.
#ifndef KEST_THREAD_H
#define KEST_THREAD_H

#include <atomic>

struct OsMutex;
struct OsThread;

// Subclasses implement Run, which polls IsExitRequested() and returns. The owner
// calls RequestExit and then Join before destroying the thread.
class Thread {
 public:
  Thread() : is_exit_requested_(false), is_running_(false) {}
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void Start();
  void RequestExit() { is_exit_requested_.store(true, std::memory_order_release); }
  bool IsExitRequested() const { return is_exit_requested_.load(std::memory_order_acquire); }
  bool IsRunning() const { return is_running_.load(std::memory_order_acquire); }
  void Join();  // waits until the thread has ended; does not request the exit

 protected:
  virtual void Run() = 0;

 private:
  static void EntryPoint(void* thread);

  std::atomic<bool> is_exit_requested_;
  std::atomic<bool> is_running_;
  OsThread* os_thread_ = nullptr;  // from Start until joined
};

// Re-entrant: the owning thread may acquire again and must release as often.
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Acquire();
  void Release();

 private:
  OsMutex* os_data_;
};

// Holds up to the requested size in bytes. Write and Read wait (yielding) for room
// or data; lengths beyond GetCapacity() are fatal, as they could never complete.
class RingBuffer {
 public:
  explicit RingBuffer(int size);
  ~RingBuffer();
  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;

  int GetCapacity() const { return capacity_ - 1; }
  int GetSize() const;
  void Write(const void* data, int length);
  void Read(void* data, int length);

 private:
  char* data_;
  std::atomic<int> write_position_;  // changed by the writer only
  std::atomic<int> read_position_;   // changed by the reader only
  int capacity_;                     // one slot stays empty: equal positions mean empty
};

#endif  // KEST_THREAD_H
