#include "store/index_files.h"

#include "store/year_files.h"

namespace velmo::store {

Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& program_dir,
                                                std::string_view pattern) {
  Result<std::vector<std::string>> names = FindYearIndexFiles(files, program_dir, pattern);
  if (!names.ok()) return names.status();
  std::vector<std::string> found;
  for (const std::string& name : *names) {
    Result<bool> is_file = FileExistsChecked(files, program_dir + name);
    if (!is_file.ok()) return is_file.status();
    if (*is_file) found.push_back(name);
  }
  return found;
}

std::string YearTextOfIndexName(std::string_view index_name) {
  return std::string(index_name.substr(std::min<size_t>(4, index_name.size()), 4));
}

}  // namespace velmo::store
