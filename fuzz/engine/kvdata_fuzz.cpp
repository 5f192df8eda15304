// Any bytes as a file of kvdata records. A record that the format refuses is its
// designed fatal error; every record read is well formed, and one that can be written
// reads back as it was, less what the format drops: a value's empty lines and a key
// left with no line at all. Records whose written lines would begin or end in a blank
// are not compared: reading trims a line's ends (the line "= k=v  =" gives the key
// " k" and the value "v  ").
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "parse.h"
#include "refusal.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

bool hasAny(const std::string& text, const char* characters) {
  return text.find_first_of(characters) != std::string::npos;
}

KvData withoutEmptyLines(KvData record) {
  for (auto it = record.kv.begin(); it != record.kv.end();) {
    std::string joined;
    for (const std::string& line : tokenize(it->second, "\n"))
      joined += (joined.empty() ? "" : "\n") + line;
    if (joined.empty()) {
      it = record.kv.erase(it);
    } else {
      it->second = joined;
      ++it;
    }
  }
  return record;
}

bool isBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

bool hasBlankAtALineEnd(const KvData& record) {
  for (const auto& entry : record.kv) {
    if (isBlank(entry.first[0])) return true;
    for (const std::string& line : tokenize(entry.second, "\n"))
      if (isBlank(line.back())) return true;
  }
  return false;
}

void checkRoundTrip(const KvData& record) {
  if (hasBlankAtALineEnd(record)) return;
  std::string text;
  try {
    text = writeKvData(record);
  } catch (const Refusal&) {
    return;  // a value the writer cannot put into a line
  }
  std::istringstream in(text);
  KvData back, after;
  try {
    readKvData(in, back, nullptr, nullptr);
    readKvData(in, after, nullptr, nullptr);
  } catch (const Refusal&) {
    abort();  // the writer wrote what the reader refuses
  }
  KvData expected = withoutEmptyLines(record);
  check(back.name == expected.name && back.kv == expected.kv);
  check(!in && after.name.empty() && after.kv.empty());
}

void checkRecord(const KvData& record) {
  check(!record.name.empty() && !hasAny(record.name, " #\n"));
  for (const auto& entry : record.kv) {
    check(!entry.first.empty() && !hasAny(entry.first, "=#\n"));
    check(!hasAny(entry.second, "=#"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  KvData record;
  int header = 0, end = 0, previous_end = 0;
  try {
    while (readKvData(in, record, &header, &end)) {
      check(header > previous_end && end > header);
      previous_end = end;
      checkRecord(record);
      checkRoundTrip(record);
    }
  } catch (const Refusal&) {
    return 0;
  }
  check(record.name.empty() && record.kv.empty() && end >= previous_end);
  return 0;
}
