// Threads, the re-entrant mutex and the ring buffer with real second threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Kest/Thread.h"

namespace {

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs a function once, or until asked to stop when the function says to go on.
class FunctionThread : public Thread {
 public:
  explicit FunctionThread(std::function<void(FunctionThread*)> body) : body_(std::move(body)) {}
  using Thread::IsExitRequested;

 protected:
  void Run() override { body_(this); }

 private:
  std::function<void(FunctionThread*)> body_;
};

TEST(Thread, JoinWithoutStartReturnsAtOnce) {
  FunctionThread thread([](FunctionThread*) {});
  thread.Join();
  EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, RequestExitThenJoinAndRestart) {
  std::atomic<int> passes(0);
  FunctionThread thread([&](FunctionThread* self) {
    while (!self->IsExitRequested()) {
      passes++;
      Pause(1);
    }
  });
  for (int run = 0; run < 2; run++) {
    int before = passes;
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    while (passes < before + 3) Pause(1);
    thread.RequestExit();
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
  }
}

// The thread's own end comes after Run: its thread-local destructors, then the C
// library's. A process that exits while a thread is still on that way races its exit
// handlers (a leak check's stop of the world among them), so Join waits for it all.
std::atomic<bool> last_destructor_done(false);
struct LastToGo {
  ~LastToGo() {
    Pause(50);
    last_destructor_done = true;
  }
};

TEST(Thread, JoinAndDestructionWaitUntilTheThreadHasEnded) {
  for (bool by_destruction : {false, true}) {
    last_destructor_done = false;
    {
      FunctionThread thread([](FunctionThread*) { thread_local LastToGo last_to_go; });
      thread.Start();
      if (by_destruction) {
        while (thread.IsRunning()) Pause(1);  // Run has returned; the thread goes on
      } else {
        thread.Join();
        EXPECT_TRUE(last_destructor_done) << "joined";
      }
    }
    EXPECT_TRUE(last_destructor_done) << (by_destruction ? "destroyed" : "joined");
  }
}

// The mutex held by the main thread keeps the worker out; a plain int shared under
// it is what ThreadSanitizer checks.
TEST(Mutex, HeldAcrossASecondThread) {
  Mutex mutex;
  int shared = 0;
  std::atomic<bool> worker_in(false);
  FunctionThread thread([&](FunctionThread*) {
    mutex.Acquire();
    worker_in = true;
    shared++;
    mutex.Release();
  });
  mutex.Acquire();
  mutex.Acquire();  // re-entrant
  thread.Start();
  Pause(30);
  EXPECT_FALSE(worker_in);
  shared = 10;
  mutex.Release();
  Pause(10);
  EXPECT_FALSE(worker_in);  // still held once
  mutex.Release();
  thread.Join();
  EXPECT_TRUE(worker_in);
  mutex.Acquire();
  EXPECT_EQ(shared, 11);
  mutex.Release();
}

TEST(Mutex, CountsUnderContention) {
  Mutex mutex;
  long counter = 0;
  auto add = [&](FunctionThread*) {
    for (int i = 0; i < 20000; i++) {
      mutex.Acquire();
      counter++;
      mutex.Release();
    }
  };
  FunctionThread a(add), b(add);
  a.Start();
  b.Start();
  a.Join();
  b.Join();
  EXPECT_EQ(counter, 40000);
}

TEST(RingBuffer, WrapsAroundAndCountsBytes) {
  RingBuffer ring(4);
  EXPECT_EQ(ring.GetCapacity(), 4);
  char out[4];
  ring.Write("abc", 3);
  ring.Read(out, 3);     // both positions at 3 of 5 slots
  ring.Write("xyz", 3);  // 2 bytes at the end, 1 at the start
  EXPECT_EQ(ring.GetSize(), 3);
  ring.Write("w", 1);
  EXPECT_EQ(ring.GetSize(), 4);
  ring.Read(out, 4);
  EXPECT_EQ(std::string(out, 4), "xyzw");
  EXPECT_EQ(ring.GetSize(), 0);
}

TEST(RingBuffer, FullWriteWaitsForReader) {
  RingBuffer ring(4);
  ring.Write("1234", 4);
  std::atomic<bool> written(false);
  FunctionThread writer([&](FunctionThread*) {
    ring.Write("5", 1);
    written = true;
  });
  writer.Start();
  Pause(30);
  EXPECT_FALSE(written);
  char out[5];
  ring.Read(out, 1);
  writer.Join();
  EXPECT_TRUE(written);
  ring.Read(out + 1, 4);
  EXPECT_EQ(std::string(out, 5), "12345");
}

// Whole-chunk waits cannot deadlock while a write and a read together fit in the
// buffer plus one byte. Each hand-over may cost a time slice on a busy machine: enough
// bytes for every pairing of the two chunk lengths, no more.
TEST(RingBuffer, StreamsBetweenTwoThreadsInOrder) {
  RingBuffer ring(61);
  const int kTotal = 30000;
  FunctionThread writer([&](FunctionThread*) {
    unsigned char chunk[61];
    int sent = 0, length = 1;
    while (sent < kTotal) {
      int n = std::min(length, kTotal - sent);
      for (int i = 0; i < n; i++) chunk[i] = (unsigned char)(sent + i);
      ring.Write(chunk, n);
      sent += n;
      length = length % 30 + 1;
    }
  });
  writer.Start();
  std::vector<unsigned char> got(kTotal);
  int received = 0, length = 7;
  while (received < kTotal) {
    int n = std::min(length, kTotal - received);
    ring.Read(got.data() + received, n);
    received += n;
    length = length % 29 + 3;
  }
  writer.Join();
  int wrong = 0;
  for (int i = 0; i < kTotal; i++) wrong += got[i] != (unsigned char)i;
  EXPECT_EQ(wrong, 0);
}

// Loops until asked to stop; holds nothing that its destruction could pull away.
class StuckThread : public Thread {
 public:
  std::atomic<bool> in_run{false};

 protected:
  void Run() override {
    in_run = true;
    while (!IsExitRequested()) Pause(1);
  }
};

TEST(ThreadDeath, MisuseIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto forever = [](FunctionThread* self) {
    while (!self->IsExitRequested()) Pause(1);
  };
  EXPECT_EXIT(
      {
        FunctionThread thread(forever);
        thread.Start();
        thread.Start();
      },
      testing::ExitedWithCode(255), "of file quarn/kest/source/Thread.cpp:\n\n!is_running_\\.");
  EXPECT_EXIT(
      {
        StuckThread* thread = new StuckThread;
        thread->Start();
        while (!thread->in_run) Pause(1);
        delete thread;
      },
      testing::ExitedWithCode(255), "!is_running_\\.");
  EXPECT_EXIT(
      {
        RingBuffer ring(4);
        ring.Write("12345", 5);
      },
      testing::ExitedWithCode(255), "length <= GetCapacity\\(\\)");
}

}  // namespace
