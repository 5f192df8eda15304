// Tokens, clean lines and kvdata records.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "parse.h"

namespace {

// Checks the splitting of text, the reading of lines without comments, and the reading and writing
// of named records. readKvData fills a KvData from a stream and leaves the stream after the
// closing brace, so repeated calls walk through several records; writeKvData turns a record back
// into text. Consuming entries lets isDone and checkDone tell whether some were left unread.
// Malformed input and impossible lookups are expected to end the process with status 1.
typedef std::vector<std::string> Strings;
const auto kEngineFatal = testing::ExitedWithCode(1);

TEST(Tokenize, DropsEveryEmptyToken) {
  EXPECT_EQ(tokenize("  a  b ", " "), (Strings{"a", "b"}));
  EXPECT_EQ(tokenize("", " "), Strings{});
  EXPECT_EQ(tokenize("   ", " "), Strings{});
  EXPECT_EQ(tokenize("a,b;;c", ",;"), (Strings{"a", "b", "c"}));
  EXPECT_EQ(tokenize("abc", ""), Strings{"abc"});
}

// A separator ends a piece, so one at the very end adds no empty piece after it: "," gives one
// empty piece, not two.
TEST(SplitKeepEmpty, KeepsInnerEmptyPieces) {
  EXPECT_EQ(splitKeepEmpty(",a,,b,", ","), (Strings{"", "a", "", "b"}));
  EXPECT_EQ(splitKeepEmpty("", ","), Strings{});
  EXPECT_EQ(splitKeepEmpty(",", ","), Strings{""});
  // The length of 6 takes in the zero byte and the comma after it; splitting stops at the zero
  // byte, so nothing from there on appears.
  EXPECT_EQ(splitKeepEmpty(std::string("a,b\0,c", 6), ","), (Strings{"a", "b"}));
  // These conversions are lenient: they take the number at the front, so "7up" gives 7, and a text
  // without one gives 0.
  EXPECT_EQ(toInts({"12", "-3", "x", "7up"}), (std::vector<int>{12, -3, 0, 7}));
  EXPECT_EQ(toFloats({"1.5", "bad"}), (std::vector<float>{1.5f, 0}));
}

TEST(ReadCleanLine, SkipsCommentsAndBlanksAndCountsLines) {
  std::istringstream in("# only a comment\n\n  first # trailing\r\n\t \nsecond\nlast");
  std::string line;
  int linenum = 0;
  ASSERT_TRUE(readCleanLine(in, line, &linenum));
  EXPECT_EQ(line, "first");
  // Skipped lines count as well: the comment and the empty line come before this one.
  EXPECT_EQ(linenum, 3);
  ASSERT_TRUE(readCleanLine(in, line, &linenum));
  EXPECT_EQ(line, "second");
  EXPECT_EQ(linenum, 5);
  ASSERT_TRUE(readCleanLine(in, line, nullptr));
  EXPECT_EQ(line, "last");  // no newline at the end
  // At the end of the stream the line is emptied too, so the caller does not keep the text of the
  // previous call.
  EXPECT_FALSE(readCleanLine(in, line, &linenum));
  EXPECT_EQ(line, "");
}

const char* kItemFile =
    "item {\n"
    "  # hit points\n"
    "  hp=10\n"
    "  tag=a\n"
    "  tag=b\n"
    "}\n";

TEST(KvData, ReadsWritesAndReadsBack) {
  std::istringstream in(kItemFile);
  KvData item;
  ASSERT_TRUE(readKvData(in, item, nullptr, nullptr));
  EXPECT_EQ(item.name, "item");
  EXPECT_EQ(item.kv.size(), 2u);
  EXPECT_EQ(item.read("hp"), "10");
  // A repeated key is one entry whose values are joined by newlines, which is why the record has
  // two entries for three lines. Writing splits the value again into one line per piece.
  EXPECT_EQ(item.kv["tag"], "a\nb");
  const std::string written = writeKvData(item);
  EXPECT_EQ(written, "item {\n  hp=10\n  tag=a\n  tag=b\n}\n");

  std::istringstream again(written);
  KvData copy;
  readKvData(again, copy, nullptr, nullptr);
  EXPECT_EQ(copy.name, item.name);
  EXPECT_EQ(copy.kv, item.kv);

  EXPECT_EQ(item.debugString(), "\"item\" : { \"hp\" -> \"10\" }, { \"tag\" -> \"a\nb\" }, ");
  EXPECT_EQ(item.readOrMissing("mp"), "(missing key mp)");
  EXPECT_EQ(item.consume("hp"), "10");
  EXPECT_FALSE(item.isDone());
  item.consume("tag");
  EXPECT_TRUE(item.isDone());
  // Passes by returning; with an entry left over it would end the process.
  item.checkDone();
}

// Blanks are trimmed at the ends of the line but not around the equals sign, so "a = b" has the
// key "a " with its blank. Empty pieces are dropped, so "=v" is read as the key v with an empty
// value.
TEST(KvData, EntryLineForms) {
  std::istringstream in("r {\nflag\nkey=\n=v\na = b\n  spaced  \n}\n");
  KvData r;
  readKvData(in, r, nullptr, nullptr);
  EXPECT_EQ(r.kv, (std::map<std::string, std::string>{
                      {"flag", ""}, {"key", ""}, {"v", ""}, {"a ", " b"}, {"spaced", ""}}));
  // One line is written for each non-empty piece of a value. An empty value, or one made of
  // newlines alone, therefore leaves no line, and the gap inside "x\n\ny" disappears.
  KvData empty;
  empty.name = "e";
  empty.kv["gone"] = "";
  empty.kv["breaks"] = "\n\n";
  empty.kv["kept"] = "x\n\ny";
  EXPECT_EQ(writeKvData(empty), "e {\n  kept=x\n  kept=y\n}\n");
}

// A zero byte in a line is text like any other: a name or key holding one is written
// whole and reads back the same.
TEST(KvData, ZeroBytesInNamesAndKeysReadBack) {
  const char kFile[] = "n\0x {\n  k\0ey=v\n}\n";
  // sizeof counts the terminating zero, which is taken off; building the string from the bare
  // pointer would stop after the n.
  const std::string file(kFile, sizeof kFile - 1);
  std::istringstream in(file);
  KvData record;
  ASSERT_TRUE(readKvData(in, record, nullptr, nullptr));
  EXPECT_EQ(record.name, std::string("n\0x", 3));
  EXPECT_EQ(record.kv, (std::map<std::string, std::string>{{std::string("k\0ey", 4), "v"}}));
  EXPECT_EQ(writeKvData(record), file);
}

// linenum receives the line of the record's header and endline that of its closing brace. The same
// two counters must go into the next call, which counts on from endline: after 4 come a blank line
// and the header of b, giving 6. The final call still counts the trailing comment, so both end at
// 8.
TEST(KvData, SeveralRecordsWithLineCounters) {
  std::istringstream in("# header comment\na {\n  x=1\n}\n\nb {\n}\n# trailing\n");
  KvData record;
  int linenum = 0, endline = 0;
  ASSERT_TRUE(readKvData(in, record, &linenum, &endline));
  EXPECT_EQ(record.name, "a");
  EXPECT_EQ(linenum, 2);
  EXPECT_EQ(endline, 4);
  ASSERT_TRUE(readKvData(in, record, &linenum, &endline));
  EXPECT_EQ(record.name, "b");
  // The record is reused, so this also shows that the entry read for a is gone.
  EXPECT_TRUE(record.kv.empty());
  EXPECT_EQ(linenum, 6);
  EXPECT_EQ(endline, 7);
  EXPECT_FALSE(readKvData(in, record, &linenum, &endline));
  EXPECT_EQ(record.name, "");
  EXPECT_EQ(linenum, 8);
  EXPECT_EQ(endline, 8);
}

// The header must split into exactly two words, the second an opening brace: "name{" is one word
// and "name { x" is three. An entry may hold one equals sign at most, and a stream that ends
// before the closing brace is fatal as well.
TEST(KvDataDeath, MalformedRecordsAreFatal) {
  const struct {
    const char *text, *expression;
  } cases[] = {
      {"name{\n}\n", "tok.size\\(\\) == 2"},
      {"name { x\n}\n", "tok.size\\(\\) == 2"},
      {"name [\n}\n", "tok\\[1\\] == \"\\{\""},
      {"name {\n  a=b=c\n}\n", "tok.size\\(\\) == 1 \\|\\| tok.size\\(\\) == 2"},
      {"name {\n  a=1\n", "0\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          std::istringstream in(c.text);
          KvData record;
          readKvData(in, record, nullptr, nullptr);
        },
        kEngineFatal, std::string("Error at quarn/parse.cpp:[0-9]+ - ") + c.expression)
        << c.text;
  }
  // The two line counters go together: both null or both given.
  int one = 0;
  EXPECT_EXIT(
      {
        std::istringstream in("a {\n}\n");
        KvData record;
        readKvData(in, record, &one, nullptr);
      },
      kEngineFatal, "!linenum == !endline");
}

