// Input streams over files and memory, and the typed readers.
#include "Kest/InputStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Kest/Base.h"

// The kind is tested before the open, so that no device is opened at all, and again
// on the open file, which may have been replaced meanwhile. O_NONBLOCK keeps that open
// from waiting for a FIFO's writer.
bool IsRegularFile(const char* filename) {
  struct stat info;
  return stat(filename, &info) == 0 && S_ISREG(info.st_mode);
}

FILE* OpenRegularFile(const char* filename) {
  struct stat info;
  if (stat(filename, &info) != 0) return nullptr;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

// FileInputStreamController. A file that did not open reads as empty.

FileInputStreamController::FileInputStreamController(const std::string& filename)
    : FileInputStreamController(filename.c_str()) {}

FileInputStreamController::FileInputStreamController(const char* filename)
    : file_(OpenRegularFile(filename)) {}

FileInputStreamController::~FileInputStreamController() {
  if (file_) fclose(file_);
}

// off_t is 64-bit here: a file of 2 GiB or more has its true length and positions.
int64_t FileInputStreamController::GetPosition() const { return file_ ? ftello(file_) : 0; }

int64_t FileInputStreamController::GetLength() const {
  if (!file_) return 0;
  off_t position = ftello(file_);
  fseeko(file_, 0, SEEK_END);
  off_t length = ftello(file_);
  fseeko(file_, position, SEEK_SET);
  return length;
}

bool FileInputStreamController::SkipBytes(int offset) {
  return file_ && fseeko(file_, offset, SEEK_CUR) == 0;
}

int FileInputStreamController::ReadData(int element_size, int count, void* data) {
  if (!file_ || element_size <= 0 || count <= 0) return 0;
  return (int)fread(data, element_size, count, file_);
}

// A seek before the start fails: nothing is read rather than the wrong bytes.
int FileInputStreamController::PeekData(int offset, int element_size, int count, void* data) {
  if (!file_) return 0;
  off_t position = ftello(file_);
  int read = fseeko(file_, offset, SEEK_CUR) == 0 ? ReadData(element_size, count, data) : 0;
  fseeko(file_, position, SEEK_SET);
  return read;
}

// MemoryInputStreamController

MemoryInputStreamController::MemoryInputStreamController(void* data, int length, bool owns_data)
    : data_(static_cast<const char*>(data)), position_(0), length_(length), owns_data_(owns_data) {
  ASSERT(length >= 0);
}

MemoryInputStreamController::~MemoryInputStreamController() {
  if (owns_data_ && data_) free(const_cast<char*>(data_));
}

bool MemoryInputStreamController::SkipBytes(int offset) {
  int64_t target = (int64_t)position_ + offset;
  if (target > length_ || target < 0) {
    position_ = target < 0 ? 0 : length_;
    return false;
  }
  position_ = (int)target;
  return true;
}

int MemoryInputStreamController::ReadData(int element_size, int count, void* data) {
  if (!data_ || element_size <= 0 || count <= 0) return 0;
  int n = (length_ - position_) / element_size;
  if (n > count) n = count;
  memcpy(data, data_ + position_, (size_t)n * element_size);
  position_ += n * element_size;
  return n;
}

int MemoryInputStreamController::PeekData(int offset, int element_size, int count, void* data) {
  int position = position_;
  int read = SkipBytes(offset) ? ReadData(element_size, count, data) : 0;
  position_ = position;
  return read;
}

// InputStream

InputStream::InputStream(const std::string& filename)
    : InputStream(new FileInputStreamController(filename)) {}

InputStream::InputStream(const char* filename)
    : InputStream(new FileInputStreamController(filename)) {}

InputStream::InputStream(InputStreamController* controller) : controller_(controller) {
  controller_->AddRef();
}

InputStream::InputStream(const InputStream& other) : controller_(other.controller_) {
  controller_->AddRef();
}

InputStream& InputStream::operator=(const InputStream& other) {
  other.controller_->AddRef();  // first, in case both share one controller
  controller_->Release();
  controller_ = other.controller_;
  return *this;
}

InputStream::~InputStream() { controller_->Release(); }

int InputStream::Normalize(int count, bool* data) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(data);
  for (int i = 0; i < count; i++) {
    unsigned char byte = bytes[i];
    data[i] = byte != 0;
  }
  return count;
}

// Typed reads: one value or the end of the program.

