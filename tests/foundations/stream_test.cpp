// Input streams over real files and memory blocks.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kest/InputStream.h"
#include "support/files.h"

namespace {

// EXPECT_EXIT runs its statement in a child process and wants this exit code and a matching
// message on stderr, so a fatal read ends the child and the tests go on.
const auto kFatal = testing::ExitedWithCode(255);

// Builds input bytes by appending values as they lie in the host's memory. Put and Text return the
// object, so calls chain: Put<short>(3).Text("abc") gives the five bytes 03 00 61 62 63 on a
// little-endian host.
class Bytes {
 public:
  template <class T>
  Bytes& Put(T value) {
    // The type argument sets the width, so callers name it: a bare Put(5) would deduce int and
    // append four bytes where a length needs two.
    const char* p = reinterpret_cast<const char*>(&value);
    data.append(p, sizeof(T));
    return *this;
  }
  Bytes& Text(const std::string& s) {
    // Adds neither a length nor a terminator; a string record needs its short length put in front
    // by the caller.
    data += s;
    return *this;
  }
  std::string data;
};

// Each test writes its files into a directory of its own.
class StreamTest : public testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& content) {
    WriteFile(temp_.Path(name), content);
    return temp_.Path(name);
  }
  static InputStream Memory(const std::string& content) {
    // The spare byte keeps the request above zero for empty content, since malloc(0) may return
    // null. No test frees this block: it goes to the controller with true as the last argument.
    void* block = malloc(content.size() + 1);
    memcpy(block, content.data(), content.size());
    return InputStream(new MemoryInputStreamController(block, (int)content.size(), true));
  }

  TempDir temp_{"kest-stream"};
  // Must stay below temp_: members are initialised in the order of their declaration, and this one
  // reads temp_.
  const std::string dir_ = temp_.Path();
};

// Offsets: bool 0, char 1, short 2, int 4, int64 8, float 16, double 20, string length 28, its
// text 30, last byte 35; 36 bytes in all. ExpectRecord reads in this order, so change the two
// together.
Bytes Record() {
  return Bytes()
      .Put<char>(1)
      .Put<char>('x')
      .Put<short>(-2)
      .Put<int>(0x12345678)
      .Put<int64_t>(-9000000000LL)
      .Put<float>(1.5f)
      .Put<double>(-0.125)
      .Put<short>(5)
      .Text("hello")
      .Put<unsigned char>(7);
}

void ExpectRecord(InputStream& in) {
  EXPECT_TRUE(in.ReadBool());
  EXPECT_EQ(in.ReadChar(), 'x');
  EXPECT_EQ(in.PeekInt(2), 0x12345678);  // past the short, without moving
  EXPECT_EQ(in.GetPosition(), 2);
  EXPECT_EQ(in.ReadShort(), -2);
  EXPECT_EQ(in.ReadInt(), 0x12345678);
  EXPECT_EQ(in.ReadInt64(), -9000000000LL);
  EXPECT_EQ(in.ReadFloat(), 1.5f);
  EXPECT_EQ(in.ReadDouble(), -0.125);
  // The peek must take the length and the text without moving, or the read after it would start
  // inside the record.
  EXPECT_EQ(in.PeekString(0), "hello");
  EXPECT_EQ(in.ReadString(), "hello");
  EXPECT_EQ(in.PeekChar(0), 7);
  unsigned char rest[4];
  // Asks for four bytes with one left: the result is the count really read, and 0 once the end is
  // reached.
  EXPECT_EQ(in.ReadData(4, rest), 1);
  EXPECT_EQ(rest[0], 7);
  EXPECT_EQ(in.ReadData(4, rest), 0);
}

TEST_F(StreamTest, TypedLittleEndianReadsFromFileAndMemory) {
  std::string content = Record().data;
  // -2 is FE FF in little-endian order, so offset 3 holds FF; a big-endian host would stop here
  // and not fail later in less obvious ways.
  ASSERT_EQ(content[3], '\xff');  // -2 as a short, low byte first
  InputStream file(File("record.bin", content));
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file.GetLength(), (int)content.size());
  ExpectRecord(file);
  InputStream memory = Memory(content);
  ExpectRecord(memory);
}

