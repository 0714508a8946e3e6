#include "store/file_system.h"

#include <cerrno>

namespace velmo::store {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status ReplaceFileContents(FileSystem& files, const std::string& name, std::string_view content) {
  const std::string temporary = name + ".NEW";
  Result<FileHandle> opened = files.Open(temporary, OpenMode::kCreateTruncate);
  if (!opened.ok()) return opened.status();
  ScopedFile file(files, *opened);
  Status status = files.WriteAt(file.handle(), 0, reinterpret_cast<const uint8_t*>(content.data()),
                                content.size());
  // The new content must be on disk before its name replaces the old file,
  // or a crash could leave an empty file under the real name.
  if (status.ok()) status = files.Sync(file.handle());
  Status closed = file.Close();
  if (status.ok()) status = closed;
  if (status.ok()) status = files.Rename(temporary, name);
  if (!status.ok()) {
    // Deliberately unchecked: a leftover temporary harms nothing (the next
    // write truncates it), and the first failure is the one to report.
    (void)files.Remove(temporary);
    return status;
  }
  return files.SyncDirectory(DirectoryOf(name));
}

Result<uint64_t> AppendToFile(FileSystem& files, FileHandle file, const uint8_t* data,
                              size_t length) {
  Result<uint64_t> end = files.Size(file);
  if (!end.ok()) return end.status();
  if (Status status = files.WriteAt(file, *end, data, length); !status.ok()) return status;
  return *end;
}

Result<std::string> ReadWholeFile(FileSystem& files, const std::string& name) {
  Result<FileHandle> opened = files.Open(name, OpenMode::kRead);
  if (!opened.ok()) return opened.status();
  ScopedFile file(files, *opened);
  Result<uint64_t> size = files.Size(file.handle());
  if (!size.ok()) return size.status();
  std::string content(static_cast<size_t>(*size), '\0');
  Result<size_t> got =
      files.ReadAt(file.handle(), 0, reinterpret_cast<uint8_t*>(content.data()), content.size());
  if (!got.ok()) return got.status();
  content.resize(*got);
  Status closed = file.Close();
  if (!closed.ok()) return closed;
  return content;
}

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool MatchesPatternIgnoringCase(std::string_view name, std::string_view pattern) {
  // Iterative wildcard match with one backtrack point for the last '*'.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace velmo::store
