#include "store/journal_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmo::store {
namespace {

constexpr off_t kProgramByte = 0;
constexpr off_t kPassByte = 1;

std::string LockPath(const std::string& journal_dir) {
  if (journal_dir.empty() || journal_dir.back() == '/') return journal_dir + kLockFileName;
  return journal_dir + "/" + kLockFileName;
}

Result<int> OpenLockFile(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Status::Error("open", path, errno);
  return fd;
}

// One byte, locked for this open file description (not for the process, so
// that a second open in the same process conflicts as another process would).
int LockByte(int fd, short type, off_t byte, bool wait) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = byte;
  region.l_len = 1;
  region.l_pid = 0;
  int result;
  do {
    result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &region);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : errno;
  return 0;
}

Result<int> OpenAndLock(const std::string& journal_dir, short type, off_t byte, bool wait,
                        int open_flags) {
  std::string path = LockPath(journal_dir);
  Result<int> fd = OpenLockFile(path, open_flags);
  if (!fd.ok()) return fd.status();
  int error = LockByte(*fd, type, byte, wait);
  if (error != 0) {
    ::close(*fd);
    return Status::Error("lock", path, error);
  }
  return *fd;
}

void CloseLock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Result<JournalLock> JournalLock::Acquire(const std::string& journal_dir) {
  Result<int> fd = OpenAndLock(journal_dir, F_WRLCK, kProgramByte, false, O_RDWR | O_CREAT);
  if (!fd.ok()) return fd.status();
  return JournalLock(*fd);
}

JournalLock::JournalLock(JournalLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
JournalLock& JournalLock::operator=(JournalLock&& other) noexcept {
  if (this != &other) {
    CloseLock(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}
JournalLock::~JournalLock() { CloseLock(fd_); }

Result<PassLock> PassLock::Begin(const std::string& journal_dir) {
  Result<int> fd = OpenAndLock(journal_dir, F_WRLCK, kPassByte, true, O_RDWR | O_CREAT);
  if (!fd.ok()) return fd.status();
  return PassLock(*fd);
}

PassLock::PassLock(PassLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
PassLock& PassLock::operator=(PassLock&& other) noexcept {
  if (this != &other) {
    CloseLock(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}
PassLock::~PassLock() { CloseLock(fd_); }

Result<PassReadLock> PassReadLock::WaitForNoPass(const std::string& journal_dir) {
  Result<int> fd = OpenAndLock(journal_dir, F_RDLCK, kPassByte, true, O_RDONLY);
  if (!fd.ok()) {
    if (fd.status().error() == ENOENT && fd.status().operation() == "open") {
      return PassReadLock(-1);
    }
    return fd.status();
  }
  return PassReadLock(*fd);
}

PassReadLock::PassReadLock(PassReadLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
PassReadLock& PassReadLock::operator=(PassReadLock&& other) noexcept {
  if (this != &other) {
    CloseLock(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}
PassReadLock::~PassReadLock() { CloseLock(fd_); }

}  // namespace velmo::store
