// A layer over a MemoryFileSystem that knows what a power cut would keep:
// each file's bytes as of its last Sync and each directory's names as of its
// last SyncDirectory. Everything else is what the page cache held and is
// gone when the power goes:
//   - bytes written or truncated since the file's last Sync (a file never
//     synced is empty);
//   - names created, renamed or removed since the directory's last
//     SyncDirectory: a new file disappears, a removed one comes back with
//     its durable bytes, a rename not made durable reverts.
// A torn cut keeps the first `torn_bytes` bytes of each file's unsynced
// writes (in the order they were made) instead of none, as a disk that had
// written part of its cache back does. A write is torn only at a multiple of
// `sector_size` in the file: 1 tears anywhere; 512 models a disk that writes
// each sector whole, which is what lets a 32-byte index record, never
// crossing a sector, be replaced in place.
//
// Nothing orders the name changes a directory has not synced yet: a file
// system may have written any of them. Besides losing them all, a cut can
// keep them all (names survive, unsynced bytes do not: the empty file under
// a renamed name) or keep only the last one of each directory (a later change
// durable, an earlier one lost).
//
// A test lets the operation under test run through the layer and cuts the
// power after its Nth file operation; from then on every call fails with EIO
// without reaching the disk (the process is as dead as the machine). Then it
// restarts the machine and looks at what the next start finds:
//
//   MemoryFileSystem disk;  // with the store set up on it
//   PowerLossFileSystem power(disk);
//   power.CutPowerAfter(n);
//   context.files = &power;
//   Status saved = SaveEntry(context, entry);  // power lost after operation n
//   power.Restart();                           // disk holds what survived
//   RecoverStore(power, dir);
//
// Whatever is on the disk when the layer is made (or restarted) counts as
// durable. Directories themselves are never lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"

namespace velmo::store {

// What of the unsynced state a cut keeps.
enum class UnsyncedNames { kLost, kKept, kOnlyLastKept };
struct PowerCut {
  size_t torn_bytes = 0;   // of each file's unsynced writes
  size_t sector_size = 1;  // a write is torn only at a multiple of this
  UnsyncedNames names = UnsyncedNames::kLost;
};

class PowerLossFileSystem : public ForwardingFileSystem {
 public:
  explicit PowerLossFileSystem(MemoryFileSystem& disk);

  // Operations count from 1 since construction or Restart(); every call but
  // NameOf counts, failed ones too. The power goes right after operation
  // `operation` has reached the disk; 0 never.
  void CutPowerAfter(int operation, const PowerCut& cut) { CutPowerEachWayAfter(operation, {cut}); }
  void CutPowerAfter(int operation, size_t torn_bytes = 0) {
    CutPowerAfter(operation, PowerCut{torn_bytes});
  }
  // Cuts the power now.
  void LosePower(const PowerCut& cut) { LosePowerEachWay({cut}); }
  void LosePower(size_t torn_bytes = 0) { LosePower(PowerCut{torn_bytes}); }

  // Everything up to a cut is the same whatever the cut keeps: these note,
  // when the power goes, what each kind of cut of `cuts` would leave on the
  // disk (TakeWhatEachCutLeft), and leave the disk as the first one does.
  // `cuts` must not be empty.
  using Files = std::map<std::string, std::string>;
  void CutPowerEachWayAfter(int operation, std::vector<PowerCut> cuts) {
    cut_after_ = operation;
    each_way_ = std::move(cuts);
  }
  void LosePowerEachWay(const std::vector<PowerCut>& cuts);
  // The disk as each kind of cut left it, in the order of `cuts`.
  std::vector<Files> TakeWhatEachCutLeft() { return std::move(left_each_way_); }
  // What a cut of this kind would leave on the disk now.
  Files WhatACutLeaves(const PowerCut& cut) const;
  // The machine starts again: calls reach the disk again, what the disk holds
  // now counts as durable, the count and the log start afresh.
  void Restart();

  bool power_lost() const { return power_lost_; }
  int operation_count() const { return count_; }
  // One line per operation, "write /j/03_1994.TXT", for test failure output.
  const std::vector<std::string>& log() const { return log_; }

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
  Result<NodeInfo> Inspect(const std::string& name) override;
  Result<std::string> ResolvePath(const std::string& name) override;
  Result<FileHandle> CreateTemporary(const std::string& directory, const std::string& prefix,
                                     std::string* name) override;
  // Locks live in the process, not on the disk: a cut loses them with the
  // handles, and nothing of them is kept.
  Status LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) override;

 private:
  using FileId = MemoryFileSystem::FileId;
  // A write since the last Sync, or a truncation (`truncate`, to `offset`).
  struct Change {
    bool truncate = false;
    uint64_t offset = 0;
    std::string bytes;
  };

  // A name change not yet made durable; a rename within one directory is
  // one change, `from` and `to` both set.
  struct NameChange {
    std::string from;  // the name that goes, or empty
    std::string to;    // the name that comes, or empty
    FileId file = 0;
  };

  void NoteNameChange(const std::string& from, const std::string& to, FileId file);
  // EIO once the power is gone; else counts the call.
  Status Begin(const char* operation, const std::string& name);
  // Cuts the power when the call just made was the one to cut after.
  void End();
  // Takes everything on the disk as durable.
  void MarkAllDurable();

  MemoryFileSystem& disk_;
  std::map<FileId, std::string> durable_bytes_;  // a file not here was never synced
  std::map<FileId, std::vector<Change>> unsynced_;
  std::map<std::string, std::map<std::string, FileId>> durable_names_;  // by directory
  std::map<std::string, std::vector<NameChange>> unsynced_names_;     // by directory

  int count_ = 0;
  int cut_after_ = 0;
  std::vector<PowerCut> each_way_;  // the kinds of the cut to come
  std::vector<Files> left_each_way_;
  bool power_lost_ = false;
  std::vector<std::string> log_;
};

}  // namespace velmo::store
