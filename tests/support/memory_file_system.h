// A whole file system in memory, for tests and fuzz targets that need no real
// disk. It answers as the POSIX layer does: the same errno for the same
// mistake (ENOENT for a missing file or directory on the way, EISDIR for a
// directory opened or removed as a file, ENOTDIR for a file used as a
// directory, EBADF for a stale handle or a write through a read-only one),
// Rename replaces an existing name, a handle keeps reaching its file
// after the name is renamed or removed, and byte locks conflict between
// handles as open-file-description locks do. Modes are not modelled; Sync and
// SyncDirectory do nothing (see power_loss_file_system.h for a layer that
// gives them their meaning).
//
// Names are paths: "/", "." and every directory made with MakeDirectory exist;
// "a//b", "./a" and "a/" name what "a/b", "a" and "a" name.
//
//   MemoryFileSystem disk;
//   disk.MakeDirectory("/journal");
//   StoreContext context;
//   context.journal_dir = "/journal/";
//   context.files = &disk;
//
// Not safe to use from several threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/file_system.h"

namespace velmo::store {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  // Makes the directory and every directory on its way (mkdir -p).
  void MakeDirectory(const std::string& path);
  // Removes an empty directory (rmdir); false when it is missing or not empty.
  bool RemoveDirectory(const std::string& path);
  // Writes a whole file outside the FileSystem calls, as a test's set-up does.
  void SetFile(const std::string& name, std::string content);
  // The bytes of every file, by normalised name.
  std::map<std::string, std::string> Files() const;
  // Replaces every file by `files` (by name); all open handles become stale,
  // as they do when the machine starts again. Directories stay.
  void ReplaceFiles(const std::map<std::string, std::string>& files);

  // A file's identity, kept across renames (the inode); for layers that
  // model what the disk beneath has made durable.
  using FileId = uint64_t;
  FileId FileIdOf(FileHandle file) const;  // 0 for a stale handle
  std::map<std::string, FileId> FileIds() const;
  std::string ContentOf(FileId file) const;

  // Handles opened and not yet closed, for tests that look for leaks.
  size_t OpenHandleCount() const { return open_.size(); }

  // The spelling of a path under which this file system keeps it.
  static std::string Normalise(const std::string& path);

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
  // There are no links or devices here: a name is a file, a directory or
  // missing. Every file is writable unless SetReadOnly made it not.
  Result<NodeInfo> Inspect(const std::string& name) override;
  Result<std::string> ResolvePath(const std::string& name) override;
  void SetReadOnly(const std::string& name, bool read_only);
  Result<FileHandle> CreateTemporary(const std::string& directory, const std::string& prefix,
                                     std::string* name) override;
  // Nothing else in the process can let go of a lock while this one waits,
  // so a wait on a held byte fails with EDEADLK instead of hanging.
  Status LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) override;
  std::string NameOf(FileHandle file) const override;

 private:
  struct File {
    FileId id = 0;
    std::string bytes;
  };
  struct OpenFile {
    std::string name;
    std::shared_ptr<File> file;
    bool writable = false;
    std::map<uint64_t, LockKind> locks;  // by byte
  };

  // 0 when the name's directory exists, else the errno that a lookup gives.
  int ParentError(const std::string& normalised) const;
  const OpenFile* Find(FileHandle file) const;

  std::set<std::string> directories_;
  std::set<std::string> read_only_;
  std::map<std::string, std::shared_ptr<File>> files_;
  std::map<int, OpenFile> open_;
  int next_handle_ = 3;
  int next_temporary_ = 1;
  FileId next_id_ = 1;
};

}  // namespace velmo::store
