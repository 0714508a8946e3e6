// A text INI file held in memory as a list of lines, each carrying its
// section header as a prefix ("[VELMO]AutoSave=YES"), so that a key can be
// found by one prefix test and the file can be written back in order.
// Keys, section names and values are compared byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

class IniFile {
 public:
  // Reads the whole file, creating it empty when it does not exist, and
  // makes `section` current.
  static Result<IniFile> Open(FileSystem& files, const std::string& file_name,
                              std::string_view section);

  // The value of the key in the current section (the first one when the key
  // occurs twice); empty when absent.
  std::string ReadString(std::string_view key) const;
  // Removes every line of the key in the current section and, for a
  // non-empty value, appends the key as the last line.
  void WriteString(std::string_view key, std::string_view value);
  // Makes the section current if any line belongs to it; true when it is
  // current afterwards.
  bool SelectSection(std::string_view name);
  void SetSection(std::string_view name);

  // Rewrites the whole file from the lines. The file is replaced atomically:
  // a crash leaves the old or the new file, never a half-written one.
  Status Close();

  // The bytes Close writes.
  std::string Contents() const;
  // Whether Close would write the very bytes that Open read.
  bool Unchanged() const { return Contents() == read_; }

  // The stored lines, each with its section header in front.
  std::vector<std::string> lines() const;

 private:
  IniFile(FileSystem& files, std::string file_name)
      : files_(&files), file_name_(std::move(file_name)) {}
  std::string KeyPrefix(std::string_view key) const;

  struct Line {
    std::string text;      // header followed by the file's line, at most 255
    size_t header_length;  // how much of `text` is the header
  };

  FileSystem* files_;
  std::string file_name_;
  std::string read_;  // the file's bytes as Open found them
  std::string section_;
  std::vector<Line> lines_;
};

// The file's form of a flag.
std::string BoolToYesNo(bool value);
// True only for exactly "YES".
bool IsYes(std::string_view text);

}  // namespace velmo::store
