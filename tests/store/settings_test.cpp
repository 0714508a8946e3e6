/*
 * Tests for reading and writing the program's settings file VELMO.INI and for the IniFile class
 * beneath it. LoadSettings fills a Settings from the exactly-cased [VELMO] section and rewrites
 * the file only when normalising it changes its bytes; StoreSettings replaces each key with its
 * value and leaves no VELMO.INI.NEW behind. Several tests first run an operation once through a
 * FaultInjectingFileSystem to count its file operations, then fail each of them in turn. After
 * every such failure the old bytes or the complete new bytes must remain, and an error must come
 * back.
 */
#include "store/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "support/fault_injecting_file_system.h"
#include "store/ini_file.h"
#include "temp_directory.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::RemoveFile;
using testing::MakeFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// CRLF line ends, all three flags NO and Druckzeilen 66. It is what a default Settings stores, and
// it is appended whole when no [VELMO] section exists yet.
const std::string kDefaultsFile =
    "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\nDruckzeilen=66\r\n";

// Uses an on-disk directory so the file mode can be checked with the real file system.
TEST(Settings, AShutdownWithoutAFileWritesTheDefaults) {
  TempDirectory dir{testing::kOnDisk};
  ASSERT_TRUE(StoreSettings(velmo::testing::TestFiles(), dir.path(), Settings{}).ok());
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), kDefaultsFile);
  // The settings file is readable and writable by its owner only.
  EXPECT_EQ(testing::ModeOf(dir / "VELMO.INI"), 0600u);
  EXPECT_FALSE(testing::PathExists(dir / "VELMO.INI.NEW"));
}

