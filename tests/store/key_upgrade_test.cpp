// A journal sealed by the previous version (key file version 1 without a
// journal id, records of layout 0 without a MAC) is upgraded by the first
// unlock: every sealed day opens afterwards, what was not authentic before
// stays damaged, a power cut at any point leaves every day readable, and the
// upgrade happens once.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "store/power_loss_support.h"
#include "store/seal_test_support.h"
#include "store/sealing.h"
#include "store/year_files.h"
#include "support/memory_file_system.h"

namespace velmo::store {
namespace {

using namespace testing;

constexpr char kPassword[] = "Geheimnis-Rose7";

// The store of the power-loss tests, sealed, then made the previous
// version's.
ExpectedEntries BuildPreviousSealedStore(StoreContext& context) {
  ExpectedEntries expected = BuildPowerLossStore(context, kPassword);
  context.password = kPassword;
  Status sealed = SealJournal(context, kPassword, FastKeyDerivationLimits());
  EXPECT_TRUE(sealed.ok()) << sealed.Describe();
  context.password.clear();
  context.seal_key = nullptr;
  MakePreviousVersion(*context.files, context.journal_dir, kPassword);
  return expected;
}

int CountRecordsHoldingADay(FileSystem& files, const std::string& directory) {
  int count = 0;
  for (int year : {1994, 1995}) {
    std::vector<IndexRecord> records = *ReadYearIndex(files, IndexFileName(directory, year));
    for (int number = 0; number < static_cast<int>(records.size()); ++number) {
      if (!RecordIsUntouched(records[static_cast<size_t>(number)], year, number)) ++count;
    }
  }
  return count;
}

bool KeyFileIsOfThisVersion(FileSystem& files, const std::string& directory) {
  Result<std::string> bytes = ReadWholeFile(files, directory + kKeyFileName);
  return bytes.ok() && bytes->size() == kKeyFileSize && (*bytes)[8] == 2;
}

TEST(PreviousSealedJournal, FirstUnlockUpgradesOnceEveryTextOpensForgeriesStayDamaged) {
  MemoryFileSystem disk;
  const std::string directory = kPowerLossDirectory;
  disk.MakeDirectory(directory);
  StoreContext context = ContextIn(directory);
  context.files = &disk;
  ExpectedEntries expected = BuildPreviousSealedStore(context);
  ASSERT_FALSE(KeyFileIsOfThisVersion(disk, directory));

  // Two days forged into the previous version's journal: a plain block that
  // an outsider appended, and a record that claims a seal its bytes lack.
  const Date plain_day{1, 2, 1994}, garbage_day{15, 3, 1994};
  {
    const std::string text_name = TextFileName(directory, 2, 1994);
    std::string month = *ReadWholeFile(disk, text_name);
    const std::string forged = "Eingeschmuggelter Text ohne Siegel.";
    std::vector<IndexRecord> records = *ReadYearIndex(disk, IndexFileName(directory, 1994));
    IndexRecord& plain = records[static_cast<size_t>(DayIndexInYear(plain_day))];
    plain.enciphered = 0;
    plain.compressed = 0;
    plain.offset = static_cast<uint32_t>(month.size());
    plain.length = static_cast<uint16_t>(forged.size());
    ASSERT_TRUE(ReplaceFileContents(disk, text_name, month + forged).ok());
    IndexRecord& garbage = records[static_cast<size_t>(DayIndexInYear(garbage_day))];
    ASSERT_TRUE(IsSealedRecord(garbage));
    garbage.enciphered ^= 1;  // packed <-> whole: the block's flag no longer opens it
    std::string index = *ReadWholeFile(disk, IndexFileName(directory, 1994));
    for (int number : {DayIndexInYear(plain_day), DayIndexInYear(garbage_day)}) {
      const EncodedIndexRecord bytes = EncodeIndexRecord(records[static_cast<size_t>(number)]);
      std::memcpy(index.data() + number * kIndexRecordSize, bytes.data(), bytes.size());
    }
    ASSERT_TRUE(ReplaceFileContents(disk, IndexFileName(directory, 1994), index).ok());
  }
  const int days_held = CountRecordsHoldingADay(disk, directory);
  // A directory named like an index file is none: it does not stop the
  // upgrade.
  disk.MakeDirectory(directory + "VLM_1990.IDX");

  // The previous version took the password in any case: the upgrade does
  // too, and from then on takes it as typed at the upgrade.
  const std::string typed = "geheimnis-ROSE7";
  int upgraded = -1;
  Result<SealKey> key = UnlockKeyFile(disk, directory, typed, &upgraded);
  ASSERT_TRUE(key.ok()) << key.status().Describe();
  EXPECT_EQ(upgraded, days_held - 2);
  EXPECT_TRUE(KeyFileIsOfThisVersion(disk, directory));
  EXPECT_EQ(UpgradeNotice(upgraded),
            "Das versiegelte Tagebuch wurde auf das neue Format gebracht: " +
                std::to_string(upgraded) + " Tage.");

  context.seal_key = *key;
  for (const auto& [day, saved] : expected) {
    const auto& [year, month, number] = day;
    EntryRecord entry;
    entry.date = Date{number, month, year};
    Status status = LoadEntry(context, entry);
    const bool forged = entry.date == plain_day || entry.date == garbage_day;
    SCOPED_TRACE(std::to_string(number) + "." + std::to_string(month));
    if (forged) {
      EXPECT_EQ(status.error(), EBADMSG) << status.Describe();
      continue;
    }
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(entry.text, saved.text);
    EXPECT_EQ(entry.mood, saved.mood);
  }

  // Once: the next unlock finds nothing to upgrade and writes nothing.
  const std::map<std::string, std::string> upgraded_files = disk.Files();
  upgraded = 0;
  ASSERT_TRUE(UnlockKeyFile(disk, directory, typed, &upgraded).ok());
  EXPECT_EQ(upgraded, -1);
  EXPECT_EQ(UnlockKeyFile(disk, directory, kPassword).status().error(), EACCES);
  EXPECT_TRUE(disk.Files() == upgraded_files);
}

// A previous-version key file of another journal (another data key) changes
// nothing and is told as such; a wrong password changes nothing either.
TEST(PreviousSealedJournal, AnotherJournalsKeyOrAWrongPasswordChangesNothing) {
  MemoryFileSystem disk;
  const std::string directory = kPowerLossDirectory;
  disk.MakeDirectory(directory);
  StoreContext context = ContextIn(directory);
  context.files = &disk;
  BuildPreviousSealedStore(context);
  const std::map<std::string, std::string> before = disk.Files();

  Result<SealKey> wrong = UnlockKeyFile(disk, directory, "Falsch-Rose7");
  EXPECT_EQ(wrong.status().error(), EACCES);
  EXPECT_TRUE(wrong.status().sentence().empty());
  EXPECT_TRUE(disk.Files() == before);

  SealKey other = NewDataKey();
  ASSERT_TRUE(ReplaceFileContents(disk, directory + kKeyFileName,
                                  PreviousKeyFile(*other, kPassword, FastKeyDerivationLimits()))
                  .ok());
  const std::map<std::string, std::string> with_other = disk.Files();
  Result<SealKey> foreign = UnlockKeyFile(disk, directory, kPassword);
  EXPECT_EQ(foreign.status().error(), EACCES);
  EXPECT_NE(foreign.status().Message().find("anderen Tagebuch"), std::string::npos)
      << foreign.status().Describe();
  EXPECT_TRUE(disk.Files() == with_other);
}

// A power cut after each file operation of the upgrade: the next start
// (which unlocks, and so upgrades again) reads every day as it was, and
// leaves the key file of this version.
TEST(PreviousSealedJournalUnderPowerLoss, EveryCutLeavesEveryDayReadable) {
  PowerLossScenario scenario;
  scenario.name = "upgrade";
  scenario.seal_password = kPassword;
  scenario.set_up = [](StoreContext& context) { return BuildPreviousSealedStore(context); };
  scenario.operation = [](StoreContext& context) {
    return UnlockKeyFile(*context.files, context.journal_dir, kPassword).status();
  };
  scenario.check = [](FileSystem& files, const std::string& directory, bool) {
    // The days were read after the next start's unlock: it finished the
    // upgrade.
    EXPECT_TRUE(KeyFileIsOfThisVersion(files, directory));
  };
  ExpectSurvivesEveryPowerCut(scenario);
}

}  // namespace
}  // namespace velmo::store
