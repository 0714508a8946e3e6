// The one rule of what may be written as an output, as printing uses it:
// anywhere but over a file of the journal, in any of its forms and by any
// way to the journal folder; the export's stricter form keeps out of the
// journal folder altogether.
#include "store/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "store/journal_file_names.h"
#include "store/temp_directory.h"
#include "support/test_files.h"

namespace velmo::store {
namespace {

using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

TEST(JournalFileNames, EveryFormOfAJournalFileAndNothingElse) {
  struct Case {
    const char* name;
    bool journal;
  } cases[] = {
      {"VLM_2026.IDX", true},
      {"vlm_2026.idx", true},
      {"12_2026.TXT", true},
      {"12_2026.TMP", true},
      {"VLM_2026.IDX.NEW", true},
      {"VELMO.INI", true},
      {"velmo.ini.new", true},
      {"VELMO.BIN", true},
      {"VELMO.BIN.NEW", true},
      {"VELMO.KEY", true},
      {"VELMO.PWC", true},
      {"VELMO.PWC.NEW", true},
      {"VELMO.SLP", true},
      {"VELMO.RDO", true},
      {"VELMO.LCK", true},
      {"VELMO.TMP", true},
      {"VELMO.DOC", true},
      {"VELMO2.HLP", true},
      {"VLM_2026.sync-conflict-20261217-153705-ABCDEFG.IDX", true},
      {"12_2026.sync-conflict-20261217-153705-ABCDEFG.TXT", true},
      {"VLM_2026.IDX.sync-conflict-20261217-153705-ABCDEFG.NEW", true},
      {"VLM_2026 (conflicted copy 2026-12-17 153705).IDX", true},
      {"VLM_2026 (Annas Laptop's conflicted copy 2026-12-17).IDX", true},
      {"VELMO (Konfliktkopie vom 17.12.2026).INI", true},
      {"DRUCK.TXT", false},
      {"notizen.txt", false},
      {"2026-12-17.md", false},
      {"VELMO.INI.BAK", false},
      {"VELMO", false},
      {"tagebuch.json", false},
      {"Brief (conflicted copy 2026-12-17).txt", false},
      {"Brief.sync-conflict-20261217-153705-ABCDEFG.txt", false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(IsJournalFileName(test.name), test.journal) << test.name;
  }
}

// On the disk, with the journal in a folder of its own: every way to a file
// of the journal is refused, names it and leaves its bytes; a file of any
// other name beside it, below it or elsewhere is written.
TEST(OutputFile, APrintNeverGoesOverAFileOfTheJournal) {
  TempDirectory root{testing::kOnDisk};
  const std::string journal = root / "tagebuch/";
  std::filesystem::create_directories(journal + "unten");
  std::filesystem::create_directories(root / "anderswo");
  ASSERT_EQ(::symlink(journal.c_str(), (root / "anderswo/zum-tagebuch").c_str()), 0);
  const std::string index = "index bytes \x01\x02\x03";
  WriteFileBytes(journal + "VLM_2026.IDX", index);
  WriteFileBytes(journal + "VLM_2026.sync-conflict-20261217-153705-ABCDEFG.IDX", "andere");
  FileSystem& files = velmo::testing::TestFiles();

  struct Case {
    std::string target;
    bool refused;
  } cases[] = {
      {journal + "VLM_2026.IDX", true},
      {journal + "VLM_2026.sync-conflict-20261217-153705-ABCDEFG.IDX", true},
      {journal + "VLM_2026 (conflicted copy 2026-12-17 153705).IDX", true},
      {journal + "VLM_2026 (Annas Laptop's conflicted copy 2026-12-17).IDX", true},
      {journal + "VELMO.BIN.NEW", true},
      {journal + "12_2026.TXT", true},
      {journal + "unten/../VLM_2026.IDX", true},
      {root / "anderswo/../tagebuch/VLM_2026.IDX", true},
      {root / "anderswo/zum-tagebuch/VLM_2026.IDX", true},
      {root / "anderswo/zum-tagebuch/VELMO.INI", true},
      {journal + "druck.txt", false},
      {journal + "unten/VLM_2026.IDX", false},  // no file of the journal below it
      {root / "anderswo/VLM_2026.IDX", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    OutputFile output = OutputFile::Open(files, test.target, journal, OutputPlace::kBesideJournalFiles);
    if (test.refused) {
      EXPECT_FALSE(output.ok());
      EXPECT_TRUE(output.refused_by_rule());
      EXPECT_EQ(output.refusal(),
                "Die Ausgabe nach " + test.target + " wird verweigert: die Datei gehört zum Tagebuch.");
      continue;
    }
    ASSERT_TRUE(output.ok()) << output.refusal();
    ASSERT_TRUE(output.Append("gedruckt").ok());
    ASSERT_TRUE(output.Commit().ok());
    EXPECT_EQ(ReadFileBytes(test.target), "gedruckt");
  }
  EXPECT_EQ(ReadFileBytes(journal + "VLM_2026.IDX"), index);
  EXPECT_EQ(ReadFileBytes(journal + "VLM_2026.sync-conflict-20261217-153705-ABCDEFG.IDX"), "andere");
  EXPECT_FALSE(std::filesystem::exists(journal + "VELMO.BIN.NEW"));

  // The export's form keeps out of the journal folder altogether.
  OutputFile exported =
      OutputFile::Open(files, journal + "druck.txt", journal, OutputPlace::kOutsideJournalFolder);
  EXPECT_EQ(exported.refusal(), "Die Ausgabe nach " + journal +
                                    "druck.txt wird verweigert: die Datei läge im Ordner des Tagebuchs.");
}

}  // namespace
}  // namespace velmo::store