TEST_F(StreamTest, RawReadsCountWholeElements) {
  InputStream in = Memory("0123456789");
  ASSERT_TRUE(in.SkipBytes(8));
  int four;
  EXPECT_EQ(in.PeekData(0, 1, &four), 0);  // 2 bytes left: no whole int
  char two[4];
  EXPECT_EQ(in.PeekData(0, 4, two), 2);
  // 8 + 5 passes the end at 10: the position stops at 10 and the call reports failure.
  EXPECT_FALSE(in.SkipBytes(5));
  EXPECT_EQ(in.GetPosition(), 10);
  EXPECT_FALSE(in.SkipBytes(-20));  // before the start: clamped, and a failure
  EXPECT_EQ(in.GetPosition(), 0);
  EXPECT_EQ(in.PeekData(-1, 1, two), 0);
  // A negative count reads nothing and leaves the position alone.
  EXPECT_EQ(in.ReadData(-3, two), 0);
  EXPECT_EQ(in.GetPosition(), 0);
  bool flags[3];
  // The length is given because the literal starts with a zero byte, where construction from a
  // plain C string would stop.
  InputStream raw = Memory(std::string("\x00\x02\xff", 3));
  EXPECT_EQ(raw.ReadData(3, flags), 3);  // any non-zero byte is true
  EXPECT_FALSE(flags[0]);
  EXPECT_TRUE(flags[1] && flags[2]);
}

TEST_F(StreamTest, FilePeekBeforeTheStartReadsNothing) {
  InputStream in(File("abc", "abcdef"));
  EXPECT_TRUE(in.SkipBytes(2));
  char c[2];
  // From position 2 an offset of -5 points at -3 and is refused, while -2 points at 0 and is
  // valid.
  EXPECT_EQ(in.PeekData(-5, 2, c), 0);
  EXPECT_EQ(in.PeekData(-2, 2, c), 2);
  EXPECT_EQ(std::string(c, 2), "ab");
  EXPECT_EQ(in.GetPosition(), 2);
  EXPECT_EQ(in.PeekShort(2), *reinterpret_cast<const short*>("ef"));
}

