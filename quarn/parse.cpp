// Text parsing and the kvdata format.
#include "parse.h"

#include <cctype>
#include <cstdlib>

#include "Kest/Base.h"
#include "debug.h"
#include "util.h"

// Cuts text into tokens and numbers, and reads and writes named records of key=value lines between
// braces. readKvData takes its lines from readCleanLine, which drops comments and blank lines, and
// cuts them with tokenize; writeKvData turns a record back into that form. A caller can take
// values out with consume and then call checkDone. Malformed input ends in ENGINE_ASSERT, not in
// an error result.
std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> tokens;
  size_t start = text.find_first_not_of(delimiters);
  while (start != std::string::npos) {
    size_t end = text.find_first_of(delimiters, start);
    // At the last token end is npos: substr stops at the text's end, and the next search from npos
    // finds nothing, which ends the loop.
    tokens.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(delimiters, end);
  }
  return tokens;
}

// Empty pieces between delimiters stay, but one after the last delimiter does not: "a,,b," cut at
// "," gives "a", "" and "b". The walk stops at a zero byte.
std::vector<std::string> splitKeepEmpty(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> pieces;
  std::string piece;
  for (const char* c = text.c_str(); *c; c++) {
    if (delimiters.find(*c) == std::string::npos) {
      piece += *c;
    } else {
      pieces.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::vector<int> toInts(const std::vector<std::string>& texts) {
  std::vector<int> values;
  for (const std::string& text : texts) values.push_back(atoi(text.c_str()));
  return values;
}

std::vector<float> toFloats(const std::vector<std::string>& texts) {
  std::vector<float> values;
  for (const std::string& text : texts) values.push_back((float)atof(text.c_str()));
  return values;
}

static bool isSpace(char c) { return isspace((unsigned char)c) != 0; }

// linenum counts skipped lines too, so it matches the place in the file. When the input runs out,
// line is empty and the stream tests false.
std::istream& readCleanLine(std::istream& in, std::string& line, int* linenum) {
  while (std::getline(in, line)) {
    if (linenum) ++*linenum;
    size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    size_t start = 0;
    while (start < line.size() && isSpace(line[start])) start++;
    line.erase(0, start);
    while (!line.empty() && isSpace(line.back())) line.pop_back();
    if (!line.empty()) return in;
  }
  line.clear();
  return in;
}

std::string KvData::consume(const std::string& key) {
  if (kv.count(key) != 1)
    LOG("Failed to read key \"%s\" in object \"%s\"\n", key.c_str(), name.c_str());
  ENGINE_ASSERT(kv.count(key) == 1);
  std::string value = kv[key];
  kv.erase(key);
  return value;
}

void KvData::checkDone() const { ENGINE_ASSERT(isDone()); }

const std::string& KvData::read(const std::string& key) const {
  if (!kv.count(key))
    LOG("Couldn't find key %s in kvdata %s\n", key.c_str(), writeKvData(*this).c_str());
  ENGINE_ASSERT(kv.count(key));
  // The reference points into kv, so it dies when consume erases that key.
  return kv.find(key)->second;
}

std::string KvData::readOrMissing(const std::string& key) const {
  auto it = kv.find(key);
  return it != kv.end() ? it->second : strPrintf("(missing key %s)", key.c_str());
}

std::string KvData::debugString() const {
  std::string text = "\"" + name + "\" : ";
  for (const auto& entry : kv) text += "{ \"" + entry.first + "\" -> \"" + entry.second + "\" }, ";
  return text;
}

std::istream& readKvData(std::istream& in, KvData& record, int* linenum, int* endline) {
  ENGINE_ASSERT(!linenum == !endline);
  if (linenum) *linenum = *endline;
  record.kv.clear();
  record.name.clear();

  std::string line;
  readCleanLine(in, line, linenum);
  if (linenum) *endline = *linenum;
  // Input ending before a header is the normal end: the record stays empty and the failed stream
  // tells the caller.
  if (!in) return in;

  std::vector<std::string> tok = tokenize(line, " ");
  ENGINE_ASSERT(tok.size() == 2);
  ENGINE_ASSERT(tok[1] == "{");
  record.name = tok[0];

  while (true) {
    if (!readCleanLine(in, line, endline)) ENGINE_ASSERT(0);  // the file ends inside the record
    if (line == "}") break;
    tok = tokenize(line, "=");
    // "key=" gives one token and an empty value; "a=b=c" gives three and fails.
    ENGINE_ASSERT(tok.size() == 1 || tok.size() == 2);
    std::string value = tok.size() == 2 ? tok[1] : "";
    auto it = record.kv.find(tok[0]);
    // A repeated key adds a line to its value: "k=a" then "k=b" holds "a\nb", which writeKvData
    // splits into two lines again.
    if (it != record.kv.end())
      it->second += "\n" + value;
    else
      record.kv[tok[0]] = value;
  }
  return in;
}

// Every line of a value must read back as it stands: no '=', no comment, no
// control characters. The name and the keys go in whole, past any zero byte, as the
// reader gave them.
std::string writeKvData(const KvData& record) {
  std::string text = record.name + " {\n";
  for (const auto& entry : record.kv) {
    std::vector<std::string> remu = tokenize(entry.second, "\n");
    for (size_t i = 0; i < remu.size(); i++) {
      for (size_t j = 0; j < remu[i].size(); j++) {
        ENGINE_ASSERT(remu[i][j] != '=');
        ENGINE_ASSERT(remu[i][j] != '#');
        unsigned char c = remu[i][j];
        if (isalpha(c) || isdigit(c)) continue;
        // As signed char, bytes from 128 up are negative, so they fail here too unless isalpha
        // accepted them.
        if ((signed char)c <= 31 || c == 127) ENGINE_ASSERT(0);
      }
      text += "  " + entry.first + "=" + remu[i] + "\n";
    }
  }
  return text + "}\n";
}

int hexDigitValue(char c) {
  c = (char)tolower((unsigned char)c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  ENGINE_ASSERT(0);
  return 0;
}
