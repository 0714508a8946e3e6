#include "store/program_files.h"

namespace velmo::store {

bool FileExists(FileSystem& files, const std::string& name) {
  if (name.empty()) return false;
  Result<EntryKind> kind = files.Stat(name);
  return kind.ok() && *kind == EntryKind::kFile;
}

namespace {

std::string Joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

std::string FindProgramFile(FileSystem& files, const std::string& name,
                            const std::string& current_folder, const std::string& program_folder,
                            std::string_view search_path) {
  // A relative name is looked for in the current folder by its absolute
  // path: the file system is not asked where "here" is.
  const bool absolute = !name.empty() && name.front() == '/';
  const std::string here = absolute ? name : Joined(current_folder, name);
  if (FileExists(files, here)) return here;
  if (std::string candidate = Joined(program_folder, name); FileExists(files, candidate)) {
    return candidate;
  }
  while (!search_path.empty()) {
    size_t colon = search_path.find(':');
    std::string dir(search_path.substr(0, colon));
    search_path =
        colon == std::string_view::npos ? std::string_view() : search_path.substr(colon + 1);
    if (dir.empty()) continue;  // an empty element would mean the current directory, tried already
    if (std::string candidate = Joined(dir, name); FileExists(files, candidate)) return candidate;
  }
  return here;
}

}  // namespace velmo::store