TEST_F(StreamTest, Strings) {
  // A string is a signed short length and then that many bytes. Negative lengths, lengths beyond
  // the bytes left and a cut-off length fail; a zero byte inside ends the text early, so "a\0c"
  // gives "a".
  const struct {
    std::string bytes;
    bool ok;
    std::string text;
  } cases[] = {
      {Bytes().Put<short>(0).data, true, ""},
      {Bytes().Put<short>(3).Text("abc").data, true, "abc"},
      {Bytes().Put<short>(3).Text(std::string("a\0c", 3)).data, true, "a"},
      {Bytes().Put<short>(-1).Text("abc").data, false, ""},
      {Bytes().Put<short>(-32768).data, false, ""},
      {Bytes().Put<short>(4).Text("abc").data, false, ""},
      {Bytes().Put<short>(32767).Text("abc").data, false, ""},
      {"\x01", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // The marker shows that a failed peek or read leaves the caller's string untouched.
    std::string text = "unchanged";
    InputStream in = Memory(c.bytes);
    EXPECT_EQ(in.TryPeekString(0, &text), c.ok);
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(in.TryReadString(&text), c.ok);
    EXPECT_EQ(text, c.ok ? c.text : "unchanged");
  }
}

TEST_F(StreamTest, TruncatedTypedReadsAreFatal) {
  std::string path = File("three", "abc");
  // The file source has used up its three bytes when the message is made, so it names position 3
  // although the read began at 0.
  EXPECT_EXIT(InputStream(path).ReadInt(), kFatal,
              "^Error reading int value from input stream at position 3\\.\n$");
  // Lambdas without captures convert to plain function pointers, which lets one table drive each
  // typed reader.
  const struct {
    const char* type;
    void (*read)(InputStream&);
  } readers[] = {
      {"bool", [](InputStream& in) { in.ReadBool(); }},
      {"char", [](InputStream& in) { in.ReadChar(); }},
      {"short", [](InputStream& in) { in.ReadShort(); }},
      {"int", [](InputStream& in) { in.ReadInt(); }},
      {"int64", [](InputStream& in) { in.ReadInt64(); }},
      {"float", [](InputStream& in) { in.ReadFloat(); }},
      {"double", [](InputStream& in) { in.ReadDouble(); }},
      {"string", [](InputStream& in) { in.ReadString(); }},
  };
  for (const auto& r : readers) {
    // One byte, already read: the memory source stays at 1.
    EXPECT_EXIT(
        {
          InputStream in = Memory("z");
          in.SkipBytes(1);
          r.read(in);
        },
        kFatal,
        std::string("^Error reading ") + r.type + " value from input stream at position 1\\.\n$");
  }
  EXPECT_EXIT(Memory("ab").PeekShort(1), kFatal, "short value from input stream at position 1\\.");
  // The length 9 asks for more than the single byte behind it; the message names position 3, the
  // end of the block.
  EXPECT_EXIT(Memory(Bytes().Put<short>(9).Text("x").data).ReadString(), kFatal,
              "string value from input stream at position 3\\.");
  // Opening a missing file is not fatal in itself; the first typed read is.
  EXPECT_EXIT(InputStream(dir_ + "/missing").ReadChar(), kFatal, "char value from input stream");
}

// A source of unknown length that records the size of every read.
class UnknownLength : public MemoryInputStreamController {
 public:
  UnknownLength(void* data, int length, std::vector<int>* reads)
      : MemoryInputStreamController(data, length, true), reads_(reads) {}
  // Without a usable length ReadAllData has to read piece by piece until a read comes up short.
  int64_t GetLength() const override { return -1; }
  int ReadData(int element_size, int count, void* data) override {
    // Records the count asked for, not the count delivered.
    reads_->push_back(count);
    return MemoryInputStreamController::ReadData(element_size, count, data);
  }

 private:
  std::vector<int>* reads_;
};

// Bytes 3, 10, 17 and so on, cut to eight bits. As 7 is odd, all 256 values occur before the
// pattern repeats.
std::string Pattern(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (char)(i * 7 + 3);
  return s;
}

TEST_F(StreamTest, ReadAllData) {
  std::string content = Pattern(1000);
  InputStream file(File("all", content));
  void* data = nullptr;
  ASSERT_EQ(file.ReadAllData(&data), 1000);
  EXPECT_EQ(std::string((char*)data, 1000), content);
  free(data);

  InputStream part(File("part", content));
  part.SkipBytes(990);
  // Only the rest from the current position is read: 1000 - 990 = 10 bytes.
  ASSERT_EQ(part.ReadAllData(&data), 10);
  EXPECT_EQ(std::string((char*)data, 10), content.substr(990));
  free(data);

  InputStream past(File("past", "abc"));
  past.SkipBytes(10);  // a file may seek beyond its end
  EXPECT_EQ(past.ReadAllData(&data), 0);
  // The call must have replaced the pointer even for 0 bytes, or this would free the previous
  // block twice.
  free(data);

  InputStream empty(File("empty", ""));
  EXPECT_EQ(empty.ReadAllData(&data), 0);
  EXPECT_NE(data, nullptr);
  free(data);

  std::vector<int> reads;
  std::string seven = Pattern(700);
  void* block = malloc(700);
  memcpy(block, seven.data(), 700);
  InputStream unknown(new UnknownLength(block, 700, &reads));
  ASSERT_EQ(unknown.ReadAllData(&data), 700);
  EXPECT_EQ(std::string((char*)data, 700), seven);
  // The counts fit a block that starts at 256 and doubles: 256, 256 more to fill 512, then 512 to
  // fill 1024. The last read delivers 700 - 512 = 188, which ends the loop.
  EXPECT_EQ(reads, (std::vector<int>{256, 256, 512}));
  free(data);
}

// Files of 2 GiB and more (sparse: they take no disk) have their true length and
// positions. Held whole in memory, such a file is more than a block's count can say:
// refused before a byte is read, never cut short; a rest that fits is read.
TEST_F(StreamTest, FilesOfTwoAndFourGigabytesAndMore) {
  // Cut to 32 bits the first size would turn negative and the second would become 5, a believable
  // length, so both are tried.
  for (int64_t size : {(int64_t(2) << 30) + 5, (int64_t(4) << 30) + 5}) {
    SCOPED_TRACE(size);
    std::string path = File("big", "head");
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    InputStream in(path);
    EXPECT_EQ(in.GetLength(), size);
    // Starts as a non-null pointer, so the null check below proves that the call cleared it.
    void* data = &data;
    EXPECT_EQ(in.ReadAllData(&data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(in.ReadChar(), 'h');
    while (size - 10 - in.GetPosition() > INT_MAX) ASSERT_TRUE(in.SkipBytes(INT_MAX));
    // SkipBytes takes an int. At 4 GiB + 5 the loop above skips INT_MAX once and leaves 2147483643
    // for this call; at 2 GiB + 5 the loop does not run.
    ASSERT_TRUE(in.SkipBytes(int(size - 10 - in.GetPosition())));
    EXPECT_EQ(in.GetPosition(), size - 10);
    ASSERT_EQ(in.ReadAllData(&data), 10);
    EXPECT_EQ(std::string(static_cast<char*>(data), 10), std::string(10, '\0'));
    free(data);
    EXPECT_EXIT(in.ReadChar(), kFatal,
                "^Error reading char value from input stream at position " + std::to_string(size) +
                    "\\.\n$");
  }
}

// The count includes "." and ".." and the descriptor of the listing itself, the same surplus on
// each call, so only differences between two calls mean anything.
int OpenFiles() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir)) n++;
  closedir(dir);
  return n;
}

