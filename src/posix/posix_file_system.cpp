/*
 * Implements the file layer on POSIX descriptors, where a FileHandle is the raw descriptor. Open
 * and CreateTemporary record each descriptor's name in names_ under the mutex, NameOf reads it for
 * error messages, and Close drops it. Reads and writes use explicit offsets with pread and pwrite,
 * so callers share no file position, and loops carry short transfers and EINTR to completion.
 * Locks are one-byte open-file-description locks, and errors come back as Status values naming the
 * operation, the file and errno.
 */
#include "posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace velmo::store {

namespace {

// kCreateNew fails with EEXIST when the file exists; kCreateTruncate empties an existing file.
int FlagsFor(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kOpenOrCreate:
      return O_RDWR | O_CREAT;
    case OpenMode::kCreateTruncate:
      return O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::kCreateNew:
      return O_RDWR | O_CREAT | O_EXCL;
  }
  // Reached only for a value outside the enumeration.
  return O_RDONLY;
}

}  // namespace

Result<FileHandle> PosixFileSystem::Open(const std::string& name, OpenMode mode) {
  int fd;
  do {
    // Mode 0600 applies only when the file is created; O_CLOEXEC keeps the descriptor out of
    // programs started with exec.
    fd = ::open(name.c_str(), FlagsFor(mode) | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Status::Error("open", name, errno);
  // A directory opens read-only without complaint; it is no file of ours.
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Status::Error("open", name, EISDIR);
  }
  std::lock_guard lock(mutex_);
  // The name stays recorded until Close, so NameOf can name the file in later errors.
  names_[fd] = name;
  return FileHandle{fd};
}

Result<size_t> PosixFileSystem::ReadAt(FileHandle file, uint64_t offset, uint8_t* data,
                                       size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t got = ::pread(file.id, data + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Status::Error("read", NameOf(file), errno);
    }
    // A short count means end of file: 100 bytes asked at offset 950 of a 1000-byte file return
    // 50.
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

Status PosixFileSystem::WriteAt(FileHandle file, uint64_t offset, const uint8_t* data,
                                size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t put = ::pwrite(file.id, data + done, length - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return Status::Error("write", NameOf(file), errno);
    }
    // A zero-byte write with no error would loop forever, so it is reported as a full disk.
    if (put == 0) return Status::Error("write", NameOf(file), ENOSPC);
    done += static_cast<size_t>(put);
  }
  return Status::Ok();
}

Result<uint64_t> PosixFileSystem::Size(FileHandle file) {
  struct stat info;
  if (::fstat(file.id, &info) != 0) return Status::Error("stat", NameOf(file), errno);
  return static_cast<uint64_t>(info.st_size);
}

Status PosixFileSystem::Truncate(FileHandle file, uint64_t size) {
  int result;
  do {
    result = ::ftruncate(file.id, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return Status::Error("truncate", NameOf(file), errno);
  return Status::Ok();
}

Status PosixFileSystem::Sync(FileHandle file) {
  if (::fsync(file.id) != 0) return Status::Error("sync", NameOf(file), errno);
  return Status::Ok();
}

Status PosixFileSystem::Close(FileHandle file) {
  std::string name;
  {
    std::lock_guard lock(mutex_);
    auto found = names_.find(file.id);
    if (found != names_.end()) {
      name = found->second;
      names_.erase(found);
    }
  }
  // The descriptor is gone after close() whatever it reports; never retry.
  if (::close(file.id) != 0 && errno != EINTR) return Status::Error("close", name, errno);
  return Status::Ok();
}

Status PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Status::Error("rename", from, errno);
  return Status::Ok();
}

Status PosixFileSystem::Remove(const std::string& name) {
  if (::unlink(name.c_str()) != 0) return Status::Error("remove", name, errno);
  return Status::Ok();
}

Result<EntryKind> PosixFileSystem::Stat(const std::string& name) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) {
    // ENOTDIR means a path component is a file, so the name cannot exist; both cases are
    // "missing", not errors.
    if (errno == ENOENT || errno == ENOTDIR) return EntryKind::kMissing;
    return Status::Error("stat", name, errno);
  }
  return S_ISDIR(info.st_mode) ? EntryKind::kDirectory : EntryKind::kFile;
}

