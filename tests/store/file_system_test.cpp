#include "store/file_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "store/fault_injecting_file_system.h"
#include "store/posix_file_system.h"
#include "store/program_files.h"
#include "store/year_files.h"
#include "temp_directory.h"

namespace velmo::store {
namespace {

using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

TEST(PosixFileSystem, CreatesPrivateFilesAndReadsAndWritesAtOffsets) {
  TempDirectory dir;
  FileSystem& files = DefaultFileSystem();
  Result<FileHandle> opened = files.Open(dir / "a.bin", OpenMode::kOpenOrCreate);
  ASSERT_TRUE(opened.ok()) << opened.status().Describe();
  ScopedFile file(files, *opened);
  EXPECT_EQ(testing::ModeOf(dir / "a.bin"), 0600u);
  ASSERT_TRUE(files.WriteAt(file.handle(), 0, Bytes("abcdef"), 6).ok());
  ASSERT_TRUE(files.WriteAt(file.handle(), 10, Bytes("xy"), 2).ok());
  EXPECT_EQ(*files.Size(file.handle()), 12u);
  uint8_t buffer[16];
  Result<size_t> got = files.ReadAt(file.handle(), 8, buffer, sizeof buffer);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, 4u);  // short only at the end of the file
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("\0\0xy", 4));
  EXPECT_EQ(*files.ReadAt(file.handle(), 100, buffer, sizeof buffer), 0u);
  Result<uint64_t> appended = AppendToFile(files, file.handle(), Bytes("z"), 1);
  ASSERT_TRUE(appended.ok());
  EXPECT_EQ(*appended, 12u);
  ASSERT_TRUE(files.Truncate(file.handle(), 3).ok());
  ASSERT_TRUE(files.Sync(file.handle()).ok());
  EXPECT_EQ(files.NameOf(file.handle()), dir / "a.bin");
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(ReadFileBytes(dir / "a.bin"), "abc");

  // kCreateTruncate empties, kReadWrite needs the file.
  opened = files.Open(dir / "a.bin", OpenMode::kCreateTruncate);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(files.Close(*opened).ok());
  EXPECT_EQ(ReadFileBytes(dir / "a.bin"), "");
  Result<FileHandle> missing = files.Open(dir / "none", OpenMode::kReadWrite);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().Message(), dir / "none" + ": No such file or directory");
  EXPECT_EQ(files.Open(dir.path(), OpenMode::kRead).status().error(), EISDIR);
}

TEST(PosixFileSystem, NamesStatRenameRemoveAndSortedListing) {
  TempDirectory dir;
  FileSystem& files = DefaultFileSystem();
  for (const char* name : {"b.TXT", "VLM_1995.IDX", "a", "vlm_1994.idx"})
    WriteFileBytes(dir / name, "x");
  std::filesystem::create_directory(dir / "VLM_2000.IDX");
  Result<std::vector<std::string>> names = files.ListDirectory(dir.path());
  ASSERT_TRUE(names.ok());
  EXPECT_EQ(*names, (std::vector<std::string>{"VLM_1995.IDX", "VLM_2000.IDX", "a", "b.TXT",
                                              "vlm_1994.idx"}));

  EXPECT_EQ(*files.Stat(dir / "a"), EntryKind::kFile);
  EXPECT_EQ(*files.Stat(dir / "VLM_2000.IDX"), EntryKind::kDirectory);
  EXPECT_EQ(*files.Stat(dir / "gone"), EntryKind::kMissing);
  EXPECT_EQ(*files.Stat(dir / "a/below"), EntryKind::kMissing);
  EXPECT_TRUE(FileExists(dir / "a"));
  EXPECT_FALSE(FileExists(dir / "VLM_2000.IDX"));
  EXPECT_FALSE(FileExists(dir / "gone"));

  Result<std::vector<std::string>> years = FindYearIndexFiles(files, dir.path());
  ASSERT_TRUE(years.ok());
  EXPECT_EQ(*years, (std::vector<std::string>{"VLM_1995.IDX", "VLM_2000.IDX", "vlm_1994.idx"}));

  ASSERT_TRUE(files.Rename(dir / "a", dir / "c").ok());
  ASSERT_TRUE(files.Remove(dir / "c").ok());
  EXPECT_EQ(files.Remove(dir / "c").error(), ENOENT);
  EXPECT_TRUE(files.SyncDirectory(dir.path()).ok());
  EXPECT_FALSE(files.ListDirectory(dir / "gone").ok());
}

