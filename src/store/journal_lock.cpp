/*
 * Takes byte locks on VELMO.LCK in the journal folder through FileSystem::LockByte: byte 0
 * exclusively and without waiting for the program, byte 1 exclusively and waiting for a pass, and
 * byte 1 shared and waiting for a reader. Each of the three lock classes owns at most one open
 * handle and keeps its lock while that handle stays open. OpenAndLock does the opening and locking
 * for all of them, and Release does the closing.
 */
#include "store/journal_lock.h"

#include <cerrno>
#include <utility>

namespace velmo::store {
namespace {

constexpr uint64_t kProgramByte = 0;
constexpr uint64_t kPassByte = 1;

std::string LockPath(const std::string& journal_dir) {
  // An empty folder yields the bare file name; "/j" and "/j/" both give "/j/VELMO.LCK".
  if (journal_dir.empty() || journal_dir.back() == '/') return journal_dir + kLockFileName;
  return journal_dir + "/" + kLockFileName;
}

Result<FileHandle> OpenAndLock(FileSystem& files, const std::string& journal_dir, OpenMode mode,
                               uint64_t byte, LockKind kind, LockWait wait) {
  Result<FileHandle> opened = files.Open(LockPath(journal_dir), mode);
  if (!opened.ok()) return opened.status();
  // A handle whose lock failed is closed before returning, so a failed attempt holds nothing.
  if (Status locked = files.LockByte(*opened, byte, kind, wait); !locked.ok()) {
    // Deliberately unchecked: the lock's failure is the one to report.
    (void)files.Close(*opened);
    return locked;
  }
  return *opened;
}

// A lock's end: closing its handle lets it go. Deliberately unchecked: a
// failing close still releases the lock, and there is nobody to tell.
void Release(FileSystem* files, FileHandle& file) {
  if (files != nullptr && file.valid()) (void)files->Close(file);
  // Clearing the handle makes any later Release of the same object do nothing.
  file = FileHandle{};
}

}  // namespace

Result<JournalLock> JournalLock::Acquire(FileSystem& files, const std::string& journal_dir) {
  Result<FileHandle> file = OpenAndLock(files, journal_dir, OpenMode::kOpenOrCreate, kProgramByte,
                                        LockKind::kExclusive, LockWait::kFailAtOnce);
  if (!file.ok()) return file.status();
  return JournalLock(&files, *file);
}

JournalLock::JournalLock(JournalLock&& other) noexcept
    : files_(other.files_), file_(std::exchange(other.file_, FileHandle{})) {}
JournalLock& JournalLock::operator=(JournalLock&& other) noexcept {
  if (this != &other) {
    // The lock this object held is let go before it takes over the other's.
    Release(files_, file_);
    files_ = other.files_;
    file_ = std::exchange(other.file_, FileHandle{});
  }
  return *this;
}
JournalLock::~JournalLock() { Release(files_, file_); }

Result<PassLock> PassLock::Begin(FileSystem& files, const std::string& journal_dir) {
  Result<FileHandle> file = OpenAndLock(files, journal_dir, OpenMode::kOpenOrCreate, kPassByte,
                                        LockKind::kExclusive, LockWait::kUntilFree);
  if (!file.ok()) return file.status();
  return PassLock(&files, *file);
}

PassLock::PassLock(PassLock&& other) noexcept
    : files_(other.files_), file_(std::exchange(other.file_, FileHandle{})) {}
PassLock& PassLock::operator=(PassLock&& other) noexcept {
  if (this != &other) {
    Release(files_, file_);
    files_ = other.files_;
    file_ = std::exchange(other.file_, FileHandle{});
  }
  return *this;
}
PassLock::~PassLock() { Release(files_, file_); }

Result<PassReadLock> PassReadLock::WaitForNoPass(FileSystem& files,
                                                 const std::string& journal_dir) {
  Result<FileHandle> file = OpenAndLock(files, journal_dir, OpenMode::kRead, kPassByte,
                                        LockKind::kShared, LockWait::kUntilFree);
  if (!file.ok()) {
    // Only an open that failed with ENOENT counts as no pass. Any other failure, including one of
    // the lock itself, is returned.
    if (file.status().error() == ENOENT && file.status().operation() == "open") {
      // An empty handle: held() reports false and the destructor closes nothing.
      return PassReadLock(&files, FileHandle{});
    }
    return file.status();
  }
  return PassReadLock(&files, *file);
}

PassReadLock::PassReadLock(PassReadLock&& other) noexcept
    : files_(other.files_), file_(std::exchange(other.file_, FileHandle{})) {}
PassReadLock& PassReadLock::operator=(PassReadLock&& other) noexcept {
  if (this != &other) {
    Release(files_, file_);
    files_ = other.files_;
    file_ = std::exchange(other.file_, FileHandle{});
  }
  return *this;
}
PassReadLock::~PassReadLock() { Release(files_, file_); }

}  // namespace velmo::store
