/*
 * Sits in front of a MemoryFileSystem and forwards every call, keeping a record of what a power
 * cut could undo. For each file id it keeps the writes and truncations since its last Sync, and
 * for each directory the name changes since its last SyncDirectory, on top of a durable snapshot
 * of bytes and names. Each call runs Begin, the forwarded call, its bookkeeping, then End. When
 * the call count reaches cut_after_, End builds one surviving file set per planned cut, puts the
 * first on the disk, and every later call fails with EIO. Restart clears the plan and takes the
 * disk as it then stands to be fully durable.
 */
#include "support/power_loss_file_system.h"

#include <algorithm>
#include <cerrno>

namespace velmo::store {

PowerLossFileSystem::PowerLossFileSystem(MemoryFileSystem& disk)
    : ForwardingFileSystem(disk), disk_(disk) {
  // Whatever the disk holds when it is wrapped counts as already durable.
  MarkAllDurable();
}

void PowerLossFileSystem::MarkAllDurable() {
  durable_bytes_.clear();
  unsynced_.clear();
  durable_names_.clear();
  unsynced_names_.clear();
  for (const auto& [name, id] : disk_.FileIds()) {
    durable_bytes_[id] = disk_.ContentOf(id);
    // Durable names are grouped by DirectoryOf, the unit that SyncDirectory makes durable.
    durable_names_[DirectoryOf(name)][name] = id;
  }
}

void PowerLossFileSystem::NoteNameChange(const std::string& from, const std::string& to,
                                         FileId file) {
  // An empty from records a new name, and an empty to records a removal.
  const std::string source = from.empty() ? "" : MemoryFileSystem::Normalise(from);
  const std::string target = to.empty() ? "" : MemoryFileSystem::Normalise(to);
  // A rename across directories is split into a removal in the source directory and an addition in
  // the target's, so each half survives only by its own directory's sync or cut rule.
  if (!source.empty() && !target.empty() && DirectoryOf(source) != DirectoryOf(target)) {
    unsynced_names_[DirectoryOf(source)].push_back(NameChange{source, "", file});
    unsynced_names_[DirectoryOf(target)].push_back(NameChange{"", target, file});
    return;
  }
  unsynced_names_[DirectoryOf(source.empty() ? target : source)].push_back(
      NameChange{source, target, file});
}

void PowerLossFileSystem::LosePowerEachWay(const std::vector<PowerCut>& cuts) {
  left_each_way_.clear();
  for (const PowerCut& cut : cuts) left_each_way_.push_back(WhatACutLeaves(cut));
  // Every cut's result is kept in left_each_way_ and only the first goes on the disk, so at least
  // one cut is needed.
  disk_.ReplaceFiles(left_each_way_.front());
  power_lost_ = true;
  log_.push_back("(power lost)");
}

PowerLossFileSystem::Files PowerLossFileSystem::WhatACutLeaves(const PowerCut& cut) const {
  const size_t torn_bytes = cut.torn_bytes;
  // A sector size of 0 is taken as 1.
  const size_t sector_size = std::max<size_t>(cut.sector_size, 1);
  // Names start from the durable ones. kKept replays every unsynced change of a directory,
  // kOnlyLastKept only each directory's last one, and any other setting none.
  std::map<std::string, std::map<std::string, FileId>> directories = durable_names_;
  for (const auto& [directory, changes] : unsynced_names_) {
    std::map<std::string, FileId>& names = directories[directory];
    for (size_t i = 0; i < changes.size(); ++i) {
      const bool kept = cut.names == UnsyncedNames::kKept ||
                        (cut.names == UnsyncedNames::kOnlyLastKept && i + 1 == changes.size());
      if (!kept) continue;
      if (!changes[i].from.empty()) names.erase(changes[i].from);
      if (!changes[i].to.empty()) names[changes[i].to] = changes[i].file;
    }
  }
  std::map<std::string, std::string> survivors;
  for (const auto& [directory, names] : directories) {
    for (const auto& [name, id] : names) {
      auto durable = durable_bytes_.find(id);
      // A file that was never synced has no durable bytes and starts empty.
      std::string bytes = durable == durable_bytes_.end() ? std::string() : durable->second;
      // A truncation survives a torn cut when every write before it did.
      size_t budget = torn_bytes;
      auto unsynced = unsynced_.find(id);
      // With no torn bytes only the durable bytes survive; otherwise the unsynced changes are
      // replayed in order against a budget of torn_bytes, which starts afresh for each name.
      if (torn_bytes == 0 || unsynced == unsynced_.end()) {
        survivors[name] = std::move(bytes);
        continue;
      }
      for (const Change& change : unsynced->second) {
        if (change.truncate) {
          bytes.resize(change.offset, '\0');
          continue;
        }
        // A write that fits the budget is kept whole; one that does not is cut back to the last
        // sector boundary and ends the replay. With 512-byte sectors, a 1000-byte write at offset
        // 100 with a budget of 600 keeps 412 bytes, 100 to 511. At offset 600 with a budget of
        // 100, the boundary 512 lies before the offset, so nothing is kept.
        const size_t allowed = std::min(budget, change.bytes.size());
        size_t kept = allowed;
        if (kept < change.bytes.size()) {
          const uint64_t end = (change.offset + kept) / sector_size * sector_size;
          kept = end > change.offset ? static_cast<size_t>(end - change.offset) : 0;
        }
        if (bytes.size() < change.offset + kept) bytes.resize(change.offset + kept, '\0');
        std::copy(change.bytes.begin(), change.bytes.begin() + kept, bytes.begin() + change.offset);
        budget -= allowed;
        if (kept < change.bytes.size()) break;
      }
      survivors[name] = std::move(bytes);
    }
  }
  return survivors;
}

void PowerLossFileSystem::Restart() {
  power_lost_ = false;
  // The disk now holds exactly what the cut left, so that becomes the new durable baseline, with
  // nothing pending.
  count_ = 0;
  cut_after_ = 0;
  each_way_.clear();
  log_.clear();
  MarkAllDurable();
}

Status PowerLossFileSystem::Begin(const char* operation, const std::string& name) {
  // After the cut every call fails with EIO before reaching the disk, and is neither counted nor
  // logged.
  if (power_lost_) return Status::Error(operation, name, EIO);
  ++count_;
  log_.push_back(std::string(operation) + " " + name);
  return Status::Ok();
}

void PowerLossFileSystem::End() {
  // Runs after the forwarded call and its bookkeeping, so the call that reaches the count already
  // has its own unsynced effect recorded, and that effect can be lost.
  if (count_ == cut_after_) LosePowerEachWay(each_way_);
}

Result<FileHandle> PowerLossFileSystem::Open(const std::string& name, OpenMode mode) {
  if (Status dead = Begin("open", name); !dead.ok()) return dead;
  // The ids from before the call tell whether this open made the file.
  const std::map<std::string, FileId> before = disk_.FileIds();
  Result<FileHandle> opened = disk_.Open(name, mode);
  auto existing = before.find(MemoryFileSystem::Normalise(name));
  if (opened.ok() && existing == before.end()) {
    NoteNameChange("", name, disk_.FileIdOf(*opened));
  } else if (opened.ok() && mode == OpenMode::kCreateTruncate) {
    // Truncating an existing file is recorded among its unsynced changes as a truncation to 0.
    unsynced_[existing->second].push_back(Change{true, 0, {}});
  }
  End();
  return opened;
}

Result<size_t> PowerLossFileSystem::ReadAt(FileHandle file, uint64_t offset, uint8_t* data,
                                           size_t length) {
  if (Status dead = Begin("read", NameOf(file)); !dead.ok()) return dead;
  Result<size_t> got = disk_.ReadAt(file, offset, data, length);
  End();
  return got;
}

Status PowerLossFileSystem::WriteAt(FileHandle file, uint64_t offset, const uint8_t* data,
                                    size_t length) {
  if (Status dead = Begin("write", NameOf(file)); !dead.ok()) return dead;
  Status status = disk_.WriteAt(file, offset, data, length);
  if (status.ok()) {
    // The written bytes are copied, so the replay does not depend on the caller's buffer.
    unsynced_[disk_.FileIdOf(file)].push_back(
        Change{false, offset, std::string(reinterpret_cast<const char*>(data), length)});
  }
  End();
  return status;
}

Result<uint64_t> PowerLossFileSystem::Size(FileHandle file) {
  if (Status dead = Begin("size", NameOf(file)); !dead.ok()) return dead;
  Result<uint64_t> size = disk_.Size(file);
  End();
  return size;
}

Status PowerLossFileSystem::Truncate(FileHandle file, uint64_t size) {
  if (Status dead = Begin("truncate", NameOf(file)); !dead.ok()) return dead;
  Status status = disk_.Truncate(file, size);
  if (status.ok()) unsynced_[disk_.FileIdOf(file)].push_back(Change{true, size, {}});
  End();
  return status;
}

Status PowerLossFileSystem::Sync(FileHandle file) {
  if (Status dead = Begin("sync", NameOf(file)); !dead.ok()) return dead;
  Status status = disk_.Sync(file);
  if (status.ok()) {
    const FileId id = disk_.FileIdOf(file);
    // Makes the file's current bytes durable; its names stay pending until their directory is
    // synced.
    durable_bytes_[id] = disk_.ContentOf(id);
    unsynced_.erase(id);
  }
  End();
  return status;
}

Status PowerLossFileSystem::Close(FileHandle file) {
  // The handles died with the machine.
  if (Status dead = Begin("close", NameOf(file)); !dead.ok()) return dead;
  Status status = disk_.Close(file);
  End();
  return status;
}

Status PowerLossFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Status dead = Begin("rename", from + " " + to); !dead.ok()) return dead;
  // The ids from before the call give the id of the moved file, and a rename to the same name
  // records nothing.
  const std::map<std::string, FileId> before = disk_.FileIds();
  Status status = disk_.Rename(from, to);
  auto moved = before.find(MemoryFileSystem::Normalise(from));
  if (status.ok() && moved != before.end() &&
      moved->first != MemoryFileSystem::Normalise(to)) {
    NoteNameChange(from, to, moved->second);
  }
  End();
  return status;
}