TEST(Settings, LoadThenStoreFollowsTheFileRules) {
  // Flags bits, as the cases show: UseCompression 1, AutoReorg 2, AutoSave 4, so "all set" gives
  // 7. Storing removes each matched key and appends it again at the end of the section. In "only
  // exactly YES counts", the keys "UseCompression" and "AutoSave" match, while "AutoReorg " with
  // its space is another key and so stays. LinesPerPage keeps at most three characters, so 1234
  // becomes "123"; an empty value keeps 66.
  struct Case {
    const char* name;
    std::string file;
    uint32_t flags;           // after loading
    std::string lines;        // LinesPerPage after loading
    std::string after_load;   // the file as loading rewrote it
    std::string after_store;  // the file after storing what was loaded
  } cases[] = {
      {"all set",
       "[VELMO]\r\nUseCompression=YES\r\nAutoReorg=YES\r\nAutoSave=YES\r\nDruckzeilen=72\r\n", 7,
       "72", "[VELMO]\r\nUseCompression=YES\r\nAutoReorg=YES\r\nAutoSave=YES\r\nDruckzeilen=72\r\n",
       "[VELMO]\r\nUseCompression=YES\r\nAutoReorg=YES\r\nAutoSave=YES\r\nDruckzeilen=72\r\n"},
      {"only exactly YES counts",
       "[VELMO]\r\nUseCompression=yes\r\nAutoReorg = YES\r\nAutoSave=YES \r\n", 0, "66",
       "[VELMO]\r\nUseCompression=yes\r\nAutoReorg = YES\r\nAutoSave=YES \r\n",
       "[VELMO]\r\nAutoReorg = YES\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\n"
       "Druckzeilen=66\r\n"},
      {"lines per page cut to three", "[VELMO]\r\nDruckzeilen=1234\r\n", 0, "123",
       "[VELMO]\r\nDruckzeilen=1234\r\n",
       "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=NO\r\nDruckzeilen=123\r\n"},
      {"empty lines per page keeps 66", "[VELMO]\r\nDruckzeilen=\r\n", 0, "66",
       "[VELMO]\r\nDruckzeilen=\r\n", kDefaultsFile},
      {"other case is another section", "[velmo]\r\nAutoSave=YES\r\n", 0, "66",
       "[velmo]\r\nAutoSave=YES\r\n", "[velmo]\r\nAutoSave=YES\r\n" + kDefaultsFile},
      {"sections in between", "[VELMO]\r\n; Kommentar\r\n[OTHER]\r\nx=1\r\n", 0, "66",
       "[VELMO]\r\n; Kommentar\r\n[OTHER]\r\nx=1\r\n",
       "[VELMO]\r\n; Kommentar\r\n[OTHER]\r\nx=1\r\n" + kDefaultsFile},
      {"first of two equal keys, both replaced", "[VELMO]\r\nAutoSave=YES\r\nAutoSave=NO\r\n", 4,
       "66", "[VELMO]\r\nAutoSave=YES\r\nAutoSave=NO\r\n",
       "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=YES\r\nDruckzeilen=66\r\n"},
      {"empty lines and lines before any header are kept",
       "vorne\r\n\r\n[VELMO]\r\n\r\nAutoSave=YES\r\n", 4, "66",
       "vorne\r\n\r\n[VELMO]\r\n\r\nAutoSave=YES\r\n",
       "vorne\r\n\r\n[VELMO]\r\n\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=YES\r\n"
       "Druckzeilen=66\r\n"},
      {"CR alone ends a line, Ctrl-Z ends the file",
       "[VELMO]\rAutoSave=YES\r\x1A"
       "AutoReorg=YES\r\n",
       4, "66", "[VELMO]\r\nAutoSave=YES\r\n",
       "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=YES\r\nDruckzeilen=66\r\n"},
      {"a last line without line end is read", "[VELMO]\r\nAutoReorg=YES", 2, "66",
       "[VELMO]\r\nAutoReorg=YES\r\n",
       "[VELMO]\r\nUseCompression=NO\r\nAutoReorg=YES\r\nAutoSave=NO\r\nDruckzeilen=66\r\n"},
      {"empty file", "", 0, "66", "", kDefaultsFile},
      {"brackets inside lines survive rewriting",
       "a]b\r\n[x]y]\r\nc=1\r\n[VELMO]\r\nAutoSave=YES\r\n", 4, "66",
       "a]b\r\n[x]y]\r\nc=1\r\n[VELMO]\r\nAutoSave=YES\r\n",
       "a]b\r\n[x]y]\r\nc=1\r\n[VELMO]\r\nUseCompression=NO\r\nAutoReorg=NO\r\nAutoSave=YES\r\n"
       "Druckzeilen=66\r\n"},
  };
  // Each case loads, stores, and then loads and stores once more, to show that the stored file is
  // a fixed point.
  for (const Case& c : cases) {
    TempDirectory dir;
    WriteFileBytes(dir / "VELMO.INI", c.file);
    Settings settings;
    ASSERT_TRUE(LoadSettings(velmo::testing::TestFiles(), dir.path(), settings).ok()) << c.name;
    EXPECT_EQ(settings.Flags, c.flags) << c.name;
    EXPECT_EQ(settings.LinesPerPage, c.lines) << c.name;
    // Loading changes the file only by normalising it: lone CR becomes CRLF, a missing final line
    // end is added, and everything from Ctrl-Z on is dropped.
    EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), c.after_load) << c.name;
    ASSERT_TRUE(StoreSettings(velmo::testing::TestFiles(), dir.path(), settings).ok()) << c.name;
    EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), c.after_store) << c.name;

    // Reading the stored file gives the same settings and writes the same file.
    Settings again;
    ASSERT_TRUE(LoadSettings(velmo::testing::TestFiles(), dir.path(), again).ok()) << c.name;
    EXPECT_EQ(again.Flags, settings.Flags) << c.name;
    EXPECT_EQ(again.LinesPerPage, settings.LinesPerPage) << c.name;
    ASSERT_TRUE(StoreSettings(velmo::testing::TestFiles(), dir.path(), again).ok()) << c.name;
    EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), c.after_store) << c.name;
  }
}

