/*
 * Tests the FileSystem layer and the helpers built on it. FileSystemContract runs the same cases
 * once on a MemoryFileSystem and once on a fresh disk folder, so the in-memory behaviour that
 * other tests rely on is pinned to the disk: offset reads and writes, sorted listings, temporary
 * files and byte locks. Further tests cover the POSIX-only parts (Inspect, ResolvePath, file
 * modes) and name patterns. They also cover the write, sync and rename order of
 * ReplaceFileContents under injected failures, the FaultInjectingFileSystem itself,
 * PosixEnvironment's folders and clock, and the search order of FindProgramFile.
 */
#include "store/file_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "store/calendar.h"
#include "store/environment.h"
#include "support/fault_injecting_file_system.h"
#include "support/memory_file_system.h"
#include "posix/posix_environment.h"
#include "store/program_files.h"
#include "store/year_files.h"
#include "temp_directory.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// Views the string's characters as the byte pointer that WriteAt and AppendToFile take; the string
// must outlive the call.
const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// The same cases on the memory file system and on the real disk (a fresh
// folder), so that what tests find in memory holds on the disk.
class FileSystemContract : public ::testing::TestWithParam<bool> {
 public:
  // Plain concatenation, so folder_ must end with a slash; "/journal/" does, and dir / "a.bin"
  // gives "/journal/a.bin".
  std::string operator/(const std::string& name) const { return folder_ + name; }

 protected:
  bool on_disk() const { return GetParam(); }
  // Disk runs use velmo::testing::DiskFiles(); memory runs use the fixture's own MemoryFileSystem,
  // which is empty at the start of each test.
  FileSystem& files() { return on_disk() ? velmo::testing::DiskFiles() : memory_; }
  const std::string& folder() const { return folder_; }

  // The disk folder is held in the optional for the fixture's lifetime, so it lasts until the test
  // ends; memory runs make their folder in the fixture's own file system.
  void SetUp() override {
    if (on_disk()) {
      disk_folder_.emplace(testing::kOnDisk);
      folder_ = disk_folder_->path();
    } else {
      folder_ = "/journal/";
      memory_.MakeDirectory(folder_);
    }
  }
  void MakeFolder(const std::string& name) {
    if (on_disk()) {
      // On disk the folder is made directly with std::filesystem, not through files().
      std::filesystem::create_directory(name);
    } else {
      memory_.MakeDirectory(name);
    }
  }
  void Put(const std::string& name, const std::string& bytes) {
    // A failed ASSERT here ends only this helper, not the calling test.
    ASSERT_TRUE(ReplaceFileContents(files(), name, bytes).ok()) << name;
  }
  std::string Get(const std::string& name) {
    Result<std::string> bytes = ReadWholeFile(files(), name);
    // A failed read returns its description in parentheses instead of stopping the test, so an
    // EXPECT_EQ on the result shows the error.
    return bytes.ok() ? *bytes : "(" + bytes.status().Describe() + ")";
  }

 private:
  MemoryFileSystem memory_;
  std::optional<TempDirectory> disk_folder_;
  std::string folder_;
};

// false names the memory run "Memory" and true names the disk run "Disk".
INSTANTIATE_TEST_SUITE_P(MemoryAndDisk, FileSystemContract, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Disk") : std::string("Memory");
                         });

