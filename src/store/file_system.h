// The one door through which the store, the settings file and the password
// file reach the disk. Every call reports failure as a value carrying the
// file name and errno, and the whole surface is virtual so that tests can
// wrap it and make any single operation fail. The program's one instance
// belongs to its environment (environment.h), made in main and handed down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/status.h"

namespace velmo::store {

// An open file; only meaningful to the FileSystem that opened it.
struct FileHandle {
  int id = -1;
  bool valid() const { return id >= 0; }
};

enum class OpenMode {
  kRead,            // existing file, read only
  kReadWrite,       // existing file, read and write
  kOpenOrCreate,    // read and write; created empty (mode 0600) when missing
  kCreateTruncate,  // read and write; created (mode 0600) or emptied
  kCreateNew,       // read and write; created (mode 0600), EEXIST when the name is taken
};

enum class EntryKind { kMissing, kFile, kDirectory };

// What a name is without following it when it is a symbolic link.
enum class NodeKind { kMissing, kFile, kDirectory, kSymlink, kOther /* device, fifo, socket */ };
struct NodeInfo {
  NodeKind kind = NodeKind::kMissing;
  bool writable = false;  // a file or directory this user may write
};
enum class LockKind { kShared, kExclusive };
enum class LockWait { kFailAtOnce, kUntilFree };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual Result<FileHandle> Open(const std::string& name, OpenMode mode) = 0;
  // Reads up to `length` bytes at `offset`; fewer only at the end of the file.
  virtual Result<size_t> ReadAt(FileHandle file, uint64_t offset, uint8_t* data, size_t length) = 0;
  // Writes all `length` bytes at `offset` or fails.
  virtual Status WriteAt(FileHandle file, uint64_t offset, const uint8_t* data, size_t length) = 0;
  virtual Result<uint64_t> Size(FileHandle file) = 0;
  virtual Status Truncate(FileHandle file, uint64_t size) = 0;
  // Makes the file's data durable.
  virtual Status Sync(FileHandle file) = 0;
  // Releases the handle even when it reports an error.
  virtual Status Close(FileHandle file) = 0;

  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  virtual Status Remove(const std::string& name) = 0;
  // kMissing when the name (or a directory on its way) does not exist.
  virtual Result<EntryKind> Stat(const std::string& name) = 0;
  // Names (without the directory) of every entry but "." and "..", sorted.
  virtual Result<std::vector<std::string>> ListDirectory(const std::string& directory) = 0;
  // Makes created, renamed and removed names in the directory durable.
  virtual Status SyncDirectory(const std::string& directory) = 0;
  // Creates the directory `name` (mode 0700, only the last part of the
  // path: the folder it goes in must exist); EEXIST when the name is taken.
  virtual Status CreateDirectory(const std::string& name) = 0;
  // The name itself (a symbolic link is not followed), and whether this user
  // may write it. kMissing when it (or a directory on its way) does not exist.
  virtual Result<NodeInfo> Inspect(const std::string& name) = 0;
  // The absolute name of an existing entry with every symbolic link, "." and
  // ".." resolved, without a trailing "/" (but "/" itself).
  virtual Result<std::string> ResolvePath(const std::string& name) = 0;

  // Creates a new empty file (mode 0600) in `directory` under a name that no
  // entry there has, `prefix` followed by a few characters; the handle reads
  // and writes, and `name` receives the whole path. Nothing removes it: the
  // caller renames it into place or removes it.
  virtual Result<FileHandle> CreateTemporary(const std::string& directory,
                                             const std::string& prefix, std::string* name) = 0;

  // Locks one byte of an open file for this handle, not for the process: a
  // second handle on the same file conflicts as another process would. A
  // shared lock conflicts with an exclusive one of another handle, an
  // exclusive one with any. kFailAtOnce fails with EWOULDBLOCK on a
  // conflict; kUntilFree waits for the holder to let go. The lock goes with
  // the handle's Close, and with the process.
  virtual Status LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) = 0;

  // The name an open handle was opened under, for error messages.
  virtual std::string NameOf(FileHandle file) const = 0;
};

// Closes the handle when it goes out of scope unless Close() was called;
// error paths thus never leak a descriptor. The explicit Close() reports.
class ScopedFile {
 public:
  ScopedFile(FileSystem& files, FileHandle handle) : files_(&files), handle_(handle) {}
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  ~ScopedFile() {
    // Deliberately unchecked: only error paths get here, and they already
    // report the error that made them leave; Close() reports its own.
    if (handle_.valid()) (void)files_->Close(handle_);
  }
  FileHandle handle() const { return handle_; }
  Status Close() {
    FileHandle handle = handle_;
    handle_ = FileHandle{};
    return handle.valid() ? files_->Close(handle) : Status::Ok();
  }

 private:
  FileSystem* files_;
  FileHandle handle_;
};

// The directory part of a path ("." when there is none), for SyncDirectory.
std::string DirectoryOf(const std::string& path);

// Replaces the file's whole content so that a crash leaves either the old or
// the new content: writes `name` + ".NEW" (mode 0600), syncs it, renames it
// over `name` and syncs the directory.
Status ReplaceFileContents(FileSystem& files, const std::string& name, std::string_view content);

// Writes the bytes at the current end of the file; yields the offset at
// which they start (the offset a record stores for an appended block).
Result<uint64_t> AppendToFile(FileSystem& files, FileHandle file, const uint8_t* data,
                              size_t length);

// Reads the whole file.
Result<std::string> ReadWholeFile(FileSystem& files, const std::string& name);

// Matches a name against a pattern of '*' and '?' ignoring the case of a-z,
// as the journal's directory searches (VLM_*.IDX) do.
bool MatchesPatternIgnoringCase(std::string_view name, std::string_view pattern);

}  // namespace velmo::store