// Loading rewrites the file only when that changes its bytes: a start
// needs no write, so it costs no sync and cannot fail on a full disk.
TEST(Settings, LoadingWritesOnlyAFileWhoseBytesChange) {
  // Whether loading this file must write a replacement for it.
  struct Case {
    const char* name;
    std::string file;
    bool rewritten;
  } cases[] = {
      {"normalised", kDefaultsFile, false},
      {"other sections and odd values", "vorne\r\n[velmo]\r\nAutoSave=yes\r\n[VELMO]\r\n\r\n", false},
      {"empty", "", false},
      {"LF only", "[VELMO]\nAutoSave=YES\n", true},
      {"no line end at the end", "[VELMO]\r\nAutoSave=YES", true},
      {"Ctrl-Z", "[VELMO]\r\nAutoSave=YES\r\n\x1A", true},
  };
  for (const Case& c : cases) {
    TempDirectory dir{testing::kOnDisk};  // the file's inode and time tell a rewrite
    WriteFileBytes(dir / "VELMO.INI", c.file);
    // The inode is taken before loading; a rewrite replaces the file, so a changed inode shows
    // that one happened.
    struct stat before {};
    ASSERT_EQ(::stat((dir / "VELMO.INI").c_str(), &before), 0);
    // No fault is set here; the wrapper serves only to log which files are touched.
    FaultInjectingFileSystem logged(velmo::testing::TestFiles());
    Settings settings;
    Status rewritten;
    // This overload reports a failed rewrite through `rewritten`, apart from the returned read
    // status.
    ASSERT_TRUE(LoadSettings(logged, dir.path(), settings, rewritten).ok()) << c.name;
    ASSERT_TRUE(rewritten.ok()) << c.name;
    bool wrote = false;
    // Any logged operation naming VELMO.INI.NEW counts as a rewrite.
    for (const std::string& operation : logged.log()) {
      wrote = wrote || operation.find("VELMO.INI.NEW") != std::string::npos;
    }
    EXPECT_EQ(wrote, c.rewritten) << c.name << "\n" << ::testing::PrintToString(logged.log());
    struct stat after {};
    ASSERT_EQ(::stat((dir / "VELMO.INI").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, !c.rewritten) << c.name;

    // What is left is what a rewrite gives.
    Result<IniFile> ini = IniFile::Open(velmo::testing::TestFiles(), dir / "VELMO.INI", "VELMO");
    ASSERT_TRUE(ini.ok());
    EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"), ini->Contents()) << c.name;
  }
}

// A rewrite that fails does not undo the loading: the options count, the
// old file stays, and the failure is told apart from a failure to read.
TEST(Settings, AFailingRewriteAtLoadingKeepsTheOptionsAndTheFile) {
  TempDirectory dir;
  // The missing final line end forces loading to rewrite the file to add "\r\n".
  const std::string file = "[VELMO]\r\nAutoSave=YES\r\nDruckzeilen=72";
  WriteFileBytes(dir / "VELMO.INI", file);
  FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  Settings counted;
  ASSERT_TRUE(LoadSettings(counting, dir.path(), counted).ok());
  // The clean run's operation count bounds the loop, so every operation gets its turn to fail.
  const int operations = counting.operation_count();
  int failed_rewrites = 0;
  for (int failing = 1; failing <= operations; ++failing) {
    WriteFileBytes(dir / "VELMO.INI", file);
    FaultInjectingFileSystem full(velmo::testing::TestFiles());
    full.FailOperation(failing, ENOSPC, true);
    Settings settings;
    Status rewritten;
    Status read = LoadSettings(full, dir.path(), settings, rewritten);
    const std::string where = "operation " + std::to_string(failing) + " (" +
                              full.log()[static_cast<size_t>(failing) - 1] + ")";
    // A failure during reading fails the whole load, with the injected errno.
    if (!read.ok()) {
      EXPECT_EQ(read.error(), ENOSPC) << where;
      continue;
    }
    ++failed_rewrites;
    EXPECT_EQ(rewritten.error(), ENOSPC) << where;
    // The message must start with the directory path without its last character, so it names where
    // the failure happened.
    EXPECT_EQ(rewritten.Message().rfind(dir.path().substr(0, dir.path().size() - 1), 0), 0u)
        << where << ": " << rewritten.Message();
    EXPECT_EQ(settings.Flags, Settings::kAutoSave) << where;
    EXPECT_EQ(settings.LinesPerPage, "72") << where;
    std::string left = ReadFileBytes(dir / "VELMO.INI");
    // Either the untouched original or the full rewrite with "\r\n" appended; never a partial
    // file.
    EXPECT_TRUE(left == file || left == file + "\r\n") << where;
  }
  // At least one failing operation must have fallen into the rewrite, or the loop checked nothing
  // about it.
  EXPECT_GT(failed_rewrites, 0);
}

// An empty LinesPerPage writes no Druckzeilen line, and loading such a file gives back 66.
TEST(Settings, AnEmptyLinesPerPageRemovesTheKey) {
  TempDirectory dir;
  Settings settings;
  settings.LinesPerPage = "";
  settings.Flags = Settings::kUseCompression;
  ASSERT_TRUE(StoreSettings(velmo::testing::TestFiles(), dir.path(), settings).ok());
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.INI"),
            "[VELMO]\r\nUseCompression=YES\r\nAutoReorg=NO\r\nAutoSave=NO\r\n");
  Settings loaded;
  ASSERT_TRUE(LoadSettings(velmo::testing::TestFiles(), dir.path(), loaded).ok());
  EXPECT_EQ(loaded.LinesPerPage, "66");
  EXPECT_TRUE(loaded.use_compression());
}