TEST_P(FileSystemContract, ReadsAndWritesAtOffsets) {
  FileSystem& files = this->files();
  const FileSystemContract& dir = *this;
  Result<FileHandle> opened = files.Open(dir / "a.bin", OpenMode::kOpenOrCreate);
  ASSERT_TRUE(opened.ok()) << opened.status().Describe();
  ScopedFile file(files, *opened);
  ASSERT_TRUE(files.WriteAt(file.handle(), 0, Bytes("abcdef"), 6).ok());
  // Writing at offset 10, past the 6-byte end, leaves bytes 6 to 9 as zeros and makes the size 12.
  ASSERT_TRUE(files.WriteAt(file.handle(), 10, Bytes("xy"), 2).ok());
  EXPECT_EQ(*files.Size(file.handle()), 12u);
  uint8_t buffer[16];
  // From offset 8 only 4 of the 16 requested bytes remain: two zero bytes of the gap, then "xy".
  Result<size_t> got = files.ReadAt(file.handle(), 8, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 4u);  // short only at the end of the file
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("\0\0xy", 4));
  // Reading past the end returns 0 bytes, not an error.
  EXPECT_EQ(*files.ReadAt(file.handle(), 100, buffer, sizeof buffer), 0u);
  // AppendToFile returns the offset it wrote at, which is the old size 12.
  Result<uint64_t> appended = AppendToFile(files, file.handle(), Bytes("z"), 1);
  ASSERT_TRUE(appended.ok());
  EXPECT_EQ(*appended, 12u);
  // Truncating to 3 leaves only "abc", which the read after the close confirms.
  ASSERT_TRUE(files.Truncate(file.handle(), 3).ok());
  ASSERT_TRUE(files.Sync(file.handle()).ok());
  EXPECT_EQ(files.NameOf(file.handle()), dir / "a.bin");
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(Get(dir / "a.bin"), "abc");

  // kCreateTruncate empties, kReadWrite needs the file.
  opened = files.Open(dir / "a.bin", OpenMode::kCreateTruncate);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(files.Close(*opened).ok());
  EXPECT_EQ(Get(dir / "a.bin"), "");
  Result<FileHandle> missing = files.Open(dir / "none", OpenMode::kReadWrite);
  ASSERT_FALSE(missing.ok());
  // The message is the file name, then ": ", then the system's text for ENOENT.
  EXPECT_EQ(missing.status().Message(), dir / "none" + ": No such file or directory");
  // Opening the folder itself fails with EISDIR.
  EXPECT_EQ(files.Open(folder(), OpenMode::kRead).status().error(), EISDIR);
}

TEST_P(FileSystemContract, NamesStatRenameRemoveAndSortedListing) {
  FileSystem& files = this->files();
  const FileSystemContract& dir = *this;
  for (const char* name : {"b.TXT", "VLM_1995.IDX", "a", "vlm_1994.idx"}) Put(dir / name, "x");
  // A folder named like an index file, to show which helpers care about the kind of entry.
  MakeFolder(dir / "VLM_2000.IDX");
  Result<std::vector<std::string>> names = files.ListDirectory(folder());
  ASSERT_TRUE(names.ok());
  // The listing is sorted by byte value, so upper-case names come before "a" and "b.TXT", and
  // "vlm_1994.idx" comes last.
  EXPECT_EQ(*names, (std::vector<std::string>{"VLM_1995.IDX", "VLM_2000.IDX", "a", "b.TXT",
                                              "vlm_1994.idx"}));

  EXPECT_EQ(*files.Stat(dir / "a"), EntryKind::kFile);
  EXPECT_EQ(*files.Stat(dir / "VLM_2000.IDX"), EntryKind::kDirectory);
  EXPECT_EQ(*files.Stat(dir / "gone"), EntryKind::kMissing);
  // A path below a regular file is reported as missing rather than as an error.
  EXPECT_EQ(*files.Stat(dir / "a/below"), EntryKind::kMissing);
  EXPECT_TRUE(FileExists(files, dir / "a"));
  // FileExists is true only for files, not for folders.
  EXPECT_FALSE(FileExists(files, dir / "VLM_2000.IDX"));
  EXPECT_FALSE(FileExists(files, dir / "gone"));

  Result<std::vector<std::string>> years = FindYearIndexFiles(files, folder());
  ASSERT_TRUE(years.ok());
  // The index search ignores case and keeps the folder VLM_2000.IDX, unlike FileExists.
  EXPECT_EQ(*years, (std::vector<std::string>{"VLM_1995.IDX", "VLM_2000.IDX", "vlm_1994.idx"}));

  ASSERT_TRUE(files.Rename(dir / "a", dir / "c").ok());
  EXPECT_EQ(Get(dir / "c"), "x");
  ASSERT_TRUE(files.Remove(dir / "c").ok());
  // Removing the same file again fails with ENOENT.
  EXPECT_EQ(files.Remove(dir / "c").error(), ENOENT);
  EXPECT_TRUE(files.SyncDirectory(folder()).ok());
  EXPECT_FALSE(files.ListDirectory(dir / "gone").ok());
}