// Tracks how many controllers exist through a counter that must outlive them.
class Counted : public MemoryInputStreamController {
 public:
  Counted(int* alive) : MemoryInputStreamController(nullptr, 0, false), alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }

 private:
  int* alive_;
};

TEST_F(StreamTest, CopiesShareOneSourceAndItsPosition) {
  std::string path = File("shared", "abcdef");
  int before = OpenFiles();
  {
    InputStream a(path);
    EXPECT_EQ(OpenFiles(), before + 1);
    {
      InputStream b = a;
      EXPECT_EQ(b.ReadChar(), 'a');
      EXPECT_EQ(a.ReadChar(), 'b');
    }
    // The end of the copy must not close the file while the first stream still uses it.
    EXPECT_EQ(OpenFiles(), before + 1);
    EXPECT_EQ(a.ReadChar(), 'c');
  }
  EXPECT_EQ(OpenFiles(), before);

  int alive = 0;
  {
    InputStream x(new Counted(&alive));
    InputStream y(new Counted(&alive));
    EXPECT_EQ(alive, 2);
    y = x;  // y's source goes
    EXPECT_EQ(alive, 1);
    // Self-assignment, and assignment between streams that already share a source, must neither
    // release it nor count it twice.
    y = y;
    x = y;
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

// The calls that report by their result stay usable on a missing file and return 0 or false.
TEST_F(StreamTest, MissingFileIsAnInvalidEmptyStream) {
  InputStream in(dir_ + "/none");
  EXPECT_FALSE(in.IsValid());
  char c;
  EXPECT_EQ(in.ReadData(1, &c), 0);
  EXPECT_FALSE(in.SkipBytes(1));
  std::string s;
  EXPECT_FALSE(in.TryReadString(&s));
}

// Only a regular file opens: a FIFO would block the open and a device never end, so
// they, a directory and a link to a device are missing files, at once. A link to a
// regular file opens as the file.
TEST_F(StreamTest, OnlyRegularFilesOpen) {
  std::string file = File("file", "abc"), fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir_ + "/zero").c_str()), 0);
  ASSERT_EQ(symlink(file.c_str(), (dir_ + "/link").c_str()), 0);
  // The empty name yields the path of the directory itself.
  for (const char* name : {"fifo", "zero", ""}) {
    EXPECT_FALSE(InputStream(dir_ + "/" + name).IsValid()) << name;
    // Cleared so that EINVAL can only come from the call below.
    errno = 0;
    EXPECT_EQ(OpenRegularFile((dir_ + "/" + name).c_str()), nullptr) << name;
    EXPECT_EQ(errno, EINVAL) << name;
  }
  InputStream link(dir_ + "/link");
  ASSERT_TRUE(link.IsValid());
  EXPECT_EQ(link.ReadChar(), 'a');
  EXPECT_EQ(InputStream(file).GetLength(), 3);
}

}  // namespace