TEST(IniFile, LongLinesAreCutAt255) {
  TempDirectory dir;
  // Lines ended by LF only are one line, cut at 255 with the rest skipped.
  const std::string lf_only = "[VELMO]\nAutoSave=YES\n" + std::string(300, 'z') + "\n";
  // The CRLF after lf_only ends its first line, which is 322 bytes long and so is cut to 255. The
  // second line is also cut to 255 bytes: "x=" plus 253 y's, i.e. 2 + 253.
  WriteFileBytes(dir / "VELMO.INI", lf_only + "\r\nx=" + std::string(400, 'y') + "\r\nz=1\r\n");
  Result<IniFile> ini = IniFile::Open(velmo::testing::TestFiles(), dir / "VELMO.INI", "VELMO");
  ASSERT_TRUE(ini.ok());
  ASSERT_EQ(ini->lines().size(), 3u);
  EXPECT_EQ(ini->lines()[0], lf_only.substr(0, 255));
  EXPECT_EQ(ini->lines()[1], "x=" + std::string(253, 'y'));
  EXPECT_EQ(ini->lines()[2], "z=1");
  // "AutoSave=YES" lies inside the first long line, not on a line of its own, so no key is found.
  EXPECT_EQ(ini->ReadString("AutoSave"), "");
}

TEST(IniFile, SectionsAndKeys) {
  TempDirectory dir;
  WriteFileBytes(dir / "A.INI", "[EINS]\r\na=1\r\nb=2\r\n[ZWEI]\r\na=3\r\n");
  // Opening with "ZWEI" makes that section current for the reads that follow.
  Result<IniFile> ini = IniFile::Open(velmo::testing::TestFiles(), dir / "A.INI", "ZWEI");
  ASSERT_TRUE(ini.ok());
  EXPECT_EQ(ini->ReadString("a"), "3");
  EXPECT_EQ(ini->ReadString("b"), "");
  EXPECT_FALSE(ini->SelectSection("DREI"));  // no line belongs to it
  EXPECT_EQ(ini->ReadString("a"), "3");      // ZWEI stays current
  EXPECT_TRUE(ini->SelectSection("EINS"));
  EXPECT_EQ(ini->ReadString("b"), "2");
  ini->WriteString("a", "neu");  // moves to the end, under a repeated header
  // Unlike SelectSection, SetSection makes DREI current even though no line has it yet, so writes
  // append its header.
  ini->SetSection("DREI");
  ini->WriteString("c", "4");
  ini->WriteString("d", "");  // removes nothing, appends nothing
  ASSERT_TRUE(ini->Close().ok());
  // a=1 left EINS and reappears under a second [EINS] header at the end; DREI is appended last.
  EXPECT_EQ(ReadFileBytes(dir / "A.INI"),
            "[EINS]\r\nb=2\r\n[ZWEI]\r\na=3\r\n[EINS]\r\na=neu\r\n[DREI]\r\nc=4\r\n");
  EXPECT_EQ(BoolToYesNo(true), "YES");
  EXPECT_EQ(BoolToYesNo(false), "NO");
  // IsYes compares exactly, with no case folding or trimming, the same rule the load table relies
  // on.
  EXPECT_TRUE(IsYes("YES"));
  EXPECT_FALSE(IsYes("Yes"));
  EXPECT_FALSE(IsYes(" YES"));
}

TEST(Settings, FailuresComeBackWithTheFileNameAndKeepTheOldFile) {
  TempDirectory dir;
  // A folder where the file should be makes loading fail.
  MakeFolder(dir / "VELMO.INI");
  Settings settings;
  Status status = LoadSettings(velmo::testing::TestFiles(), dir.path(), settings);
  ASSERT_FALSE(status.ok());
  // The message begins with the file's path followed by ": ".
  EXPECT_EQ(status.Message().rfind(dir / "VELMO.INI: ", 0), 0u) << status.Message();
  RemoveFile(dir / "VELMO.INI");

  WriteFileBytes(dir / "VELMO.INI", kDefaultsFile);
  // AutoSave is set so that the stored bytes differ from the defaults on disk.
  settings.Flags = Settings::kAutoSave;
  FaultInjectingFileSystem counting(velmo::testing::TestFiles());
  ASSERT_TRUE(StoreSettings(counting, dir.path(), settings).ok());
  const int operations = counting.operation_count();
  const std::string written = ReadFileBytes(dir / "VELMO.INI");
  for (int failing = 1; failing <= operations; ++failing) {
    WriteFileBytes(dir / "VELMO.INI", kDefaultsFile);
    FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
    faulty.FailOperation(failing, ENOSPC, true);
    // Torn writes are also switched on for this wrapper.
    faulty.SetTornWrites(true);
    status = StoreSettings(faulty, dir.path(), settings);
    // A failure at any single operation must be reported.
    EXPECT_FALSE(status.ok()) << "operation " << failing;
    std::string file = ReadFileBytes(dir / "VELMO.INI");
    // Only the old defaults or the complete new file may remain.
    EXPECT_TRUE(file == kDefaultsFile || file == written)
        << "operation " << failing << " (" << faulty.log()[failing - 1] << ") left:\n"
        << file;
  }
}

}  // namespace
}  // namespace velmo::store