Status PowerLossFileSystem::Remove(const std::string& name) {
  if (Status dead = Begin("remove", name); !dead.ok()) return dead;
  Status status = disk_.Remove(name);
  // A removal needs no id, so 0 is passed.
  if (status.ok()) NoteNameChange(name, "", 0);
  End();
  return status;
}

Result<EntryKind> PowerLossFileSystem::Stat(const std::string& name) {
  if (Status dead = Begin("stat", name); !dead.ok()) return dead;
  Result<EntryKind> kind = disk_.Stat(name);
  End();
  return kind;
}

Result<std::vector<std::string>> PowerLossFileSystem::ListDirectory(
    const std::string& directory) {
  if (Status dead = Begin("list", directory); !dead.ok()) return dead;
  Result<std::vector<std::string>> names = disk_.ListDirectory(directory);
  End();
  return names;
}

// Directories are never lost (see above): a new one is durable at once.
Status PowerLossFileSystem::CreateDirectory(const std::string& name) {
  if (Status dead = Begin("mkdir", name); !dead.ok()) return dead;
  Status status = disk_.CreateDirectory(name);
  End();
  return status;
}

Status PowerLossFileSystem::SyncDirectory(const std::string& directory) {
  if (Status dead = Begin("syncdir", directory); !dead.ok()) return dead;
  Status status = disk_.SyncDirectory(directory);
  if (status.ok()) {
    const std::string normalised = MemoryFileSystem::Normalise(directory);
    // The directory's durable names become exactly its current files, and its pending changes are
    // dropped; only this directory's half of a cross-directory rename is settled.
    std::map<std::string, FileId>& names = durable_names_[normalised];
    names.clear();
    unsynced_names_.erase(normalised);
    for (const auto& [name, id] : disk_.FileIds()) {
      if (DirectoryOf(name) == normalised) names[name] = id;
    }
  }
  End();
  return status;
}

