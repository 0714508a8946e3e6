// A fresh folder per test, removed with everything in it afterwards. It is
// made in the tests' memory file system (support/test_files.h) unless the
// test asks for the real disk, where the disk is the point: locks between
// processes, kills, file modes, a program outside the test reading it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/file_system.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace velmo::store::testing {

enum class Where { kMemory, kDisk };
inline constexpr Where kOnDisk = Where::kDisk;

class TempDirectory {
 public:
  explicit TempDirectory(Where where = Where::kMemory) {
    if (where == Where::kMemory) {
      static int made = 0;
      path_ = std::string(velmo::testing::kMemoryRoot) + "velmo_store_" + std::to_string(++made) +
              "/";
      velmo::testing::TestMemory().MakeDirectory(path_);
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo_store_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = std::string(made ? made : ".") + "/";
  }
  ~TempDirectory() {
    if (velmo::testing::InMemory(path_)) {
      store::MemoryFileSystem& memory = velmo::testing::TestMemory();
      for (const auto& [name, bytes] : memory.Files()) {
        if (name.compare(0, path_.size(), path_) == 0) (void)memory.Remove(name);
      }
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Ends in "/", like the program directory.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }
  bool in_memory() const { return velmo::testing::InMemory(path_); }

 private:
  std::string path_;
};

// Whole files and folders, in memory or on the disk by their name.
inline std::string ReadFileBytes(const std::string& name) {
  if (velmo::testing::InMemory(name)) {
    Result<std::string> bytes = ReadWholeFile(velmo::testing::TestFiles(), name);
    return bytes.ok() ? *bytes : std::string();
  }
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& name, const std::string& bytes) {
  if (velmo::testing::InMemory(name)) {
    velmo::testing::TestMemory().SetFile(name, bytes);
    return;
  }
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool PathExists(const std::string& name) {
  if (velmo::testing::InMemory(name)) {
    Result<EntryKind> kind = velmo::testing::TestFiles().Stat(name);
    return kind.ok() && *kind != EntryKind::kMissing;
  }
  std::error_code ignored;
  return std::filesystem::exists(name, ignored);
}

inline bool MakeFolder(const std::string& name) {
  if (velmo::testing::InMemory(name)) {
    velmo::testing::TestMemory().MakeDirectory(name);
    return true;
  }
  return std::filesystem::create_directory(name);
}

inline bool IsFolder(const std::string& name) {
  Result<EntryKind> kind = velmo::testing::TestFiles().Stat(name);
  return kind.ok() && *kind == EntryKind::kDirectory;
}

// Removes a file or an empty folder.
inline void RemoveFile(const std::string& name) {
  if (velmo::testing::InMemory(name) && IsFolder(name)) {
    velmo::testing::TestMemory().RemoveDirectory(name);
    return;
  }
  if (IsFolder(name)) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    return;
  }
  (void)velmo::testing::TestFiles().Remove(name);
}

// Cuts or extends (with zero bytes) a file to `size` bytes.
inline void ResizeFile(const std::string& name, uint64_t size) {
  FileSystem& files = velmo::testing::TestFiles();
  Result<FileHandle> opened = files.Open(name, OpenMode::kReadWrite);
  if (!opened.ok()) return;
  (void)files.Truncate(*opened, size);
  (void)files.Close(*opened);
}

inline uint64_t FileSize(const std::string& name) { return ReadFileBytes(name).size(); }

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  Result<std::vector<std::string>> names = velmo::testing::TestFiles().ListDirectory(folder);
  return names.ok() ? *names : std::vector<std::string>();
}

// Only on the disk: memory files have no modes.
inline unsigned ModeOf(const std::string& name) {
  struct stat info {};
  ::stat(name.c_str(), &info);
  return info.st_mode & 0777;
}

}  // namespace velmo::store::testing