TEST(PosixFileSystem, InspectTellsLinksDevicesAndReadOnlyFilesApart) {
  TempDirectory dir{testing::kOnDisk};
  PosixFileSystem files;
  WriteFileBytes(dir / "file", "x");
  WriteFileBytes(dir / "locked", "x");
  ::chmod((dir / "locked").c_str(), 0444);
  // Inspect reports the link itself, not the file it points to, and a link counts as not writable.
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "sub");
  struct Case {
    std::string name;
    NodeKind kind;
    bool writable;
  } cases[] = {
      {dir / "file", NodeKind::kFile, true},
      {dir / "locked", NodeKind::kFile, false},  // even to root
      {dir / "link", NodeKind::kSymlink, false},
      {dir / "fifo", NodeKind::kOther, true},
      {"/dev/null", NodeKind::kOther, true},
      {dir / "sub", NodeKind::kDirectory, true},
      {dir / "none", NodeKind::kMissing, false},
      {dir / "file/x", NodeKind::kMissing, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Result<NodeInfo> node = files.Inspect(test.name);
    ASSERT_TRUE(node.ok()) << node.status().Describe();
    EXPECT_EQ(node->kind, test.kind);
    EXPECT_EQ(node->writable, test.writable);
  }
  // Links and ".." resolved to the one name of the folder.
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "to-sub").c_str()), 0);
  // ResolvePath gives the canonical name that both the link and the ".." path must resolve to.
  Result<std::string> real = files.ResolvePath(dir / "sub");
  ASSERT_TRUE(real.ok());
  EXPECT_EQ(*files.ResolvePath(dir / "to-sub"), *real);
  EXPECT_EQ(*files.ResolvePath(dir / "sub/../sub/"), *real);
  // A missing name fails with ENOENT instead of resolving.
  EXPECT_EQ(files.ResolvePath(dir / "none").status().error(), ENOENT);
}

TEST_P(FileSystemContract, TemporaryFilesGetNamesOfTheirOwnInTheirFolder) {
  FileSystem& files = this->files();
  const FileSystemContract& dir = *this;
  Put(dir / "export.txt", "alt");
  std::string first_name, second_name;
  // Two calls with the same prefix in the same folder must not get the same name.
  Result<FileHandle> first = files.CreateTemporary(folder(), "export.txt.", &first_name);
  Result<FileHandle> second = files.CreateTemporary(folder(), "export.txt.", &second_name);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first_name, second_name);
  for (const std::string& name : {first_name, second_name}) {
    // rfind with position 0 checks that each name starts with the folder and the prefix.
    EXPECT_EQ(name.rfind(dir / "export.txt.", 0), 0u) << name;
    EXPECT_EQ(*files.Stat(name), EntryKind::kFile) << name;
  }
  ASSERT_TRUE(files.WriteAt(*first, 0, Bytes("neu"), 3).ok());
  EXPECT_EQ(files.NameOf(*first), first_name);
  ASSERT_TRUE(files.Close(*first).ok());
  ASSERT_TRUE(files.Close(*second).ok());
  // Renaming the temporary file over export.txt replaces its old contents "alt".
  ASSERT_TRUE(files.Rename(first_name, dir / "export.txt").ok());
  EXPECT_EQ(Get(dir / "export.txt"), "neu");
  ASSERT_TRUE(files.Remove(second_name).ok());
  // After the rename and the removal, no temporary file is left in the listing.
  EXPECT_EQ(*files.ListDirectory(folder()), std::vector<std::string>{"export.txt"});

  // A missing folder fails with ENOENT; a null pointer for the name is accepted.
  Result<FileHandle> nowhere = files.CreateTemporary(dir / "gone", "x", nullptr);
  ASSERT_FALSE(nowhere.ok());
  EXPECT_EQ(nowhere.status().error(), ENOENT);
}

