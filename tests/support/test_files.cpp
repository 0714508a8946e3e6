/*
 * Routes each call to one of two file systems: names under kMemoryRoot go to a process-wide memory
 * file system, and all others go to the real disk. Memory handles are returned raised by
 * kMemoryHandles. Calls that take only a handle use that offset to find the owner again, then
 * lower the handle before passing it on.
 */
#include "support/test_files.h"

#include <cerrno>

#include "support/test_environment.h"

namespace velmo::testing {

// Compares against the root without its trailing slash, then requires the name to end there or go
// on with a slash: "/velmo-memory" and "/velmo-memory/a" match, "/velmo-memoryX" does not.
bool InMemory(const std::string& name) {
  static const std::string root = kMemoryRoot;
  return name.compare(0, root.size() - 1, root, 0, root.size() - 1) == 0 &&
         (name.size() == root.size() - 1 || name[root.size() - 1] == '/');
}

// Only a successful memory open has its handle raised; errors pass through unchanged.
store::Result<store::FileHandle> TestFileSystem::Open(const std::string& name,
                                                      store::OpenMode mode) {
  return Outer(name, For(name).Open(name, mode));
}

store::Result<size_t> TestFileSystem::ReadAt(store::FileHandle file, uint64_t offset,
                                             uint8_t* data, size_t length) {
  return Owner(file).ReadAt(Inner(file), offset, data, length);
}

store::Status TestFileSystem::WriteAt(store::FileHandle file, uint64_t offset, const uint8_t* data,
                                      size_t length) {
  return Owner(file).WriteAt(Inner(file), offset, data, length);
}

store::Result<uint64_t> TestFileSystem::Size(store::FileHandle file) {
  return Owner(file).Size(Inner(file));
}

store::Status TestFileSystem::Truncate(store::FileHandle file, uint64_t size) {
  return Owner(file).Truncate(Inner(file), size);
}

store::Status TestFileSystem::Sync(store::FileHandle file) { return Owner(file).Sync(Inner(file)); }

store::Status TestFileSystem::Close(store::FileHandle file) {
  return Owner(file).Close(Inner(file));
}

store::Status TestFileSystem::Rename(const std::string& from, const std::string& to) {
  // Refused before either side sees the call, so neither file system is touched.
  if (InMemory(from) != InMemory(to)) return store::Status::Error("rename", from, EXDEV);
  return For(from).Rename(from, to);
}

store::Status TestFileSystem::Remove(const std::string& name) { return For(name).Remove(name); }

store::Result<store::EntryKind> TestFileSystem::Stat(const std::string& name) {
  return For(name).Stat(name);
}

store::Result<std::vector<std::string>> TestFileSystem::ListDirectory(
    const std::string& directory) {
  return For(directory).ListDirectory(directory);
}

store::Status TestFileSystem::SyncDirectory(const std::string& directory) {
  return For(directory).SyncDirectory(directory);
}

store::Status TestFileSystem::CreateDirectory(const std::string& name) {
  return For(name).CreateDirectory(name);
}

store::Result<store::NodeInfo> TestFileSystem::Inspect(const std::string& name) {
  return For(name).Inspect(name);
}

store::Result<std::string> TestFileSystem::ResolvePath(const std::string& name) {
  return For(name).ResolvePath(name);
}

store::Result<store::FileHandle> TestFileSystem::CreateTemporary(const std::string& directory,
                                                                 const std::string& prefix,
                                                                 std::string* name) {
  // The directory decides both where the file is made and whether its handle is raised.
  return Outer(directory, For(directory).CreateTemporary(directory, prefix, name));
}

store::Status TestFileSystem::LockByte(store::FileHandle file, uint64_t byte,
                                       store::LockKind kind, store::LockWait wait) {
  return Owner(file).LockByte(Inner(file), byte, kind, wait);
}

std::string TestFileSystem::NameOf(store::FileHandle file) const {
  // Picks the owner itself because Owner is not const.
  const store::FileSystem& owner =
      IsMemory(file) ? static_cast<const store::FileSystem&>(memory_) : disk_;
  return owner.NameOf(Inner(file));
}

store::MemoryFileSystem& TestMemory() {
  // A function-local static: one memory file system shared by every test in the process.
  static store::MemoryFileSystem memory;
  return memory;
}

store::FileSystem& TestFiles() {
  // Built on first use from the shared memory system and the process-wide disk.
  static TestFileSystem files(TestMemory(), DiskFiles());
  return files;
}

}  // namespace velmo::testing
