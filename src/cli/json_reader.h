// Reading JSON from a file of any size a piece at a time: a pull reader that
// hands out one key, string or number after the other and never holds more
// than one value and a buffer. It takes what RFC 8259 allows and nothing
// else (strings in valid UTF-8 only, numbers in the RFC's grammar), a byte
// order mark at the start, and at most kMaxDepth nested objects and arrays;
// the first fault stops it and is kept as a German message with its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/file_system.h"

namespace velmo::cli {

class JsonReader {
 public:
  // Objects and arrays nested deeper are refused: skipping a value recurses
  // once per level.
  static constexpr size_t kMaxDepth = 64;

  enum class Kind { kObject, kArray, kString, kNumber, kLiteral, kEnd, kBad };

  // Reads the open file `file` (named `name` in messages) from its start.
  JsonReader(store::FileSystem& files, store::FileHandle file, std::string name);

  // What the next value is; skips blanks.
  Kind Next();
  bool BeginObject();
  // The next key of the object being read, with its ':' taken; false at
  // the object's end (taken) or on a fault.
  bool NextKey(std::string& key);
  bool BeginArray();
  // Whether another element follows in the array being read; false at its
  // end (taken) or on a fault.
  bool NextElement();
  // A string; beyond `keep` bytes the rest is read but not kept, and
  // `longer` says so.
  bool ReadString(std::string& out, size_t keep = SIZE_MAX, bool* longer = nullptr);
  bool ReadInteger(long& out);
  // true, false or null: which one in `word`.
  bool ReadLiteral(std::string& word);
  bool SkipValue();
  // Only blanks are left.
  bool AtEnd();

  // The offset of the next byte not read; Seek goes back to one (the state
  // of the objects and arrays being read is the caller's to know).
  uint64_t offset() const { return base_ + at_; }
  uint64_t line() const { return line_; }
  void Seek(uint64_t offset, uint64_t line);
  // Back to the start, as new.
  void Reset();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Records a fault of the content (not of the JSON) at the current line.
  bool Fail(const std::string& what);

 private:
  int Peek();
  int Get();
  bool Fill();
  void SkipBlanks();
  bool Expect(char ch);
  bool ReadHex(uint32_t& value);
  bool Open();
  // A number in the grammar of RFC 8259; its text in `text` when not null.
  bool ScanNumber(std::string* text);
  // The rest of a UTF-8 sequence whose first byte `lead` was read.
  bool ReadUtf8Tail(int lead, std::string_view& bytes, char (&buffer)[4]);

  store::FileSystem& files_;
  store::FileHandle file_;
  std::string name_;
  std::vector<uint8_t> buffer_;
  uint64_t base_ = 0;  // file offset of buffer_[0]
  size_t at_ = 0;
  size_t filled_ = 0;
  bool end_ = false;
  uint64_t line_ = 1;
  std::vector<bool> first_;  // per open object or array: nothing read yet
  std::string error_;
};

}  // namespace velmo::cli
