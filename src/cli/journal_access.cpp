#include "cli/journal_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "store/national_upper_case.h"
#include "store/redo_record.h"
#include "store/year_files.h"
#include "toolkit/terminal/codepage.h"

namespace velmo::cli {
namespace {

// Byte 1 of the lock file: written by the program for the length of a pass,
// read-locked by readers.
constexpr off_t kPassByte = 1;

}  // namespace

store::Result<PassWait> PassWait::Begin(const std::string& journal_dir, void (*on_wait)()) {
  const std::string name = journal_dir + kLockFileName;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return PassWait(-1);
    return store::Status::Error("open", name, errno);
  }
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kPassByte;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno != EAGAIN && errno != EACCES) {
      int error = errno;
      ::close(fd);
      return store::Status::Error("lock", name, error);
    }
    if (on_wait) on_wait();
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return store::Status::Error("lock", name, error);
    }
  }
  return PassWait(fd);
}

PassWait& PassWait::operator=(PassWait&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

PassWait::~PassWait() {
  // Closing the descriptor releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

store::Result<std::vector<std::string>> UnfinishedPassFiles(store::FileSystem& files,
                                                            const std::string& journal_dir) {
  std::vector<std::string> found;
  for (const char* name :
       {store::kTemporaryFileName, store::kRedoRecordFileName, kPasswordChangeFileName}) {
    store::Result<bool> exists = store::FileExistsChecked(files, journal_dir + name);
    if (!exists.ok()) return exists.status();
    if (*exists) found.push_back(name);
  }
  return found;
}

bool TypedPasswordMatches(const std::string& typed_utf8, const std::string& password) {
  return store::NationalUpperCase(tk::Cp850FromUtf8(typed_utf8)) ==
         store::NationalUpperCase(password);
}

}  // namespace velmo::cli
