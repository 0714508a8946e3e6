#include "store/program_files.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace velmo::store {

std::string ProgramDir() {
  std::vector<char> path(4096);
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "/";
  std::string dir(path.data(), static_cast<size_t>(length));
  size_t slash = dir.find_last_of('/');
  if (slash == std::string::npos) return "/";
  return dir.substr(0, slash + 1);
}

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

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

}  // namespace

std::string FindProgramFile(FileSystem& files, const std::string& name,
                            const std::string& program_dir, std::string_view search_path) {
  if (FileExists(files, name)) {
    return (!name.empty() && name.front() == '/') ? name : Joined(CurrentDirectory(), name);
  }
  if (std::string candidate = Joined(program_dir, name); FileExists(files, candidate)) {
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
  return name;
}

std::string FindProgramFile(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindProgramFile(DefaultFileSystem(), name, ProgramDir(), path ? path : "");
}

}  // namespace velmo::store