TEST(KvDataDeath, LookupsAndWritesThatCannotWork) {
  KvData r;
  r.name = "obj";
  r.kv["k"] = "v";
  // The consuming happens in a child process, so r still holds k here afterwards. The checks below
  // depend on that: the listing shows k=v, and checkDone fails because k has not been consumed.
  EXPECT_EXIT(
      {
        r.consume("k");
        r.consume("k");
      },
      kEngineFatal, "Failed to read key \"k\" in object \"obj\"\n.*kv.count\\(key\\) == 1");
  EXPECT_EXIT(r.read("zz"), kEngineFatal,
              "Couldn't find key zz in kvdata obj \\{\n  k=v\n\\}\n.*kv.count\\(key\\)");
  EXPECT_EXIT(r.checkDone(), kEngineFatal, "isDone\\(\\)");
  // An equals sign or a hash in a value would be read back as a separator or a comment, so writing
  // refuses them. Tabs, DEL and bytes beyond ASCII are refused too, whereas blanks and ordinary
  // punctuation pass, as the record at the end shows.
  const struct {
    const char *value, *expression;
  } bad_values[] = {{"a=b", "remu\\[i\\]\\[j\\] != '='"},
                    {"a#b", "remu\\[i\\]\\[j\\] != '#'"},
                    {"tab\there", "0\n"},
                    {"high\xe9", "0\n"},
                    {"del\x7f", "0\n"}};
  for (const auto& b : bad_values) {
    KvData w;
    w.name = "w";
    w.kv["k"] = b.value;
    EXPECT_EXIT(writeKvData(w), kEngineFatal,
                std::string("quarn/parse.cpp:[0-9]+ - ") + b.expression)
        << b.value;
  }
  KvData fine;
  fine.name = "f";
  fine.kv["k"] = "blank, punctuation: ok!";
  EXPECT_EQ(writeKvData(fine), "f {\n  k=blank, punctuation: ok!\n}\n");
}

TEST(HexDigitValue, BothCases) {
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue('a'), 10);
  EXPECT_EQ(hexDigitValue('F'), 15);
  // The first letter past f is fatal rather than reported through a return value.
  EXPECT_EXIT(hexDigitValue('g'), kEngineFatal, "quarn/parse.cpp:[0-9]+ - 0");
}

}  // namespace