Result<NodeInfo> PosixFileSystem::Inspect(const std::string& name) {
  struct stat info;
  // lstat reports a symbolic link as itself, not as its target.
  if (::lstat(name.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return NodeInfo{};
    return Status::Error("stat", name, errno);
  }
  NodeInfo node;
  node.kind = S_ISREG(info.st_mode)   ? NodeKind::kFile
              : S_ISDIR(info.st_mode) ? NodeKind::kDirectory
              : S_ISLNK(info.st_mode) ? NodeKind::kSymlink
                                      : NodeKind::kOther;
  // The kernel's own answer (owner, groups, ACLs, a read-only mount); and a
  // file that nobody may write is read-only even to root, who passes access().
  node.writable = node.kind != NodeKind::kSymlink && ::access(name.c_str(), W_OK) == 0 &&
                  (info.st_mode & 0222) != 0;
  return node;
}

Result<std::string> PosixFileSystem::ResolvePath(const std::string& name) {
  // With a null buffer realpath allocates the result with malloc, so it is freed after the copy.
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return Status::Error("resolve", name, errno);
  std::string path = resolved;
  ::free(resolved);
  return path;
}

Result<std::vector<std::string>> PosixFileSystem::ListDirectory(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return Status::Error("list", directory, errno);
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure; resetting errno before each call tells
  // the two apart.
  errno = 0;
  while (struct dirent* item = ::readdir(dir)) {
    std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
    errno = 0;
  }
  int error = errno;
  ::closedir(dir);
  if (error != 0) return Status::Error("list", directory, error);
  // Sorted so callers see the same order whatever order the directory returns.
  std::sort(names.begin(), names.end());
  return names;
}

Status PosixFileSystem::CreateDirectory(const std::string& name) {
  if (::mkdir(name.c_str(), 0700) != 0) return Status::Error("mkdir", name, errno);
  return Status::Ok();
}

Status PosixFileSystem::SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::Error("open", directory, errno);
  int result = ::fsync(fd);
  // errno is saved before close can overwrite it.
  int error = errno;
  ::close(fd);
  // Some file systems cannot sync a directory; that is no loss of data.
  if (result != 0 && error != EINVAL && error != ENOTSUP) {
    return Status::Error("sync", directory, error);
  }
  return Status::Ok();
}

Result<FileHandle> PosixFileSystem::CreateTemporary(const std::string& directory,
                                                    const std::string& prefix, std::string* name) {
  std::string pattern = directory;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  // mkostemp creates the file exclusively with mode 0600.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  // No file name exists yet, so the error names the directory.
  if (fd < 0) return Status::Error("create", directory, errno);
  std::lock_guard lock(mutex_);
  names_[fd] = pattern;
  if (name) *name = pattern;
  return FileHandle{fd};
}

Status PosixFileSystem::LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) {
  struct flock region {};
  region.l_type = kind == LockKind::kShared ? F_RDLCK : F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(byte);
  // One byte at offset `byte`; the byte need not exist in the file.
  region.l_len = 1;
  region.l_pid = 0;
  int result;
  do {
    // F_OFD_SETLKW waits for the lock; F_OFD_SETLK fails at once when another holder has it.
    result = ::fcntl(file.id, wait == LockWait::kUntilFree ? F_OFD_SETLKW : F_OFD_SETLK, &region);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    // EAGAIN and EACCES both mean the byte is held elsewhere; they become EWOULDBLOCK so callers
    // test one code.
    int error = (errno == EAGAIN || errno == EACCES) ? EWOULDBLOCK : errno;
    return Status::Error("lock", NameOf(file), error);
  }
  return Status::Ok();
}

std::string PosixFileSystem::NameOf(FileHandle file) const {
  std::lock_guard lock(mutex_);
  auto found = names_.find(file.id);
  // "?" for a handle not opened through this object or already closed.
  return found == names_.end() ? std::string("?") : found->second;
}

}  // namespace velmo::store
