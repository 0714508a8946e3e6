// A file system that forwards every operation but skips the flush of Sync
// and SyncDirectory: the operations still count and can still fail. For
// tests that look at what a killed process or a failing operation leaves
// behind, where every write is with the kernel and flushing to the device
// proves nothing (the power-loss tests look at that); without the flushes
// their hundreds of runs take a fraction of the time.
#pragma once

#include <string>

#include "store/file_system.h"
#include "support/forwarding_file_system.h"

namespace velmo::store {

class FileSystemWithoutFlushes : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  Status Sync(FileHandle) override { return Status::Ok(); }
  Status SyncDirectory(const std::string&) override { return Status::Ok(); }
};

}  // namespace velmo::store
