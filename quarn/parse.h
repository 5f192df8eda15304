// Splitting text, reading the meaningful lines of a text file, and kvdata: a plain
// text format of named records of key/value pairs:
//
//   name {        # a comment
//     key=value
//     key=second line of the same value
//   }
#ifndef QUARN_PARSE_H
#define QUARN_PARSE_H

#include <istream>
#include <map>
#include <string>
#include <vector>

// Runs of characters not in delimiters; never an empty token.
std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters);
// Split at every delimiter, empty pieces kept, but no empty last piece.
std::vector<std::string> splitKeepEmpty(const std::string& text, const std::string& delimiters);
std::vector<int> toInts(const std::vector<std::string>& texts);      // atoi of each
std::vector<float> toFloats(const std::vector<std::string>& texts);  // atof of each

// The next line that is not empty once its comment ('#' on) is cut and its ends
// trimmed; on end of input the line is empty and the stream failed. Counts every
// line read into *linenum when given.
std::istream& readCleanLine(std::istream& in, std::string& line, int* linenum);

struct KvData {
  std::string name;
  std::map<std::string, std::string> kv;  // a repeated key: its values joined by "\n"

  std::string consume(const std::string& key);  // takes the key out; fatal when missing
  bool isDone() const { return kv.empty(); }
  void checkDone() const;                                 // fatal while keys are left
  const std::string& read(const std::string& key) const;  // fatal when missing
  std::string readOrMissing(const std::string& key) const;
  std::string debugString() const;
};

// Reads one record; at the end of the input the stream fails and the record stays
// empty. linenum and endline are both given or both null: then *linenum is the
// header's line and *endline the closing line's, counting on from *endline.
// A malformed record is fatal.
std::istream& readKvData(std::istream& in, KvData& record, int* linenum, int* endline);
std::string writeKvData(const KvData& record);  // fatal on a value that cannot be read back

int hexDigitValue(char c);

#endif  // QUARN_PARSE_H