template <class T>
static T ReadOrDie(InputStream* stream, const char* type) {
  T value;
  if (stream->ReadData(1, &value) < 1)
    FatalErrorf("Error reading %s value from input stream at position %lld.", type,
                (long long)stream->GetPosition());
  return value;
}

template <class T>
static T PeekOrDie(InputStream* stream, int offset, const char* type) {
  T value;
  if (stream->PeekData(offset, 1, &value) < 1)
    FatalErrorf("Error reading %s value from input stream at position %lld.", type,
                (long long)stream->GetPosition() + offset);
  return value;
}

bool InputStream::ReadBool() { return ReadOrDie<unsigned char>(this, "bool") != 0; }
char InputStream::ReadChar() { return ReadOrDie<char>(this, "char"); }
short InputStream::ReadShort() { return ReadOrDie<short>(this, "short"); }
int InputStream::ReadInt() { return ReadOrDie<int>(this, "int"); }
int64_t InputStream::ReadInt64() { return ReadOrDie<int64_t>(this, "int64"); }
float InputStream::ReadFloat() { return ReadOrDie<float>(this, "float"); }
double InputStream::ReadDouble() { return ReadOrDie<double>(this, "double"); }

bool InputStream::PeekBool(int offset) {
  return PeekOrDie<unsigned char>(this, offset, "bool") != 0;
}
char InputStream::PeekChar(int offset) { return PeekOrDie<char>(this, offset, "char"); }
short InputStream::PeekShort(int offset) { return PeekOrDie<short>(this, offset, "short"); }
int InputStream::PeekInt(int offset) { return PeekOrDie<int>(this, offset, "int"); }
int64_t InputStream::PeekInt64(int offset) { return PeekOrDie<int64_t>(this, offset, "int64"); }
float InputStream::PeekFloat(int offset) { return PeekOrDie<float>(this, offset, "float"); }
double InputStream::PeekDouble(int offset) { return PeekOrDie<double>(this, offset, "double"); }

// Strings: a signed 16-bit length, then that many bytes; the text ends at the first
// zero byte among them.

bool InputStream::TryReadString(std::string* result) {
  short length;
  if (ReadData(1, &length) < 1 || length < 0) return false;
  std::string bytes(length, '\0');
  if (ReadData(length, &bytes[0]) != length) return false;
  *result = bytes.c_str();
  return true;
}

bool InputStream::TryPeekString(int offset, std::string* result) {
  short length;
  if (PeekData(offset, 1, &length) < 1 || length < 0) return false;
  std::string bytes(length, '\0');
  if (PeekData(offset + 2, length, &bytes[0]) != length) return false;
  *result = bytes.c_str();
  return true;
}

std::string InputStream::ReadString() {
  std::string result;
  if (!TryReadString(&result))
    FatalErrorf("Error reading string value from input stream at position %lld.",
                (long long)GetPosition());
  return result;
}

std::string InputStream::PeekString(int offset) {
  std::string result;
  if (!TryPeekString(offset, &result))
    FatalErrorf("Error reading string value from input stream at position %lld.",
                (long long)GetPosition() + offset);
  return result;
}

// Unknown length: the block doubles until a read comes back short. A source that still
// has bytes once the block holds as many as an int counts is refused, not cut short.
static int ReadGrowing(InputStream* input, void** data) {
  char* block = nullptr;
  int64_t capacity = 256, filled = 0;
  for (;;) {
    char* grown = static_cast<char*>(realloc(block, size_t(capacity)));
    if (!grown) {
      free(block);
      return 0;
    }
    block = grown;
    int wanted = int(capacity - filled);
    int got = input->ReadData(wanted, block + filled);
    filled += got;
    if (got < wanted) break;
    if (capacity == INT_MAX) {
      char more;
      if (input->ReadData(1, &more) == 0) break;
      free(block);
      return 0;
    }
    capacity = std::min<int64_t>(capacity * 2, INT_MAX);
  }
  *data = block;
  return int(filled);
}

// A known rest too large for the count is refused before a byte is read: it cannot be
// held whole, and a part of it must never pass for the whole.
int InputStream::ReadAllData(void** data) {
  *data = nullptr;
  int64_t length = controller_->GetLength();
  if (length < 0) return ReadGrowing(this, data);
  int64_t n = length > GetPosition() ? length - GetPosition() : 0;
  if (n > INT_MAX) return 0;
  *data = malloc(n > 0 ? size_t(n) : 1);
  if (!*data) return 0;
  return ReadData(int(n), static_cast<char*>(*data));
}
