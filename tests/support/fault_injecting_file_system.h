// A FileSystem that forwards to another one, counts every operation and can
// make the Nth operation fail with a chosen errno: once, or that one and all
// after it (a disk that stays full, a device that went away). Tests use it to
// prove that no failure at any point loses or corrupts synced data.
#pragma once

#include <string>
#include <vector>

#include "support/forwarding_file_system.h"

namespace velmo::store {

class FaultInjectingFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}

  // Operation numbers count from 1 since construction or Reset().
  void FailOperation(int number, int error, bool persistent) {
    fail_at_ = number;
    error_ = error;
    persistent_ = persistent;
  }
  // A failing WriteAt first writes half of its bytes, as a torn write does.
  void SetTornWrites(bool torn) { torn_writes_ = torn; }
  void Reset() {
    count_ = 0;
    fail_at_ = 0;
    log_.clear();
  }
  int operation_count() const { return count_; }
  // One line per operation, "open VLM_1994.IDX", for test failure output.
  const std::vector<std::string>& log() const { return log_; }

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
  Status LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) override;

 private:
  // Counts one operation; returns the injected failure when it is due.
  Status Next(const char* operation, const std::string& name);

  int count_ = 0;
  int fail_at_ = 0;
  int error_ = 0;
  bool persistent_ = false;
  bool torn_writes_ = false;
  std::vector<std::string> log_;
};

}  // namespace velmo::store
