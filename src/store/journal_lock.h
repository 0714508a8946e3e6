// One program per journal folder, and no reader in the middle of a pass.
//
// The locks are byte locks of the file system on VELMO.LCK (FileSystem::
// LockByte): on the disk they go with the process, so a killed program
// never blocks the next start and there is no stale lock to clean up.
// Byte 0 is the program lock; byte 1 is the pass lock, written by the
// program for the length of a pass and read by the command-line commands.
#pragma once

#include <string>

#include "store/file_system.h"
#include "store/journal_file_names.h"
#include "store/status.h"

namespace velmo::store {

// Held by the interactive program for its whole life.
class JournalLock {
 public:
  // Fails with errno EWOULDBLOCK when another process holds the folder.
  // Creates VELMO.LCK (mode 0600) when it is missing.
  static Result<JournalLock> Acquire(FileSystem& files, const std::string& journal_dir);

  JournalLock(JournalLock&& other) noexcept;
  JournalLock& operator=(JournalLock&& other) noexcept;
  JournalLock(const JournalLock&) = delete;
  JournalLock& operator=(const JournalLock&) = delete;
  ~JournalLock();

 private:
  JournalLock(FileSystem* files, FileHandle file) : files_(files), file_(file) {}
  FileSystem* files_ = nullptr;
  FileHandle file_;
};

// "A pass is running": taken by the program around the start-up recovery,
// a reorganisation and a password change. Waits while a reader holds the
// shared lock, so that no reader sees a pass half done.
class PassLock {
 public:
  static Result<PassLock> Begin(FileSystem& files, const std::string& journal_dir);

  PassLock(PassLock&& other) noexcept;
  PassLock& operator=(PassLock&& other) noexcept;
  PassLock(const PassLock&) = delete;
  PassLock& operator=(const PassLock&) = delete;
  ~PassLock();

 private:
  PassLock(FileSystem* files, FileHandle file) : files_(files), file_(file) {}
  FileSystem* files_ = nullptr;
  FileHandle file_;
};

// Taken shared by the command-line commands while they read the store:
// blocks while a pass runs. It never creates or writes a file: without
// VELMO.LCK no program has ever run a pass there, and it holds nothing.
class PassReadLock {
 public:
  static Result<PassReadLock> WaitForNoPass(FileSystem& files, const std::string& journal_dir);

  PassReadLock(PassReadLock&& other) noexcept;
  PassReadLock& operator=(PassReadLock&& other) noexcept;
  PassReadLock(const PassReadLock&) = delete;
  PassReadLock& operator=(const PassReadLock&) = delete;
  ~PassReadLock();

  // False when there was no lock file to lock.
  bool held() const { return file_.valid(); }

 private:
  PassReadLock(FileSystem* files, FileHandle file) : files_(files), file_(file) {}
  FileSystem* files_ = nullptr;
  FileHandle file_;
};

}  // namespace velmo::store