TEST_P(FileSystemContract, ByteLocksConflictBetweenHandlesAndGoWithTheClose) {
  FileSystem& files = this->files();
  const FileSystemContract& dir = *this;
  Put(dir / "VELMO.LCK", "");
  // Each call opens the lock file again, giving three separate handles in one process.
  auto open = [&] { return *files.Open(dir / "VELMO.LCK", OpenMode::kReadWrite); };
  const FileHandle one = open(), two = open(), three = open();
  auto lock = [&](FileHandle file, uint64_t byte, LockKind kind) {
    // With kFailAtOnce a conflict returns EWOULDBLOCK at once; error() is 0 when the lock is
    // granted.
    return files.LockByte(file, byte, kind, LockWait::kFailAtOnce).error();
  };
  EXPECT_EQ(lock(one, 0, LockKind::kExclusive), 0);
  EXPECT_EQ(lock(one, 0, LockKind::kExclusive), 0);  // again by its holder
  EXPECT_EQ(lock(two, 0, LockKind::kExclusive), EWOULDBLOCK);
  EXPECT_EQ(lock(two, 0, LockKind::kShared), EWOULDBLOCK);
  EXPECT_EQ(lock(two, 1, LockKind::kExclusive), 0);  // another byte
  EXPECT_EQ(lock(one, 2, LockKind::kShared), 0);
  EXPECT_EQ(lock(three, 2, LockKind::kShared), 0);  // readers share
  EXPECT_EQ(lock(two, 2, LockKind::kExclusive), EWOULDBLOCK);
  Status refused = files.LockByte(two, 0, LockKind::kExclusive, LockWait::kFailAtOnce);
  // A refused lock reports the operation "lock" and names the lock file in its message.
  EXPECT_EQ(refused.operation(), "lock");
  EXPECT_NE(refused.Message().find(dir / "VELMO.LCK"), std::string::npos) << refused.Message();

  // Closing handle one drops its locks on bytes 0 and 2, so handle two can now take byte 0.
  ASSERT_TRUE(files.Close(one).ok());
  EXPECT_EQ(lock(two, 0, LockKind::kExclusive), 0);
  // Byte 1 is still held exclusively by handle two, so even a shared lock is refused.
  EXPECT_EQ(lock(three, 1, LockKind::kShared), EWOULDBLOCK);
  ASSERT_TRUE(files.Close(two).ok());
  // Closing handle two frees byte 1.
  EXPECT_EQ(lock(three, 1, LockKind::kExclusive), 0);
  EXPECT_EQ(lock(three, 2, LockKind::kExclusive), 0);  // its own shared lock becomes exclusive
  ASSERT_TRUE(files.Close(three).ok());
}

TEST(PosixFileSystem, CreatesPrivateFiles) {
  TempDirectory dir{testing::kOnDisk};
  FileSystem& files = velmo::testing::DiskFiles();
  Result<FileHandle> opened = files.Open(dir / "a.bin", OpenMode::kOpenOrCreate);
  ASSERT_TRUE(opened.ok()) << opened.status().Describe();
  ASSERT_TRUE(files.Close(*opened).ok());
  std::string temporary;
  opened = files.CreateTemporary(dir.path(), "t", &temporary);
  ASSERT_TRUE(opened.ok()) << opened.status().Describe();
  ASSERT_TRUE(files.Close(*opened).ok());
  for (const std::string& name : {dir / "a.bin", temporary}) {
    // A file made by Open and a temporary file are both created with mode 0600, readable and
    // writable only by the owner.
    EXPECT_EQ(testing::ModeOf(name), 0600u) << name;
  }
}

