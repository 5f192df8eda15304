// Binary input streams: a shared handle on a reference-counted byte source (a file
// or a block of memory). Raw reads and peeks report how many elements they got;
// typed reads of native little-endian values stop the program when they fail.
#ifndef KEST_INPUT_STREAM_H
#define KEST_INPUT_STREAM_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

// Opens a file for binary reading only when it is a regular file (links followed).
// A FIFO would block and a device may never end, so those, directories and sockets
// fail at once as a missing file does, with errno EINVAL. Every reader of the game's
// files (pictures, sounds, fonts, scripts, settings) opens through this.
FILE* OpenRegularFile(const char* filename);
bool IsRegularFile(const char* filename);

class InputStreamController {
 public:
  InputStreamController() : ref_count_(0) {}
  virtual ~InputStreamController() {}
  InputStreamController(const InputStreamController&) = delete;
  InputStreamController& operator=(const InputStreamController&) = delete;

  virtual bool IsValid() const = 0;
  // Files may exceed 2 GiB: positions and lengths are 64-bit.
  virtual int64_t GetPosition() const = 0;
  virtual int64_t GetLength() const = 0;  // -1 when unknown
  virtual bool SkipBytes(int offset) = 0;
  // Whole elements only; returns how many were read. Peeking leaves the position.
  virtual int ReadData(int element_size, int count, void* data) = 0;
  virtual int PeekData(int offset, int element_size, int count, void* data) = 0;

  void AddRef() { ref_count_++; }
  void Release() {
    if (--ref_count_ < 1) delete this;
  }

 private:
  int ref_count_;
};

class FileInputStreamController : public InputStreamController {
 public:
  explicit FileInputStreamController(const std::string& filename);
  explicit FileInputStreamController(const char* filename);
  ~FileInputStreamController() override;

  bool IsValid() const override { return file_ != nullptr; }
  int64_t GetPosition() const override;
  int64_t GetLength() const override;
  bool SkipBytes(int offset) override;
  int ReadData(int element_size, int count, void* data) override;
  int PeekData(int offset, int element_size, int count, void* data) override;

 private:
  FILE* file_;
};

// Frees the data with free() when it owns it.
class MemoryInputStreamController : public InputStreamController {
 public:
  MemoryInputStreamController(void* data, int length, bool owns_data);
  ~MemoryInputStreamController() override;

  bool IsValid() const override { return data_ != nullptr; }
  int64_t GetPosition() const override { return position_; }
  int64_t GetLength() const override { return length_; }
  bool SkipBytes(int offset) override;  // clamps to the block's ends and then fails
  int ReadData(int element_size, int count, void* data) override;
  int PeekData(int offset, int element_size, int count, void* data) override;

 private:
  const char* data_;
  int position_;
  int length_;
  bool owns_data_;
};

// Copies share the source and its position; the source goes with the last copy.
class InputStream {
 public:
  explicit InputStream(const std::string& filename);
  explicit InputStream(const char* filename);
  explicit InputStream(InputStreamController* controller);  // takes a reference
  InputStream(const InputStream& other);
  InputStream& operator=(const InputStream& other);
  ~InputStream();

  bool IsValid() const { return controller_->IsValid(); }
  int64_t GetPosition() const { return controller_->GetPosition(); }
  int64_t GetLength() const { return controller_->GetLength(); }
  bool SkipBytes(int offset) { return controller_->SkipBytes(offset); }

  template <class T>
  int ReadData(int count, T* data) {
    static_assert(std::is_arithmetic<T>::value, "streams read plain values");
    return count > 0 ? Normalize(controller_->ReadData(sizeof(T), count, data), data) : 0;
  }
  template <class T>
  int PeekData(int offset, int count, T* data) {
    static_assert(std::is_arithmetic<T>::value, "streams read plain values");
    return count > 0 ? Normalize(controller_->PeekData(offset, sizeof(T), count, data), data) : 0;
  }

  bool ReadBool();
  char ReadChar();
  short ReadShort();
  int ReadInt();
  int64_t ReadInt64();
  float ReadFloat();
  double ReadDouble();
  std::string ReadString();  // a signed 16-bit length, then the bytes

  bool PeekBool(int offset);
  char PeekChar(int offset);
  short PeekShort(int offset);
  int PeekInt(int offset);
  int64_t PeekInt64(int offset);
  float PeekFloat(int offset);
  double PeekDouble(int offset);
  std::string PeekString(int offset);

  bool TryReadString(std::string* result);
  bool TryPeekString(int offset, std::string* result);

  // Copies the rest of the stream into one malloc'ed block, which the caller frees;
  // returns its byte count. A rest larger than an int can count is refused before
  // anything is read, never cut short: 0 with a null block, as when memory runs out.
  int ReadAllData(void** data);

 private:
  template <class T>
  static int Normalize(int count, T*) {
    return count;
  }
  static int Normalize(int count, bool* data);  // raw bytes to valid bools

  InputStreamController* controller_;
};

#endif  // KEST_INPUT_STREAM_H
