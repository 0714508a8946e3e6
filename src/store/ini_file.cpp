#include "store/ini_file.h"

#include "store/program_files.h"
#include "store/text_lines.h"

namespace velmo::store {

namespace {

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
  if (!FileExists(files, file_name)) {
    Result<FileHandle> created = files.Open(file_name, OpenMode::kOpenOrCreate);
    if (!created.ok()) return created.status();
    if (Status closed = files.Close(*created); !closed.ok()) return closed;
  }
  Result<std::string> content = ReadWholeFile(files, file_name);
  if (!content.ok()) return content.status();

  IniFile ini(files, file_name);
  ini.lines_.reserve(128);
  std::string header;
  for (std::string& line : SplitTextLines(*content)) {
    if (!line.empty() && line.front() == '[' && line.back() == ']') {
      header = std::move(line);
    } else {
      ini.lines_.push_back(Cut(header + line));
    }
  }
  if (!ini.SelectSection(section)) ini.SetSection(section);
  return ini;
}

std::string IniFile::KeyPrefix(std::string_view key) const {
  return "[" + section_ + "]" + std::string(key) + "=";
}

std::string IniFile::ReadString(std::string_view key) const {
  const std::string prefix = KeyPrefix(key);
  for (const std::string& line : lines_) {
    if (StartsWith(line, prefix)) return line.substr(prefix.size());
  }
  return {};
}

void IniFile::WriteString(std::string_view key, std::string_view value) {
  const std::string prefix = KeyPrefix(key);
  std::erase_if(lines_, [&](const std::string& line) { return StartsWith(line, prefix); });
  if (!value.empty()) lines_.push_back(Cut(prefix + std::string(value)));
}

bool IniFile::SelectSection(std::string_view name) {
  const std::string prefix = "[" + std::string(name) + "]";
  for (const std::string& line : lines_) {
    if (StartsWith(line, prefix)) {
      section_ = Cut(std::string(name));
      break;
    }
  }
  return section_ == name;
}

void IniFile::SetSection(std::string_view name) { section_ = Cut(std::string(name)); }

Status IniFile::Close() {
  std::string content;
  std::string last_header;
  for (const std::string& line : lines_) {
    // The header is everything up to the first "]": a line stored ahead of
    // every header but holding a "]" is split there, as the format has it.
    size_t bracket = line.find(']');
    std::string header = bracket == std::string::npos ? std::string() : line.substr(0, bracket + 1);
    if (header != last_header) {
      last_header = header;
      if (!header.empty()) content += header + "\r\n";
    }
    content += line.substr(header.size()) + "\r\n";
  }
  return ReplaceFileContents(*files_, file_name_, content);
}

std::string BoolToYesNo(bool value) { return value ? "YES" : "NO"; }

bool IsYes(std::string_view text) { return text == "YES"; }

}  // namespace velmo::store