TEST(FileSystemHelpers, PatternsIgnoreCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"VLM_1994.IDX", "VLM_*.IDX", true},    {"vlm_1994.idx", "VLM_*.IDX", true},
      {"VLM_.IDX", "VLM_*.IDX", true},        {"VLM_1994.IDX.NEW", "VLM_*.IDX", false},
      {"VLM_1994.IDX", "VLM_????.IDX", true}, {"VLM_94.IDX", "VLM_????.IDX", false},
      {"XVLM_1994.IDX", "VLM_*.IDX", false},  {"03_1994.TXT", "??_????.TXT", true},
  };
  // "*" matches any run of characters, including none as in "VLM_.IDX"; "?" matches exactly one,
  // so "VLM_94.IDX" falls short of four. The whole name must match, so an extra prefix or suffix
  // fails.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPatternIgnoringCase(c.name, c.pattern), c.matches)
        << c.name << " ~ " << c.pattern;
  }
  // DirectoryOf drops the last part and the slash before it, giving "/" for a name at the root and
  // "." for a bare name.
  EXPECT_EQ(DirectoryOf("/a/b/c"), "/a/b");
  EXPECT_EQ(DirectoryOf("/c"), "/");
  EXPECT_EQ(DirectoryOf("c"), ".");
}

TEST(FileSystemHelpers, ReplaceFileContentsNeverLeavesAHalfFile) {
  TempDirectory dir;
  const std::string name = dir / "VELMO.INI";
  WriteFileBytes(name, "alt");
  FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  // With no faults set, the wrapper only records the calls.
  ASSERT_TRUE(ReplaceFileContents(counting, name, "neuer Inhalt").ok());
  EXPECT_EQ(ReadFileBytes(name), "neuer Inhalt");
  // The new contents go to name.NEW, which is written, synced and closed before being renamed over
  // the old file; the folder is synced last, and its name in the log has no closing slash.
  const std::vector<std::string> expected_log = {
      "open " + name + ".NEW",   "write " + name + ".NEW",
      "sync " + name + ".NEW",   "close " + name + ".NEW",
      "rename " + name + ".NEW", "syncdir " + dir.path().substr(0, dir.path().size() - 1)};
  EXPECT_EQ(counting.log(), expected_log);

  // Fails each of the six logged operations in turn, from the open of .NEW to the folder sync.
  for (int failing = 1; failing <= 6; ++failing) {
    WriteFileBytes(name, "alt");
    FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
    // With false as the third argument, only that one operation fails, as the
    // FaultInjectingFileSystem test shows.
    faulty.FailOperation(failing, ENOSPC, false);
    faulty.SetTornWrites(true);
    Status status = ReplaceFileContents(faulty, name, "neuer Inhalt");
    EXPECT_EQ(status.error(), ENOSPC) << failing;
    std::string content = ReadFileBytes(name);
    // Whatever step fails, the file holds either the whole old text or the whole new text; when
    // the folder sync at step 6 fails, the rename has already taken place.
    EXPECT_TRUE(content == "alt" || content == "neuer Inhalt") << failing << ": " << content;
    // A failure before the rename cleans up the temporary file.
    if (failing < 5) {
      EXPECT_FALSE(testing::PathExists(name + ".NEW")) << failing;
    }
  }
}

TEST(FaultInjectingFileSystem, FailsTheNthOperationOnceOrFromThenOn) {
  TempDirectory dir;
  WriteFileBytes(dir / "f", "x");
  FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
  // With false, the second operation fails once: the first and third Stat calls succeed.
  faulty.FailOperation(2, EIO, false);
  EXPECT_TRUE(faulty.Stat(dir / "f").ok());
  EXPECT_EQ(faulty.Stat(dir / "f").status().error(), EIO);
  EXPECT_TRUE(faulty.Stat(dir / "f").ok());

  faulty.Reset();
  // With true, the second operation fails and so does every one after it.
  faulty.FailOperation(2, ENOSPC, true);
  Result<FileHandle> opened = faulty.Open(dir / "f", OpenMode::kRead);
  ASSERT_TRUE(opened.ok());
  uint8_t byte;
  EXPECT_EQ(faulty.ReadAt(*opened, 0, &byte, 1).status().error(), ENOSPC);
  EXPECT_EQ(faulty.Sync(*opened).error(), ENOSPC);
  // The failing close still releases the descriptor of the real layer.
  EXPECT_EQ(faulty.Close(*opened).error(), ENOSPC);
  // The real layer no longer knows the handle, so its NameOf gives "?".
  EXPECT_EQ(velmo::testing::TestFiles().NameOf(*opened), "?");
  // Open, read, sync and close make four counted operations.
  EXPECT_EQ(faulty.operation_count(), 4);
}