Result<NodeInfo> PowerLossFileSystem::Inspect(const std::string& name) {
  if (Status dead = Begin("inspect", name); !dead.ok()) return dead;
  Result<NodeInfo> node = disk_.Inspect(name);
  End();
  return node;
}

Result<std::string> PowerLossFileSystem::ResolvePath(const std::string& name) {
  if (Status dead = Begin("resolve", name); !dead.ok()) return dead;
  Result<std::string> path = disk_.ResolvePath(name);
  End();
  return path;
}

Result<FileHandle> PowerLossFileSystem::CreateTemporary(const std::string& directory,
                                                        const std::string& prefix,
                                                        std::string* name) {
  if (Status dead = Begin("create", directory); !dead.ok()) return dead;
  std::string made;
  // The name is always asked for, because the creation is recorded under it even when the caller
  // passes null.
  Result<FileHandle> created = disk_.CreateTemporary(directory, prefix, &made);
  if (created.ok()) {
    NoteNameChange("", made, disk_.FileIdOf(*created));
    if (name) *name = made;
  }
  End();
  return created;
}

Status PowerLossFileSystem::LockByte(FileHandle file, uint64_t byte, LockKind kind,
                                     LockWait wait) {
  if (Status dead = Begin("lock", NameOf(file)); !dead.ok()) return dead;
  // Locks are only forwarded; a cut does not record them.
  Status status = disk_.LockByte(file, byte, kind, wait);
  End();
  return status;
}

}  // namespace velmo::store