TEST(PosixFileSystem, InspectTellsLinksDevicesAndReadOnlyFilesApart) {
  TempDirectory dir;
  PosixFileSystem files;
  WriteFileBytes(dir / "file", "x");
  WriteFileBytes(dir / "locked", "x");
  ::chmod((dir / "locked").c_str(), 0444);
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
  Result<std::string> real = files.ResolvePath(dir / "sub");
  ASSERT_TRUE(real.ok());
  EXPECT_EQ(*files.ResolvePath(dir / "to-sub"), *real);
  EXPECT_EQ(*files.ResolvePath(dir / "sub/../sub/"), *real);
  EXPECT_EQ(files.ResolvePath(dir / "none").status().error(), ENOENT);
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
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPatternIgnoringCase(c.name, c.pattern), c.matches)
        << c.name << " ~ " << c.pattern;
  }
  EXPECT_EQ(DirectoryOf("/a/b/c"), "/a/b");
  EXPECT_EQ(DirectoryOf("/c"), "/");
  EXPECT_EQ(DirectoryOf("c"), ".");
}

TEST(FileSystemHelpers, ReplaceFileContentsNeverLeavesAHalfFile) {
  TempDirectory dir;
  const std::string name = dir / "VELMO.INI";
  WriteFileBytes(name, "alt");
  FaultInjectingFileSystem counting(DefaultFileSystem());
  ASSERT_TRUE(ReplaceFileContents(counting, name, "neuer Inhalt").ok());
  EXPECT_EQ(ReadFileBytes(name), "neuer Inhalt");
  const std::vector<std::string> expected_log = {
      "open " + name + ".NEW",   "write " + name + ".NEW",
      "sync " + name + ".NEW",   "close " + name + ".NEW",
      "rename " + name + ".NEW", "syncdir " + dir.path().substr(0, dir.path().size() - 1)};
  EXPECT_EQ(counting.log(), expected_log);

  for (int failing = 1; failing <= 6; ++failing) {
    WriteFileBytes(name, "alt");
    FaultInjectingFileSystem faulty(DefaultFileSystem());
    faulty.FailOperation(failing, ENOSPC, false);
    faulty.SetTornWrites(true);
    Status status = ReplaceFileContents(faulty, name, "neuer Inhalt");
    EXPECT_EQ(status.error(), ENOSPC) << failing;
    std::string content = ReadFileBytes(name);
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
  FaultInjectingFileSystem faulty(DefaultFileSystem());
  faulty.FailOperation(2, EIO, false);
  EXPECT_TRUE(faulty.Stat(dir / "f").ok());
  EXPECT_EQ(faulty.Stat(dir / "f").status().error(), EIO);
  EXPECT_TRUE(faulty.Stat(dir / "f").ok());

  faulty.Reset();
  faulty.FailOperation(2, ENOSPC, true);
  Result<FileHandle> opened = faulty.Open(dir / "f", OpenMode::kRead);
  ASSERT_TRUE(opened.ok());
  uint8_t byte;
  EXPECT_EQ(faulty.ReadAt(*opened, 0, &byte, 1).status().error(), ENOSPC);
  EXPECT_EQ(faulty.Sync(*opened).error(), ENOSPC);
  // The failing close still releases the descriptor of the real layer.
  EXPECT_EQ(faulty.Close(*opened).error(), ENOSPC);
  EXPECT_EQ(DefaultFileSystem().NameOf(*opened), "?");
  EXPECT_EQ(faulty.operation_count(), 4);
}

TEST(ProgramFiles, ProgramDirIsTheDirectoryOfTheRunningProgram) {
  std::string dir = ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(dir.front(), '/');
  EXPECT_EQ(*DefaultFileSystem().Stat(dir), EntryKind::kDirectory);
  EXPECT_TRUE(FileExists(std::filesystem::read_symlink("/proc/self/exe").string()));
}

TEST(ProgramFiles, FindProgramFileSearchesCurrentThenProgramDirThenPath) {
  TempDirectory work, program, first, second;
  WriteFileBytes(second / "VELMO.DOC", "zwei");
  WriteFileBytes(first / "Velmo.doc", "eins, andere Schreibung");
  std::filesystem::create_directory(first / "VELMO.DOC.d");
  const std::string path = first.path() + ":" + "::" + second.path();
  FileSystem& files = DefaultFileSystem();

  struct CurrentDirectory {
    std::filesystem::path saved = std::filesystem::current_path();
    ~CurrentDirectory() { std::filesystem::current_path(saved); }
  } restore;
  std::filesystem::current_path(work.path());

  EXPECT_EQ(FindProgramFile(files, "VELMO.DOC", program.path(), path), second / "VELMO.DOC");
  EXPECT_EQ(FindProgramFile(files, "Velmo.doc", program.path(), path), first / "Velmo.doc");
  WriteFileBytes(program / "VELMO.DOC", "programm");
  EXPECT_EQ(FindProgramFile(files, "VELMO.DOC", program.path(), path), program / "VELMO.DOC");
  WriteFileBytes(work / "VELMO.DOC", "hier");
  std::string found = FindProgramFile(files, "VELMO.DOC", program.path(), path);
  EXPECT_EQ(std::filesystem::path(found), std::filesystem::current_path() / "VELMO.DOC");
  EXPECT_EQ(found.front(), '/');
  EXPECT_EQ(FindProgramFile(files, "FEHLT.DOC", program.path(), path), "FEHLT.DOC");
}

}  // namespace
}  // namespace velmo::store
