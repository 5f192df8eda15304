// The log history in a ring of static memory, and the two ways lines reach it: the
// engine's sink and the crash path's logging without the heap.
#include "log_history.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "os.h"

namespace {

struct LineRecord {
  uint64_t start;  // counted in all the bytes ever added
  size_t length;
};

// Lines first_line to next_line - 1 are whole at every instant, so that a thread stopped
// anywhere in addLine (by a signal, or for good) leaves a history that can be read: the
// oldest lines go before their bytes are reused, and a line counts once its bytes are in.
char text[kLogHistoryBytes];
LineRecord records[kLogHistoryLines];
std::atomic<uint64_t> first_line{0}, next_line{0};
uint64_t end_byte = 0;

// The thread that adds a line, or the one that holds the history for the crash path.
std::atomic<pid_t> holder{0};

// True when this call took the history; false when this thread holds it already.
bool lockHistory() {
  pid_t self = gettid();
  for (;;) {
    pid_t owner = 0;
    if (holder.compare_exchange_weak(owner, self, std::memory_order_acquire)) return true;
    if (owner == self) return false;
    sched_yield();  // a line is short work; the crash path's hold lasts to the end
  }
}

void unlockHistory() { holder.store(0, std::memory_order_release); }

char byteAt(uint64_t position) { return text[position % kLogHistoryBytes]; }

void copyOut(const LineRecord& record, char* out) {
  for (size_t i = 0; i < record.length; i++) out[i] = byteAt(record.start + i);
}

void addLine(const char* line, size_t length) {
  length = std::min(length, kLogHistoryBytes);
  bool took = lockHistory();
  uint64_t first = first_line.load(std::memory_order_relaxed);
  uint64_t next = next_line.load(std::memory_order_relaxed);
  while (next - first >= uint64_t(kLogHistoryLines) ||
         (next > first &&
          end_byte + length - records[first % kLogHistoryLines].start > kLogHistoryBytes))
    first_line.store(++first, std::memory_order_release);
  std::atomic_signal_fence(std::memory_order_seq_cst);  // gone before it is overwritten
  records[next % kLogHistoryLines] = {end_byte, length};
  size_t at = size_t(end_byte % kLogHistoryBytes);
  size_t part = std::min(length, kLogHistoryBytes - at);
  memcpy(text + at, line, part);
  memcpy(text, line + part, length - part);
  end_byte += length;
  next_line.store(next + 1, std::memory_order_release);
  if (took) unlockHistory();
}

}  // namespace

// The library's own copy to standard error is off: this one is the debug-output channel.
void debugLogSink(const std::string& line) {
  debugOutput(line);
  addLine(line.data(), line.size());
}

// Never allocates while it holds the history: the crash path may be waiting for it.
std::deque<std::string> logHistory() {
  std::deque<std::string> lines;
  for (uint64_t i = 0;; i++) {
    bool took = lockHistory();
    i = std::max(i, first_line.load(std::memory_order_relaxed));
    bool more = i < next_line.load(std::memory_order_relaxed);
    LineRecord record = more ? records[i % kLogHistoryLines] : LineRecord{};
    if (took) unlockHistory();
    if (!more) return lines;
    std::string line(record.length, 0);
    took = lockHistory();
    bool kept = i >= first_line.load(std::memory_order_relaxed);
    if (kept) copyOut(record, &line[0]);
    if (took) unlockHistory();
    if (kept) lines.push_back(std::move(line));
  }
}

void crashLogV(const char* file, int line, const char* fmt, va_list args) {
  char message[kCrashLogLineBytes];
  FormatToV(message, sizeof(message), fmt, args);
  char text[kCrashLogLineBytes + 256];
  size_t length = FormatLogLine(text, sizeof(text), file, line, message);
  if (length >= sizeof(text)) {  // cut: it still ends its line
    length = sizeof(text) - 1;
    text[length - 1] = '\n';
  }
  debugOutput(text, length);
  addLine(text, length);
}

void crashLog(const char* file, int line, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  crashLogV(file, line, fmt, args);
  va_end(args);
}

void takeLogHistory() { lockHistory(); }

void dropLogLine() {
  pid_t self = gettid();
  holder.compare_exchange_strong(self, 0, std::memory_order_release);
}

bool writeLogHistory(int fd) {
  bool took = lockHistory();
  char buffer[16384];
  size_t used = 0;
  bool written = true;
  auto put = [&](char c) {
    buffer[used++] = c;
    if (used == sizeof(buffer)) {
      written = writeAll(fd, buffer, used) && written;
      used = 0;
    }
  };
  uint64_t next = next_line.load(std::memory_order_relaxed);
  for (uint64_t i = first_line.load(std::memory_order_relaxed); i < next; i++) {
    const LineRecord& record = records[i % kLogHistoryLines];
    size_t length = record.length;
    while (length > 0 && byteAt(record.start + length - 1) == '\n') length--;
    for (size_t k = 0; k < length; k++) put(byteAt(record.start + k));
    put('\n');
  }
  written = writeAll(fd, buffer, used) && written;
  if (took) unlockHistory();
  return written;
}
