/*
 * Keeps a whole file system in memory: a set of directory paths, a map from normalised name to
 * shared File records (id plus bytes), and a map of open handles, each holding a shared pointer to
 * its File. Every path goes through Normalise first, and most name-based calls check ParentError
 * before looking the name up, so errors come out in a fixed order. Because handles share the File
 * and not the name, Rename and Remove change only files_, and an open handle keeps reading and
 * writing the same bytes. Handles and file ids come from counters that only count up, so a closed
 * handle or a replaced file never matches a new one.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmo::store {

// The root and the current directory exist from the start, and they are the two that
// RemoveDirectory refuses to remove.
MemoryFileSystem::MemoryFileSystem() : directories_{"/", "."} {}

// Splits on '/', drops empty and "." parts and joins the rest with single slashes, keeping one
// leading slash for an absolute path; ".." is kept as an ordinary part. For example "/a//./b/"
// gives "/a/b", "./a" gives "a", and "" or "./" gives ".".
std::string MemoryFileSystem::Normalise(const std::string& path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::string result = absolute ? "/" : "";
  size_t start = 0;
  // The bound is <= so that the part after the last slash is read; slash becomes size() there, and
  // start then passes the end.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") {
      // A slash goes in only between parts, so the leading "/" of an absolute path is not doubled.
      if (!result.empty() && result.back() != '/') result += '/';
      result += part;
    }
    start = slash + 1;
  }
  return result.empty() ? "." : result;
}

void MemoryFileSystem::MakeDirectory(const std::string& path) {
  std::string normalised = Normalise(path);
  // Inserts each prefix that ends before a slash, searching from index 1 so the leading slash of
  // an absolute path gives no empty prefix: "/a/b/c" adds "/a" and "/a/b", then the whole path is
  // added after the loop. Directories that already exist are left as they are.
  for (size_t slash = normalised.find('/', 1); slash != std::string::npos;
       slash = normalised.find('/', slash + 1)) {
    directories_.insert(normalised.substr(0, slash));
  }
  directories_.insert(normalised);
}

bool MemoryFileSystem::RemoveDirectory(const std::string& path) {
  const std::string normalised = Normalise(path);
  // Refused for the root, the current directory and any name that is not a directory, which
  // includes the name of a file.
  if (normalised == "/" || normalised == "." || !directories_.count(normalised)) return false;
  // Not empty means that some file, or some other directory, has this one as its DirectoryOf; the
  // second loop skips the directory itself.
  for (const auto& [name, file] : files_) {
    if (DirectoryOf(name) == normalised) return false;
  }
  for (const std::string& directory : directories_) {
    if (directory != normalised && DirectoryOf(directory) == normalised) return false;
  }
  directories_.erase(normalised);
  return true;
}

void MemoryFileSystem::SetFile(const std::string& name, std::string content) {
  std::string normalised = Normalise(name);
  // Parents are made first, as with mkdir -p, so set-up can name a file deep in a tree that does
  // not exist yet.
  MakeDirectory(DirectoryOf(normalised));
  auto& file = files_[normalised];
  // An existing File is kept and only its bytes are replaced, so its id and any open handles stay;
  // a new name gets the next id.
  if (!file) file = std::make_shared<File>(File{next_id_++, {}});
  file->bytes = std::move(content);
}

std::map<std::string, std::string> MemoryFileSystem::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& [name, file] : files_) files[name] = file->bytes;
  return files;
}

void MemoryFileSystem::ReplaceFiles(const std::map<std::string, std::string>& files) {
  // Clearing both maps first means every file comes back as a new File with a new id, and old
  // handles find nothing; read-only marks and directories are not touched.
  files_.clear();
  open_.clear();
  for (const auto& [name, bytes] : files) SetFile(name, bytes);
}

MemoryFileSystem::FileId MemoryFileSystem::FileIdOf(FileHandle file) const {
  const OpenFile* open = Find(file);
  // Ids start at 1, so 0 never names a real file.
  return open ? open->file->id : 0;
}

std::map<std::string, MemoryFileSystem::FileId> MemoryFileSystem::FileIds() const {
  std::map<std::string, FileId> ids;
  for (const auto& [name, file] : files_) ids[name] = file->id;
  return ids;
}

std::string MemoryFileSystem::ContentOf(FileId id) const {
  // Named files are searched first, then open handles, so the bytes of a file that is still open
  // after being removed or renamed over are found too; an unknown id gives an empty string.
  for (const auto& [name, file] : files_) {
    if (file->id == id) return file->bytes;
  }
  for (const auto& [handle, open] : open_) {
    if (open.file->id == id) return open.file->bytes;
  }
  return {};
}

int MemoryFileSystem::ParentError(const std::string& normalised) const {
  const std::string parent = DirectoryOf(normalised);
  // Walks every prefix of the parent, from its first component to the whole parent: for a parent
  // "/a/b" it checks "/a", then "/a/b". A file on the way gives ENOTDIR before a missing directory
  // gives ENOENT. The loop ends only through a return, and the last return comes once the whole
  // parent has passed.
  for (size_t slash = parent.find('/', 1);; slash = parent.find('/', slash + 1)) {
    std::string prefix = slash == std::string::npos ? parent : parent.substr(0, slash);
    if (files_.count(prefix)) return ENOTDIR;
    if (!directories_.count(prefix)) return ENOENT;
    if (slash == std::string::npos) return 0;
  }
}

const MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileHandle file) const {
  auto found = open_.find(file.id);
  return found == open_.end() ? nullptr : &found->second;
}

// Checks run in this order: a directory name (EISDIR), a bad path to it, an existing file with
// kCreateNew (EEXIST), an existing read-only file opened for anything but reading (EACCES), then a
// missing file with a mode that does not create (ENOENT). Any other mode on a missing name creates
// an empty file.
Result<FileHandle> MemoryFileSystem::Open(const std::string& name, OpenMode mode) {
  const std::string normalised = Normalise(name);
  if (directories_.count(normalised)) return Status::Error("open", name, EISDIR);
  if (int error = ParentError(normalised)) return Status::Error("open", name, error);
  auto found = files_.find(normalised);
  if (found != files_.end() && mode == OpenMode::kCreateNew) {
    return Status::Error("open", name, EEXIST);
  }
  if (found != files_.end() && mode != OpenMode::kRead && read_only_.count(normalised)) {
    return Status::Error("open", name, EACCES);
  }
  if (found == files_.end()) {
    if (mode == OpenMode::kRead || mode == OpenMode::kReadWrite) {
      return Status::Error("open", name, ENOENT);
    }
    found = files_.emplace(normalised, std::make_shared<File>(File{next_id_++, {}})).first;
  } else if (mode == OpenMode::kCreateTruncate) {
    // Truncation clears the shared bytes, so every other open handle on the file sees it empty as
    // well.
    found->second->bytes.clear();
  }
  const int handle = next_handle_++;
  // The handle keeps the name as the caller spelled it, for NameOf, and is writable for every mode
  // except kRead; handle numbers start at 3 and are never reused.
  open_[handle] = OpenFile{name, found->second, mode != OpenMode::kRead, {}};
  return FileHandle{handle};
}

Result<size_t> MemoryFileSystem::ReadAt(FileHandle file, uint64_t offset, uint8_t* data,
                                        size_t length) {
  const OpenFile* open = Find(file);
  if (!open) return Status::Error("read", NameOf(file), EBADF);
  const std::string& bytes = open->file->bytes;
  // Reading at or past the end gives 0 bytes, not an error.
  if (offset >= bytes.size()) return size_t{0};
  // For a 10-byte file, offset 8 and length 5 give 2.
  size_t got = std::min<uint64_t>(length, bytes.size() - offset);
  if (got > 0) std::memcpy(data, bytes.data() + offset, got);
  return got;
}

Status MemoryFileSystem::WriteAt(FileHandle file, uint64_t offset, const uint8_t* data,
                                 size_t length) {
  const OpenFile* open = Find(file);
  if (!open || !open->writable) return Status::Error("write", NameOf(file), EBADF);
  std::string& bytes = open->file->bytes;
  // Writing past the end grows the file with zero bytes: a 4-byte file given 2 bytes at offset 6
  // becomes 8 bytes long, with bytes 4 and 5 zero.
  if (bytes.size() < offset + length) bytes.resize(offset + length, '\0');
  if (length > 0) std::memcpy(bytes.data() + offset, data, length);
  return Status::Ok();
}

Result<uint64_t> MemoryFileSystem::Size(FileHandle file) {
  const OpenFile* open = Find(file);
  if (!open) return Status::Error("stat", NameOf(file), EBADF);
  return static_cast<uint64_t>(open->file->bytes.size());
}

Status MemoryFileSystem::Truncate(FileHandle file, uint64_t size) {
  const OpenFile* open = Find(file);
  if (!open) return Status::Error("truncate", NameOf(file), EBADF);
  // ftruncate(2) on a descriptor not open for writing.
  if (!open->writable) return Status::Error("truncate", NameOf(file), EINVAL);
  // Growing fills with zero bytes and shrinking drops the tail; every handle on the file sees the
  // new size.
  open->file->bytes.resize(size, '\0');
  return Status::Ok();
}

Status MemoryFileSystem::Sync(FileHandle file) {
  // Nothing is buffered here, so only the handle is checked.
  if (!Find(file)) return Status::Error("sync", NameOf(file), EBADF);
  return Status::Ok();
}

Status MemoryFileSystem::Close(FileHandle file) {
  // Erasing the handle also drops every byte lock it held; the name is not looked up, so the error
  // says "?".
  if (open_.erase(file.id) == 0) return Status::Error("close", "?", EBADF);
  return Status::Ok();
}

Status MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::string source = Normalise(from);
  const std::string target = Normalise(to);
  // The parents of both paths are checked first, and each error names the source.
  if (int error = ParentError(source)) return Status::Error("rename", from, error);
  if (int error = ParentError(target)) return Status::Error("rename", from, error);
  auto found = files_.find(source);
  if (found == files_.end()) {
    // Directories are never renamed by the journal; only say what is wrong.
    return Status::Error("rename", from, directories_.count(source) ? ENOTSUP : ENOENT);
  }
  // A directory in the target's place is refused; a file there is replaced when the moved File is
  // stored under its name.
  if (directories_.count(target)) return Status::Error("rename", from, EISDIR);
  // Renaming a file to its own name changes nothing.
  if (source == target) return Status::Ok();
  // The File moves as a shared pointer, so open handles keep reaching it and its id stays; handles
  // on a replaced target keep the old File.
  std::shared_ptr<File> file = found->second;
  files_.erase(found);
  files_[target] = std::move(file);
  return Status::Ok();
}

Status MemoryFileSystem::Remove(const std::string& name) {
  const std::string normalised = Normalise(name);
  if (directories_.count(normalised)) return Status::Error("remove", name, EISDIR);
  if (int error = ParentError(normalised)) return Status::Error("remove", name, error);
  // Only the name goes; open handles still hold the File and can read and write it.
  if (files_.erase(normalised) == 0) return Status::Error("remove", name, ENOENT);
  return Status::Ok();
}

Result<EntryKind> MemoryFileSystem::Stat(const std::string& name) {
  const std::string normalised = Normalise(name);
  if (directories_.count(normalised)) return EntryKind::kDirectory;
  // A name under a broken path is reported as missing rather than as an error.
  if (ParentError(normalised) == 0 && files_.count(normalised)) return EntryKind::kFile;
  return EntryKind::kMissing;
}

Result<std::vector<std::string>> MemoryFileSystem::ListDirectory(const std::string& directory) {
  const std::string normalised = Normalise(directory);
  if (files_.count(normalised)) return Status::Error("list", directory, ENOTDIR);
  if (!directories_.count(normalised)) {
    int error = ParentError(normalised);
    return Status::Error("list", directory, error ? error : ENOENT);
  }
  std::vector<std::string> names;
  // Keeps the paths whose DirectoryOf is this directory, leaving the directory itself out, and
  // adds only the last component of each.
  auto add_child = [&](const std::string& path) {
    if (path != normalised && DirectoryOf(path) == normalised) {
      size_t slash = path.find_last_of('/');
      names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
  };
  for (const auto& [path, file] : files_) add_child(path);
  for (const std::string& path : directories_) add_child(path);
  // Files and directories are listed together in one sorted order.
  std::sort(names.begin(), names.end());
  return names;
}

Status MemoryFileSystem::SyncDirectory(const std::string& directory) {
  const std::string normalised = Normalise(directory);
  if (!directories_.count(normalised)) {
    // A file gives ENOTDIR; otherwise the path error is used, or ENOENT when the path itself is
    // fine.
    int error = files_.count(normalised) ? ENOTDIR : ParentError(normalised);
    return Status::Error("open", directory, error ? error : ENOENT);
  }
  return Status::Ok();
}

Status MemoryFileSystem::CreateDirectory(const std::string& name) {
  const std::string normalised = Normalise(name);
  // Only the last component is made, unlike MakeDirectory: a name already taken by a file or a
  // directory gives EEXIST, and a missing parent is an error.
  if (directories_.count(normalised) || files_.count(normalised)) {
    return Status::Error("mkdir", name, EEXIST);
  }
  if (int error = ParentError(normalised)) return Status::Error("mkdir", name, error);
  directories_.insert(normalised);
  return Status::Ok();
}

Result<NodeInfo> MemoryFileSystem::Inspect(const std::string& name) {
  const std::string normalised = Normalise(name);
  NodeInfo node;
  if (directories_.count(normalised)) {
    node.kind = NodeKind::kDirectory;
  } else if (ParentError(normalised) == 0 && files_.count(normalised)) {
    node.kind = NodeKind::kFile;
  } else {
    // A missing name gives a default-built NodeInfo, not an error.
    return node;
  }
  // Directories can be marked read-only too; the mark is looked up by normalised name.
  node.writable = read_only_.count(normalised) == 0;
  return node;
}

Result<std::string> MemoryFileSystem::ResolvePath(const std::string& name) {
  // A relative name stays relative: this file system's current directory
  // has no other name.
  const std::string normalised = Normalise(name);
  const bool absolute = !normalised.empty() && normalised.front() == '/';
  // ".." takes the part before it away.
  std::string resolved;
  // An absolute path starts after its leading slash, and resolved stays empty until the first part
  // adds "/".
  size_t start = absolute ? 1 : 0;
  while (start <= normalised.size()) {
    size_t slash = normalised.find('/', start);
    if (slash == std::string::npos) slash = normalised.size();
    const std::string part = normalised.substr(start, slash - start);
    // Every name on the way must be a directory, as the kernel walks it.
    if (!part.empty() && !resolved.empty() && !directories_.count(resolved)) {
      return Status::Error("resolve", name, files_.count(resolved) ? ENOTDIR : ENOENT);
    }
    // A ".." above the top leaves resolved empty, so it stays at the root: "/a/../b" walks "/a",
    // goes back to empty, then gives "/b"; "a/.." ends empty and becomes ".".
    if (part == "..") {
      const size_t last = resolved.rfind('/');
      resolved.erase(last == std::string::npos ? 0 : last);
    } else if (!part.empty()) {
      if (absolute || !resolved.empty()) resolved.push_back('/');
      resolved.append(part);
    }
    start = slash + 1;
  }
  // An empty result becomes the root or the current directory.
  if (resolved.empty()) resolved.push_back(absolute ? '/' : '.');
  // The last part is never walked into, so it may be a file; only its existence is checked.
  if (!directories_.count(resolved) && !files_.count(resolved)) {
    return Status::Error("resolve", name, ENOENT);
  }
  return resolved;
}

// The mark is kept by normalised name and does not need the name to exist; only Open of an
// existing file and Inspect consult it.
void MemoryFileSystem::SetReadOnly(const std::string& name, bool read_only) {
  if (read_only) {
    read_only_.insert(Normalise(name));
  } else {
    read_only_.erase(Normalise(name));
  }
}

Result<FileHandle> MemoryFileSystem::CreateTemporary(const std::string& directory,
                                                     const std::string& prefix,
                                                     std::string* name) {
  const std::string folder = Normalise(directory);
  if (!directories_.count(folder)) {
    int error = files_.count(folder) ? ENOTDIR : ParentError(folder);
    return Status::Error("create", directory, error ? error : ENOENT);
  }
  std::string path;
  do {
    // The counter is zero-padded to six digits: 7 gives "000007", so prefix "tmp" in "/j" gives
    // "/j/tmp000007"; a number of more than six digits gets no padding. One counter serves every
    // directory and only counts up, and taken names are skipped.
    std::string number = std::to_string(next_temporary_++);
    path = Normalise(folder + "/" + prefix + std::string(6 - std::min<size_t>(number.size(), 6), '0') +
                     number);
  } while (files_.count(path) || directories_.count(path));
  // The new file is empty, its handle is writable, and the handle is named by the normalised path.
  files_.emplace(path, std::make_shared<File>(File{next_id_++, {}}));
  const int handle = next_handle_++;
  open_[handle] = OpenFile{path, files_[path], true, {}};
  if (name) *name = path;
  return FileHandle{handle};
}

// Locks are held per exact byte by each handle. Only other handles on the same File can conflict,
// and only when either lock is exclusive, so two shared locks coexist. Locking a byte again
// through the same handle replaces its kind.
Status MemoryFileSystem::LockByte(FileHandle file, uint64_t byte, LockKind kind, LockWait wait) {
  auto found = open_.find(file.id);
  if (found == open_.end()) return Status::Error("lock", "?", EBADF);
  for (const auto& [handle, other] : open_) {
    if (handle == file.id || other.file != found->second.file) continue;
    auto held = other.locks.find(byte);
    if (held == other.locks.end()) continue;
    if (kind == LockKind::kExclusive || held->second == LockKind::kExclusive) {
      // Any other wait kind gets EWOULDBLOCK, and no lock is taken on either error.
      return Status::Error("lock", found->second.name,
                           wait == LockWait::kUntilFree ? EDEADLK : EWOULDBLOCK);
    }
  }
  found->second.locks[byte] = kind;
  return Status::Ok();
}

std::string MemoryFileSystem::NameOf(FileHandle file) const {
  const OpenFile* open = Find(file);
  // The name is the spelling given to Open, or the temporary's normalised path; a stale handle
  // gives "?".
  return open ? open->name : std::string("?");
}

}  // namespace velmo::store
