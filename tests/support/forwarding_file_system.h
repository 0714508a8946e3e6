// A FileSystem that passes every call to an inner one. Layers that change a
// few operations (fail one, skip the flushes, remember what a power cut
// would keep) derive from it and override only those; everything else reaches
// the inner file system unchanged:
//
//   class WithoutFlushes : public ForwardingFileSystem {
//    public:
//     using ForwardingFileSystem::ForwardingFileSystem;
//     Status Sync(FileHandle) override { return Status::Ok(); }
//   };
//
// The inner file system must outlive the layer; handles are the inner one's.
#pragma once

#include <string>
#include <vector>

#include "store/file_system.h"

namespace velmo::store {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  Result<FileHandle> Open(const std::string& name, OpenMode mode) override {
    return inner_.Open(name, mode);
  }
  Result<size_t> ReadAt(FileHandle file, uint64_t offset, uint8_t* data, size_t length) override {
    return inner_.ReadAt(file, offset, data, length);
  }
  Status WriteAt(FileHandle file, uint64_t offset, const uint8_t* data, size_t length) override {
    return inner_.WriteAt(file, offset, data, length);
  }
  Result<uint64_t> Size(FileHandle file) override { return inner_.Size(file); }
  Status Truncate(FileHandle file, uint64_t size) override { return inner_.Truncate(file, size); }
  Status Sync(FileHandle file) override { return inner_.Sync(file); }
  Status Close(FileHandle file) override { return inner_.Close(file); }
  Status Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  Status Remove(const std::string& name) override { return inner_.Remove(name); }
  Result<EntryKind> Stat(const std::string& name) override { return inner_.Stat(name); }
  Result<std::vector<std::string>> ListDirectory(const std::string& directory) override {
    return inner_.ListDirectory(directory);
  }
  Status SyncDirectory(const std::string& directory) override {
    return inner_.SyncDirectory(directory);
  }
  Status CreateDirectory(const std::string& name) override { return inner_.CreateDirectory(name); }
  Result<NodeInfo> Inspect(const std::string& name) override { return inner_.Inspect(name); }
  Result<std::string> ResolvePath(const std::string& name) override {
    return inner_.ResolvePath(name);
  }
  Result<FileHandle> CreateTemporary(const std::string& directory, const std::string& prefix,
                                     std::string* name) override {
    return inner_.CreateTemporary(directory, prefix, name);
  }
  Status LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) override {
    return inner_.LockByte(file, byte, kind, wait);
  }
  std::string NameOf(FileHandle file) const override { return inner_.NameOf(file); }

 protected:
  FileSystem& inner() { return inner_; }
  const FileSystem& inner() const { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace velmo::store
