#include "store/index_files.h"

namespace velmo::store {

Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& program_dir,
                                                std::string_view pattern) {
  Result<std::vector<std::string>> names = files.ListDirectory(program_dir);
  if (!names.ok()) return names.status();
  std::vector<std::string> found;
  for (const std::string& name : *names) {
    if (!MatchesPatternIgnoringCase(name, pattern)) continue;
    Result<EntryKind> kind = files.Stat(program_dir + name);
    if (!kind.ok()) return kind.status();
    if (*kind == EntryKind::kFile) found.push_back(name);
  }
  return found;
}

std::string YearTextOfIndexName(std::string_view index_name) {
  return std::string(index_name.substr(std::min<size_t>(4, index_name.size()), 4));
}

}  // namespace velmo::store
