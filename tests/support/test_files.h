// The tests' file system: names under kMemoryRoot live in one memory file
// system for the whole test process, every other name on the real disk.
// A test folder (tests/store/temp_directory.h) is made in memory unless the
// test asks for the disk, so the store and application tests run in memory
// by default and keep the real disk for what needs it: locks between
// processes, kills, file modes, files that a program outside the test
// reads. A rename between the two fails with EXDEV, as between two disks.
#pragma once

#include <string>
#include <vector>

#include "store/file_system.h"
#include "support/memory_file_system.h"

namespace velmo::testing {

inline constexpr char kMemoryRoot[] = "/velmo-memory/";

bool InMemory(const std::string& name);

class TestFileSystem : public store::FileSystem {
 public:
  TestFileSystem(store::MemoryFileSystem& memory, store::FileSystem& disk)
      : memory_(memory), disk_(disk) {}

  store::Result<store::FileHandle> Open(const std::string& name, store::OpenMode mode) override;
  store::Result<size_t> ReadAt(store::FileHandle file, uint64_t offset, uint8_t* data,
                               size_t length) override;
  store::Status WriteAt(store::FileHandle file, uint64_t offset, const uint8_t* data,
                        size_t length) override;
  store::Result<uint64_t> Size(store::FileHandle file) override;
  store::Status Truncate(store::FileHandle file, uint64_t size) override;
  store::Status Sync(store::FileHandle file) override;
  store::Status Close(store::FileHandle file) override;
  store::Status Rename(const std::string& from, const std::string& to) override;
  store::Status Remove(const std::string& name) override;
  store::Result<store::EntryKind> Stat(const std::string& name) override;
  store::Result<std::vector<std::string>> ListDirectory(const std::string& directory) override;
  store::Status SyncDirectory(const std::string& directory) override;
  store::Status CreateDirectory(const std::string& name) override;
  store::Result<store::NodeInfo> Inspect(const std::string& name) override;
  store::Result<std::string> ResolvePath(const std::string& name) override;
  store::Result<store::FileHandle> CreateTemporary(const std::string& directory,
                                                   const std::string& prefix,
                                                   std::string* name) override;
  store::Status LockByte(store::FileHandle file, uint64_t byte, store::LockKind kind,
                         store::LockWait wait) override;
  std::string NameOf(store::FileHandle file) const override;

 private:
  // Memory handles are moved above every descriptor the disk hands out.
  static constexpr int kMemoryHandles = 1 << 24;
  store::FileSystem& For(const std::string& name) {
    return InMemory(name) ? static_cast<store::FileSystem&>(memory_) : disk_;
  }
  bool IsMemory(store::FileHandle file) const { return file.id >= kMemoryHandles; }
  static store::FileHandle Inner(store::FileHandle file) {
    return file.id >= kMemoryHandles ? store::FileHandle{file.id - kMemoryHandles} : file;
  }
  store::FileSystem& Owner(store::FileHandle file) {
    return IsMemory(file) ? static_cast<store::FileSystem&>(memory_) : disk_;
  }
  store::Result<store::FileHandle> Outer(const std::string& name,
                                         store::Result<store::FileHandle> inner) {
    if (!inner.ok() || !InMemory(name)) return inner;
    return store::FileHandle{inner->id + kMemoryHandles};
  }

  store::MemoryFileSystem& memory_;
  store::FileSystem& disk_;
};

// The memory file system behind kMemoryRoot, and the file system that
// reaches it and the disk.
store::MemoryFileSystem& TestMemory();
store::FileSystem& TestFiles();

}  // namespace velmo::testing
