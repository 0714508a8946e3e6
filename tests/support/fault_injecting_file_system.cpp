/*
 * Every operation first goes through Next, which counts and logs it and decides whether the
 * injected failure is due; when it is, the operation returns that error without reaching the inner
 * file system, otherwise it forwards unchanged. Two operations differ: a failing WriteAt can first
 * write half its bytes when torn writes are on, and Close always closes the inner handle. Count
 * and log run over all operations in call order, so the number given to FailOperation matches a
 * line of the log.
 */
#include "support/fault_injecting_file_system.h"

namespace velmo::store {

Status FaultInjectingFileSystem::Next(const char* operation, const std::string& name) {
  ++count_;
  log_.push_back(std::string(operation) + " " + name);
  // A fail_at_ of 0 turns faults off. After FailOperation(3, ENOSPC, false) only the third
  // operation fails; with persistent set, the third and every later one fail until Reset.
  bool due = fail_at_ > 0 && (count_ == fail_at_ || (persistent_ && count_ > fail_at_));
  if (!due) return Status::Ok();
  // The mark goes on this operation's own line, pushed just above.
  log_.back() += " (failed)";
  return Status::Error(operation, name, error_);
}

Result<FileHandle> FaultInjectingFileSystem::Open(const std::string& name, OpenMode mode) {
  // The fault is checked first, so a failed open never reaches the inner file system and makes no
  // handle.
  if (Status fault = Next("open", name); !fault.ok()) return fault;
  return inner().Open(name, mode);
}

Result<size_t> FaultInjectingFileSystem::ReadAt(FileHandle file, uint64_t offset, uint8_t* data,
                                                size_t length) {
  // Operations on a handle are logged under the name the inner file system gives that handle.
  if (Status fault = Next("read", NameOf(file)); !fault.ok()) return fault;
  return inner().ReadAt(file, offset, data, length);
}

Status FaultInjectingFileSystem::WriteAt(FileHandle file, uint64_t offset, const uint8_t* data,
                                         size_t length) {
  // With torn writes on, a failing 10-byte write leaves its first 5 bytes at offset; a write of 0
  // or 1 byte leaves nothing.
  if (Status fault = Next("write", NameOf(file)); !fault.ok()) {
    // Deliberately unchecked: the torn half is a side effect of the injected
    // fault, which is what the caller must see.
    if (torn_writes_ && length > 1) (void)inner().WriteAt(file, offset, data, length / 2);
    return fault;
  }
  return inner().WriteAt(file, offset, data, length);
}

Result<uint64_t> FaultInjectingFileSystem::Size(FileHandle file) {
  if (Status fault = Next("size", NameOf(file)); !fault.ok()) return fault;
  return inner().Size(file);
}

Status FaultInjectingFileSystem::Truncate(FileHandle file, uint64_t size) {
  if (Status fault = Next("truncate", NameOf(file)); !fault.ok()) return fault;
  return inner().Truncate(file, size);
}

Status FaultInjectingFileSystem::Sync(FileHandle file) {
  if (Status fault = Next("sync", NameOf(file)); !fault.ok()) return fault;
  return inner().Sync(file);
}

Status FaultInjectingFileSystem::Close(FileHandle file) {
  // A failing close still releases the descriptor, as close(2) does.
  Status fault = Next("close", NameOf(file));
  Status closed = inner().Close(file);
  // An injected fault wins over the inner result; without one, the inner close's own status is
  // returned.
  return fault.ok() ? closed : fault;
}

Status FaultInjectingFileSystem::Rename(const std::string& from, const std::string& to) {
  // A rename is logged under its source name only.
  if (Status fault = Next("rename", from); !fault.ok()) return fault;
  return inner().Rename(from, to);
}

Status FaultInjectingFileSystem::Remove(const std::string& name) {
  if (Status fault = Next("remove", name); !fault.ok()) return fault;
  return inner().Remove(name);
}

Result<EntryKind> FaultInjectingFileSystem::Stat(const std::string& name) {
  if (Status fault = Next("stat", name); !fault.ok()) return fault;
  return inner().Stat(name);
}

Result<std::vector<std::string>> FaultInjectingFileSystem::ListDirectory(
    const std::string& directory) {
  if (Status fault = Next("list", directory); !fault.ok()) return fault;
  return inner().ListDirectory(directory);
}

Status FaultInjectingFileSystem::SyncDirectory(const std::string& directory) {
  if (Status fault = Next("syncdir", directory); !fault.ok()) return fault;
  return inner().SyncDirectory(directory);
}

Status FaultInjectingFileSystem::CreateDirectory(const std::string& name) {
  if (Status fault = Next("mkdir", name); !fault.ok()) return fault;
  return inner().CreateDirectory(name);
}

Result<NodeInfo> FaultInjectingFileSystem::Inspect(const std::string& name) {
  if (Status fault = Next("inspect", name); !fault.ok()) return fault;
  return inner().Inspect(name);
}

Result<std::string> FaultInjectingFileSystem::ResolvePath(const std::string& name) {
  if (Status fault = Next("resolve", name); !fault.ok()) return fault;
  return inner().ResolvePath(name);
}

Result<FileHandle> FaultInjectingFileSystem::CreateTemporary(const std::string& directory,
                                                             const std::string& prefix,
                                                             std::string* name) {
  // Logged under the directory, since the temporary's name is known only after the inner call
  // fills it in.
  if (Status fault = Next("create", directory); !fault.ok()) return fault;
  return inner().CreateTemporary(directory, prefix, name);
}

Status FaultInjectingFileSystem::LockByte(FileHandle file, uint64_t byte, LockKind kind,
                                          LockWait wait) {
  if (Status fault = Next("lock", NameOf(file)); !fault.ok()) return fault;
  return inner().LockByte(file, byte, kind, wait);
}

}  // namespace velmo::store
