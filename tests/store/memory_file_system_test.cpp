/*
 * Runs one fixed script of file calls, errors included, against the POSIX file system in a
 * temporary directory and against the in-memory one. Each call is logged with its error text and
 * its results, and the two logs must match line for line. Each step depends on the state that the
 * earlier steps left, so the order of the calls is part of the test. A second test checks how the
 * in-memory system keys and normalises relative and absolute names.
 */
#include "support/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "posix/posix_file_system.h"
#include "temp_directory.h"

namespace velmo::store {
namespace {

using testing::TempDirectory;

// Points into the argument's buffer; each call passes a temporary that lives until the enclosing
// WriteAt returns.
const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// Runs one script of calls, mistakes included, and writes down what each
// returned; the in-memory file system must write down the same lines as the
// real one. `make_directory` makes a subdirectory the way each can.
std::vector<std::string> RunScript(FileSystem& files, const std::string& root,
                                   const std::function<void(const std::string&)>& make_directory) {
  std::vector<std::string> log;
  auto note = [&](const std::string& what, const Status& status) {
    // Logs the strerror text, so both systems must fail with the same errno and not just both
    // fail.
    log.push_back(what + ": " + (status.ok() ? "ok" : std::strerror(status.error())));
  };
  auto open = [&](const std::string& name, OpenMode mode) {
    Result<FileHandle> opened = files.Open(root + name, mode);
    note("open " + name + " " + std::to_string(static_cast<int>(mode)), opened.status());
    // A failed open yields a default handle, and later calls on that handle are logged as well.
    return opened.ok() ? *opened : FileHandle{};
  };
  auto read = [&](FileHandle file, uint64_t offset, size_t length) {
    // The buffer is filled with '?' and cut to the reported count, so only bytes that were read
    // reach the log.
    std::string buffer(length, '?');
    Result<size_t> got = files.ReadAt(file, offset, reinterpret_cast<uint8_t*>(buffer.data()),
                                      length);
    note("read", got.status());
    if (got.ok()) log.push_back("  \"" + buffer.substr(0, *got) + "\"");
  };
  auto size = [&](FileHandle file) {
    Result<uint64_t> got = files.Size(file);
    note("size", got.status());
    if (got.ok()) log.push_back("  " + std::to_string(*got));
  };
  auto stat = [&](const std::string& name) {
    Result<EntryKind> kind = files.Stat(root + name);
    note("stat " + name, kind.status());
    if (kind.ok()) log.push_back("  " + std::to_string(static_cast<int>(*kind)));
  };
  auto inspect = [&](const std::string& name) {
    Result<NodeInfo> node = files.Inspect(root + name);
    note("inspect " + name, node.status());
    if (node.ok()) {
      log.push_back("  " + std::to_string(static_cast<int>(node->kind)) +
                    (node->writable ? " writable" : ""));
    }
  };
  auto resolve = [&](const std::string& name) {
    Result<std::string> path = files.ResolvePath(root + name);
    note("resolve " + name, path.status());
    // Drops the root prefix, keeping its last character, so the log does not depend on where the
    // directory lies; min keeps substr from throwing on a shorter result.
    if (path.ok()) log.push_back("  " + path->substr(std::min(path->size(), root.size() - 1)));
  };
  auto list = [&](const std::string& name) {
    Result<std::vector<std::string>> names = files.ListDirectory(root + name);
    note("list " + name, names.status());
    if (names.ok()) {
      for (const std::string& entry : *names) log.push_back("  " + entry);
    }
  };

  // Both opens come before the file exists, so each logs the error for a missing name.
  open("a", OpenMode::kRead);
  open("a", OpenMode::kReadWrite);
  FileHandle a = open("a", OpenMode::kOpenOrCreate);
  EXPECT_EQ(files.NameOf(a), root + "a");
  note("write", files.WriteAt(a, 0, Bytes("hello"), 5));
  // Writes at 8 into a 5-byte file, leaving a gap; the size should then read 8 + 2 = 10.
  note("write past the end", files.WriteAt(a, 8, Bytes("xy"), 2));
  size(a);
  read(a, 3, 20);
  read(a, 50, 4);
  // Shrinking to 4 and then growing to 6 shows whether the grown bytes come back as zeros.
  note("truncate", files.Truncate(a, 4));
  read(a, 0, 20);
  note("truncate longer", files.Truncate(a, 6));
  read(a, 0, 20);
  note("sync", files.Sync(a));
  FileHandle reader = open("a", OpenMode::kRead);
  // The handle is read-only, so the write and the truncate through it must fail.
  note("write read-only", files.WriteAt(reader, 0, Bytes("x"), 1));
  note("truncate read-only", files.Truncate(reader, 0));
  // Reopening with truncation while reader and a are open; size(reader) shows the effect through
  // an older handle.
  FileHandle emptied = open("a", OpenMode::kCreateTruncate);
  size(reader);
  note("close", files.Close(emptied));
  note("write again", files.WriteAt(a, 0, Bytes("kept"), 4));
  // A handle follows its file through a rename and a removal.
  note("rename a b", files.Rename(root + "a", root + "b"));
  stat("a");
  stat("b");
  // reader was opened under the old name and is read after the rename.
  read(reader, 0, 10);
  note("remove b", files.Remove(root + "b"));
  read(a, 0, 10);
  note("close", files.Close(a));
  note("close", files.Close(reader));
  // b is gone, so the second remove must fail the same way on both systems.
  note("remove b again", files.Remove(root + "b"));
  note("rename missing", files.Rename(root + "none", root + "c"));

  // Rename over an existing name replaces it.
  FileHandle c = open("c", OpenMode::kCreateTruncate);
  note("write", files.WriteAt(c, 0, Bytes("from c"), 6));
  note("close", files.Close(c));
  FileHandle d = open("d", OpenMode::kCreateTruncate);
  note("write", files.WriteAt(d, 0, Bytes("from d, longer"), 14));
  note("rename c d", files.Rename(root + "c", root + "d"));
  // d was opened before c replaced it and d2 after, so the two reads show which file each handle
  // reaches.
  read(d, 0, 20);
  note("close", files.Close(d));
  FileHandle d2 = open("d", OpenMode::kRead);
  read(d2, 0, 20);
  note("close", files.Close(d2));

  // Directories and files in the wrong places.
  make_directory(root + "sub");
  open("sub", OpenMode::kRead);
  open("sub", OpenMode::kOpenOrCreate);
  open("none/x", OpenMode::kOpenOrCreate);
  // d is a plain file, so d/x asks for a file under a non-directory.
  open("d/x", OpenMode::kOpenOrCreate);
  FileHandle nested = open("sub/e", OpenMode::kOpenOrCreate);
  note("close", files.Close(nested));
  note("rename d sub", files.Rename(root + "d", root + "sub"));
  note("rename into missing", files.Rename(root + "d", root + "none/d"));
  note("remove sub", files.Remove(root + "sub"));
  note("remove d/x", files.Remove(root + "d/x"));
  // The empty name is the root itself; trailing and doubled separators must resolve as on disk.
  stat("");
  stat("sub/");
  stat("sub//e");
  stat("d/x");
  stat("none/x");
  list("");
  list("sub/");
  list("./sub");
  list("d");
  list("none");
  note("syncdir", files.SyncDirectory(root + "sub"));
  note("syncdir missing", files.SyncDirectory(root + "none"));
  // Moves the empty sub/e onto d through a dot segment; the two listings show where it ended up.
  note("rename sub/e d", files.Rename(root + "sub/e", root + "./d"));
  list("");
  list("sub");

  // A name that must be new; what a name is; where it leads.
  open("d", OpenMode::kCreateNew);
  FileHandle fresh = open("fresh", OpenMode::kCreateNew);
  note("close", files.Close(fresh));
  note("remove fresh", files.Remove(root + "fresh"));
  for (const char* name : {"", "d", "sub", "none", "none/x", "d/x"}) inspect(name);
  // Mixes dot-dot, dot and doubled separators, including a dot-dot after a missing directory.
  for (const char* name : {"", "sub/../d", "./sub//", "none", "sub/none/.."}) resolve(name);
  return log;
}

TEST(MemoryFileSystem, AnswersEveryCallAsThePosixFileSystemDoes) {
  TempDirectory dir{testing::kOnDisk};
  PosixFileSystem posix;
  std::vector<std::string> real = RunScript(posix, dir.path(), [](const std::string& path) {
    std::filesystem::create_directory(path);
  });
  MemoryFileSystem memory;
  // The script expects its root to exist, so the in-memory system needs it made first.
  memory.MakeDirectory(dir.path());
  std::vector<std::string> modelled =
      RunScript(memory, dir.path(), [&](const std::string& path) { memory.MakeDirectory(path); });
  // Compares up to the shorter log so that the first differing line is reported by its index; the
  // length check follows.
  for (size_t i = 0; i < std::min(real.size(), modelled.size()); ++i) {
    EXPECT_EQ(modelled[i], real[i]) << "line " << i;
  }
  EXPECT_EQ(modelled.size(), real.size());
  // After the script, d is the only file left, and it is empty.
  EXPECT_EQ(memory.Files().size(), 1u);
  EXPECT_EQ(memory.Files().at(dir / "d"), "");
}

TEST(MemoryFileSystem, RelativeNamesLiveInTheCurrentDirectory) {
  MemoryFileSystem memory;
  memory.SetFile("x.txt", "eins");
  memory.SetFile("/abs/y.txt", "zwei");
  EXPECT_EQ(*ReadWholeFile(memory, "./x.txt"), "eins");
  // Doubled separators in an absolute name reach the same file as the single form.
  EXPECT_EQ(*ReadWholeFile(memory, "//abs///y.txt"), "zwei");
  EXPECT_EQ(*memory.ListDirectory("."), std::vector<std::string>{"x.txt"});
  EXPECT_EQ(*memory.ListDirectory("/"), std::vector<std::string>{"abs"});
  EXPECT_EQ(*memory.Stat("/abs"), EntryKind::kDirectory);
  ASSERT_TRUE(ReplaceFileContents(memory, "/abs/y.txt", "drei").ok());
  // Keys keep the names as set: the relative name stays relative, and the replace changes only the
  // contents.
  EXPECT_EQ(memory.Files(), (std::map<std::string, std::string>{{"x.txt", "eins"},
                                                                {"/abs/y.txt", "drei"}}));
}

}  // namespace
}  // namespace velmo::store