TEST(PosixEnvironment, FoldersAndClockAreTheProcesssOwn) {
  PosixEnvironment environment;
  std::string dir = environment.ProgramFolder();
  ASSERT_FALSE(dir.empty());
  // ProgramFolder is absolute, ends with a slash and is the folder of the running executable as
  // /proc/self/exe names it.
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(dir.front(), '/');
  EXPECT_EQ(*environment.files().Stat(dir), EntryKind::kDirectory);
  EXPECT_EQ(std::filesystem::path(dir) / std::filesystem::read_symlink("/proc/self/exe").filename(),
            std::filesystem::read_symlink("/proc/self/exe"));
  std::string here = environment.CurrentFolder();
  EXPECT_EQ(here.back(), '/');
  // CurrentFolder ends with a slash and is the same folder as the process's working directory.
  EXPECT_TRUE(std::filesystem::equivalent(here, std::filesystem::current_path()));
  LocalTime now = environment.Now();
  EXPECT_TRUE(IsValidDate(TodayIn(environment))) << now.day << "." << now.month << "." << now.year;
  // The clock's hour must lie in 0 to 23 and its minute in 0 to 59.
  EXPECT_TRUE(now.hour >= 0 && now.hour < 24 && now.minute >= 0 && now.minute < 60);
}

TEST(ProgramFiles, FindProgramFileSearchesCurrentThenProgramDirThenPath) {
  MemoryFileSystem files;
  for (const char* folder : {"/work", "/program", "/first", "/second"}) files.MakeDirectory(folder);
  files.SetFile("/second/VELMO.DOC", "zwei");
  files.SetFile("/first/Velmo.doc", "eins, andere Schreibung");
  files.MakeDirectory("/first/VELMO.DOC.d");
  // Empty entries between the colons do not stop the search, which still reaches /second after
  // them.
  const std::string path = "/first/:::/second";

  // Only /second has VELMO.DOC under exactly that name; neither "Velmo.doc" nor the folder
  // VELMO.DOC.d in /first is taken for it.
  EXPECT_EQ(FindProgramFile(files, "VELMO.DOC", "/work/", "/program/", path), "/second/VELMO.DOC");
  // The search uses the exact name, so "Velmo.doc" is found in /first, the first path entry.
  EXPECT_EQ(FindProgramFile(files, "Velmo.doc", "/work/", "/program/", path), "/first/Velmo.doc");
  files.SetFile("/program/VELMO.DOC", "programm");
  // A copy in the program folder wins over every path entry.
  EXPECT_EQ(FindProgramFile(files, "VELMO.DOC", "/work/", "/program/", path), "/program/VELMO.DOC");
  // In the current folder it is found by its absolute name.
  files.SetFile("/work/VELMO.DOC", "hier");
  EXPECT_EQ(FindProgramFile(files, "VELMO.DOC", "/work/", "/program/", path), "/work/VELMO.DOC");
  // With a different current folder, the program folder's copy is found.
  EXPECT_EQ(FindProgramFile(files, "VELMO.DOC", "/elsewhere/", "/program/", path),
            "/program/VELMO.DOC");
  // An absolute name that exists is returned as given.
  EXPECT_EQ(FindProgramFile(files, "/second/VELMO.DOC", "/work/", "/program/", path),
            "/second/VELMO.DOC");
  // A name found nowhere comes back joined to the current folder.
  EXPECT_EQ(FindProgramFile(files, "FEHLT.DOC", "/work/", "/program/", path), "/work/FEHLT.DOC");
}

}  // namespace
}  // namespace velmo::store
