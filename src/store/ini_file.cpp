/*
 * Loads an INI file into a list of lines that each carry their section header as a prefix, so that
 * reading, writing and choosing a section are all prefix tests against "[section]key=". Open reads
 * the file once and builds the list. ReadString, WriteString and SelectSection then work only in
 * memory on the current section. Contents turns the list back into text, and only Close writes it
 * to disk.
 */
#include "store/ini_file.h"

#include <algorithm>

#include "store/program_files.h"
#include "store/text_lines.h"

namespace velmo::store {

namespace {

// "[" + name + "]", the form a section header has in the file.
std::string SectionHeader(std::string_view name) {
  std::string header;
  header.reserve(name.size() + 2);
  header += '[';
  header += name;
  header += ']';
  return header;
}

std::string Cut(std::string text) {
  if (text.size() > kMaxTextLine) text.resize(kMaxTextLine);
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Result<IniFile> IniFile::Open(FileSystem& files, const std::string& file_name,
                              std::string_view section) {
  // A missing file is created empty first, so the read below and a later Close both find a file.
  if (!FileExists(files, file_name)) {
    Result<FileHandle> created = files.Open(file_name, OpenMode::kOpenOrCreate);
    if (!created.ok()) return created.status();
    if (Status closed = files.Close(*created); !closed.ok()) return closed;
  }
  Result<std::string> content = ReadWholeFile(files, file_name);
  if (!content.ok()) return content.status();

  IniFile ini(files, file_name);
  // Kept so that Unchanged can compare what Contents would write against the exact bytes read.
  ini.read_ = *content;
  ini.lines_.reserve(128);
  std::string header;
  for (std::string& line : SplitTextLines(*content)) {
    // A header line is not stored itself; it only becomes the prefix of the lines after it. Lines
    // before the first header get an empty prefix.
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      header = std::move(line);
    } else {
      std::string text = Cut(header + line);
      // Cut may have shortened the header too, so its length is capped by what is left.
      size_t header_length = std::min(header.size(), text.size());
      ini.lines_.push_back(Line{std::move(text), header_length});
    }
  }
  // A section that no line has yet is still made current, so that WriteString can start it.
  if (!ini.SelectSection(section)) ini.SetSection(section);
  return ini;
}

std::string IniFile::KeyPrefix(std::string_view key) const {
  std::string prefix = SectionHeader(section_);
  prefix += key;
  // The '=' keeps a key from matching a longer one: "[VELMO]Auto=" is not a prefix of
  // "[VELMO]AutoSave=YES".
  prefix += '=';
  return prefix;
}

std::string IniFile::ReadString(std::string_view key) const {
  const std::string prefix = KeyPrefix(key);
  for (const Line& line : lines_) {
    if (StartsWith(line.text, prefix)) return line.text.substr(prefix.size());
  }
  return {};
}

void IniFile::WriteString(std::string_view key, std::string_view value) {
  const std::string prefix = KeyPrefix(key);
  // Every earlier occurrence goes, so after a write the key appears once, or not at all for an
  // empty value.
  std::erase_if(lines_, [&](const Line& line) { return StartsWith(line.text, prefix); });
  if (!value.empty()) {
    std::string text = Cut(prefix + std::string(value));
    size_t header_length = std::min(section_.size() + 2, text.size());
    lines_.push_back(Line{std::move(text), header_length});
  }
}

bool IniFile::SelectSection(std::string_view name) {
  const std::string prefix = SectionHeader(name);
  for (const Line& line : lines_) {
    if (StartsWith(line.text, prefix)) {
      // The section changes only on a match. Otherwise the previous one stays current, and the
      // result is still true if it already had this name.
      section_ = Cut(std::string(name));
      break;
    }
  }
  return section_ == name;
}

std::vector<std::string> IniFile::lines() const {
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const Line& line : lines_) texts.push_back(line.text);
  return texts;
}

void IniFile::SetSection(std::string_view name) { section_ = Cut(std::string(name)); }

std::string IniFile::Contents() const {
  std::string content;
  std::string last_header;
  for (const Line& line : lines_) {
    // Each line remembers how long its header is. Finding the header again
    // by the first "]" would split a line ahead of every header that holds
    // a "]" (or a header with a "]" inside), and every rewrite would then
    // add an empty line to the file.
    std::string header = line.text.substr(0, line.header_length);
    // A header is written whenever it differs from the previous line's, so lines of one section
    // that lie apart in the list each bring their header again.
    if (header != last_header) {
      last_header = header;
      if (!header.empty()) content += header + "\r\n";
    }
    content += line.text.substr(line.header_length) + "\r\n";
  }
  return content;
}

Status IniFile::Close() { return ReplaceFileContents(*files_, file_name_, Contents()); }

std::string BoolToYesNo(bool value) { return value ? "YES" : "NO"; }

bool IsYes(std::string_view text) { return text == "YES"; }

}  // namespace velmo::store
