// One program per journal folder, and no reader in the middle of a pass.
//
// The locks are open-file-description locks on VELMO.LCK: the kernel drops
// them when the last descriptor of the open file goes, so a killed program
// never blocks the next start and there is no stale lock to clean up.
// Byte 0 is the program lock; byte 1 is the pass lock, written by the
// program for the length of a pass and read by the command-line commands.
#pragma once

#include <string>

#include "store/status.h"

namespace velmo::store {

inline constexpr char kLockFileName[] = "VELMO.LCK";

// Held by the interactive program for its whole life.
class JournalLock {
 public:
  // Fails with errno EWOULDBLOCK when another process holds the folder.
  // Creates VELMO.LCK (mode 0600) when it is missing.
  static Result<JournalLock> Acquire(const std::string& journal_dir);

  JournalLock(JournalLock&& other) noexcept;
  JournalLock& operator=(JournalLock&& other) noexcept;
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;
  ~JournalLock();

 private:
  explicit JournalLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// "A pass is running": taken by the program around the start-up recovery,
// a reorganisation and a password change. Waits while a reader holds the
// shared lock, so that no reader sees a pass half done.
class PassLock {
 public:
  static Result<PassLock> Begin(const std::string& journal_dir);

  PassLock(PassLock&& other) noexcept;
  PassLock& operator=(PassLock&& other) noexcept;
  PassLock(const PassLock&) = delete;
  PassLock& operator=(const PassLock&) = delete;
  ~PassLock();

 private:
  explicit PassLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Taken shared by the command-line commands while they read the store:
// blocks while a pass runs. It never creates or writes a file: without
// VELMO.LCK no program has ever run a pass there, and it holds nothing.
class PassReadLock {
 public:
  static Result<PassReadLock> WaitForNoPass(const std::string& journal_dir);

  PassReadLock(PassReadLock&& other) noexcept;
  PassReadLock& operator=(PassReadLock&& other) noexcept;
  PassReadLock(const PassReadLock&) = delete;
  PassReadLock& operator=(const PassReadLock&) = delete;
  ~PassReadLock();

  // False when there was no lock file to lock.
  bool held() const { return fd_ >= 0; }

 private:
  explicit PassReadLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace velmo::store
