// The real file layer on POSIX calls, part of the POSIX environment
// (posix_environment.h): with it, the only files of src/ that call them. Created files get mode 0600: a journal
// is private, and the password file holds the password in a reversible form.
#pragma once

#include <map>
#include <mutex>

#include "store/file_system.h"

namespace velmo::store {

class PosixFileSystem : public FileSystem {
 public:
  Result<FileHandle> Open(const std::string& name, OpenMode mode) override;
  Result<size_t> ReadAt(FileHandle file, uint64_t offset, uint8_t* data, size_t length) override;
  Status WriteAt(FileHandle file, uint64_t offset, const uint8_t* data, size_t length) override;
  Result<uint64_t> Size(FileHandle file) override;
  Status Truncate(FileHandle file, uint64_t size) override;
  Status Sync(FileHandle file) override;
  Status Close(FileHandle file) override;
  Status Rename(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& name) override;
  Result<EntryKind> Stat(const std::string& name) override;
  Result<std::vector<std::string>> ListDirectory(const std::string& directory) override;
  Status SyncDirectory(const std::string& directory) override;
  Status CreateDirectory(const std::string& name) override;
  Result<NodeInfo> Inspect(const std::string& name) override;
  Result<std::string> ResolvePath(const std::string& name) override;
  Result<FileHandle> CreateTemporary(const std::string& directory, const std::string& prefix,
                                     std::string* name) override;
  // Open-file-description locks: the kernel drops them with the last
  // descriptor of the open file, so a killed process leaves none behind.
  Status LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) override;
  std::string NameOf(FileHandle file) const override;

 private:
  mutable std::mutex mutex_;
  std::map<int, std::string> names_;  // open descriptor -> name it was opened under
};

}  // namespace velmo::store
