// Sealing and unsealing a journal: the round trip back to the password's
// cipher, what is left readable on disk, the refusals, and the passes cut
// by a power loss at every file operation or killed at random instants.
#include "store/seal_pass.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "store/power_loss_support.h"
#include "store/reorganise.h"
#include "store/seal_test_support.h"
#include "store/year_files.h"

namespace velmo::store {
namespace {

using namespace testing;

constexpr char kPassword[] = "Geheimnis-Rose7";
constexpr char kNewPassword[] = "Neues Passwort9";

// Every record of every year index with its fields, by file and number.
std::map<std::pair<std::string, int>, IndexRecord> AllRecords(FileSystem& files,
                                                              const std::string& directory) {
  std::map<std::pair<std::string, int>, IndexRecord> all;
  Result<std::vector<std::string>> names = FindIndexFiles(files, directory, "VLM_*.IDX");
  EXPECT_TRUE(names.ok());
  for (const std::string& name : *names) {
    Result<std::vector<IndexRecord>> records = ReadYearIndex(files, directory + name);
    EXPECT_TRUE(records.ok());
    for (size_t number = 0; number < records->size(); ++number) {
      all[{name, static_cast<int>(number)}] = (*records)[number];
    }
  }
  return all;
}

// Every record with a block is sealed (and not packed around its seal), or
// every one is enciphered with the password.
void ExpectEveryBlockFlagged(FileSystem& files, const std::string& directory, uint8_t flag) {
  for (const auto& [where, record] : AllRecords(files, directory)) {
    if (record.length == 0) continue;
    if (flag == kSealedFlag) {
      EXPECT_TRUE(IsSealedRecord(record) && record.compressed == 0)
          << where.first << " record " << where.second;
    } else {
      EXPECT_EQ(record.enciphered, flag) << where.first << " record " << where.second;
    }
  }
}

// Either sealing never took hold (no key file, the old password in
// VELMO.BIN, nothing sealed) or it is whole: the password stored nowhere,
// every block sealed, no text readable on disk.
void ExpectSealedOrNot(FileSystem& files, const std::string& directory,
                       const std::map<std::string, std::string>& disk_files,
                       const ExpectedEntries& expected, const std::string& old_password,
                       bool must_be_sealed) {
  EXPECT_FALSE(FileExists(files, directory + kSealProgressFileName));
  const bool sealed = FileExists(files, directory + kKeyFileName);
  EXPECT_TRUE(sealed || !must_be_sealed);
  if (sealed) {
    EXPECT_EQ(PasswordOnDisk(files, directory), "");
    ExpectEveryBlockFlagged(files, directory, kSealedFlag);
    ExpectNothingReadable(disk_files, expected, old_password.empty() ? kPassword : old_password);
  } else {
    EXPECT_EQ(PasswordOnDisk(files, directory), old_password);
    for (const auto& [where, record] : AllRecords(files, directory)) {
      EXPECT_FALSE(IsSealedRecord(record)) << where.first << " record " << where.second;
    }
  }
}

// Either unsealing never took hold (the journal is sealed whole) or it is
// done: no key file, the password in VELMO.BIN, every block under it.
void ExpectUnsealedOrNot(FileSystem& files, const std::string& directory,
                         const std::map<std::string, std::string>& disk_files,
                         const ExpectedEntries& expected, bool must_be_unsealed) {
  EXPECT_FALSE(FileExists(files, directory + kSealProgressFileName));
  if (FileExists(files, directory + kKeyFileName)) {
    EXPECT_FALSE(must_be_unsealed);
    ExpectSealedOrNot(files, directory, disk_files, expected, kPassword, true);
    return;
  }
  EXPECT_EQ(PasswordOnDisk(files, directory), kPassword);
  ExpectEveryBlockFlagged(files, directory, 1);
}

// What the next start does: settle, finish a password change, open the key
// file at the gate and finish a seal or unseal.
Status RecoverAndFinishSeal(FileSystem& files, const std::string& directory) {
  StoreContext context = ContextIn(directory);
  context.files = &files;
  if (Status finished = FinishPasswordChange(context); !finished.ok()) return finished;
  if (FileExists(files, directory + kKeyFileName)) {
    Result<SealKey> key = UnlockKeyFile(files, directory, kPassword);
    if (!key.ok()) return key.status();
    context.seal_key = *key;
  }
  // An unseal that waits is finished with the password typed at the gate.
  return FinishSealPass(context, kPassword);
}

// Seal, use (a save, a reorganisation), change the password, unseal: the
// store then reads by the password's cipher alone, with every text, mood,
// day and last-edit date as before.
TEST(SealPass, RoundTripBackToThePasswordsCipher) {
  JournalDirectory directory{testing::kOnDisk};  // the key file's mode
  const std::string dir = directory.path();
  ExpectedEntries expected = BuildMixedStore(dir, kPassword);
  const auto records_before = AllRecords(velmo::testing::TestFiles(), dir);

  StoreContext context = ContextIn(dir);
  context.password = kPassword;
  Status sealed = SealJournal(context, kPassword, FastKeyDerivationLimits());
  ASSERT_TRUE(sealed.ok()) << sealed.Describe();
  EXPECT_EQ(context.password, "");
  ExpectSealedOrNot(velmo::testing::TestFiles(), dir, SnapshotFiles(dir), expected, kPassword, true);
  EXPECT_EQ(std::filesystem::status(dir + kKeyFileName).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), dir, expected, kPassword);

  // Used: a save seals, a reorganisation keeps every block sealed.
  const Date saved{5, 1, 1994};
  Save(context, expected, saved, "Versiegelt gespeichert, nie im Klartext auf der Platte.", -3);
  context.use_compression = true;
  ASSERT_TRUE(Reorganise(context).ok());
  ExpectSealedOrNot(velmo::testing::TestFiles(), dir, SnapshotFiles(dir), expected, kPassword, true);

  // The password change replaces VELMO.KEY and nothing else.
  auto before_change = SnapshotFiles(dir);
  ASSERT_TRUE(ChangeSealedPassword(context, kNewPassword, FastKeyDerivationLimits()).ok());
  auto after_change = SnapshotFiles(dir);
  EXPECT_NE(after_change[kKeyFileName], before_change[kKeyFileName]);
  after_change.erase(kKeyFileName);
  before_change.erase(kKeyFileName);
  EXPECT_EQ(after_change, before_change);
  EXPECT_EQ(UnlockKeyFile(velmo::testing::TestFiles(), dir, kPassword).status().error(), EACCES);
  ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), dir, expected, kNewPassword);

  StoreContext unsealing = ContextIn(dir);
  unsealing.seal_key = KeyOnDisk(velmo::testing::TestFiles(), dir, kNewPassword);
  Status unsealed = UnsealJournal(unsealing, kNewPassword);
  ASSERT_TRUE(unsealed.ok()) << unsealed.Describe();
  EXPECT_FALSE(unsealing.seal_key);
  EXPECT_FALSE(PathExists(dir + kKeyFileName));
  EXPECT_FALSE(PathExists(dir + kSealProgressFileName));
  EXPECT_EQ(*ReadPasswordFile(velmo::testing::TestFiles(), dir), kNewPassword);
  ExpectEveryBlockFlagged(velmo::testing::TestFiles(), dir, 1);
  ExpectStoreIntact(dir, expected, "after the round trip");
  for (const auto& [where, record] : AllRecords(velmo::testing::TestFiles(), dir)) {
    const auto old = records_before.find(where);
    if (old == records_before.end()) continue;
    if (where.first == "VLM_1994.IDX" && where.second == DayIndexInYear(saved)) continue;
    EXPECT_EQ(record.day, old->second.day) << where.second;
    EXPECT_EQ(record.mood, old->second.mood) << where.second;
    EXPECT_EQ(record.last_edit, old->second.last_edit) << where.second;
  }
}

// A journal without a password is sealed under a new one; refusals leave
// every file as it was.
TEST(SealPass, RefusalsTouchNothing) {
  JournalDirectory directory;
  const std::string dir = directory.path();
  ExpectedEntries expected = BuildMixedStore(dir, "", /*small=*/true);
  auto before = SnapshotFiles(dir);
  StoreContext context = ContextIn(dir);
  EXPECT_EQ(SealJournal(context, "", FastKeyDerivationLimits()).error(), EINVAL);
  EXPECT_EQ(SealJournal(context, std::string(257, 'x'), FastKeyDerivationLimits()).error(), EINVAL);
  EXPECT_EQ(SealJournal(context, "Tab\tim Passwort", FastKeyDerivationLimits()).error(), EINVAL);
  EXPECT_EQ(UnsealJournal(context, kPassword).error(), EINVAL);
  EXPECT_EQ(SnapshotFiles(dir), before);

  ASSERT_TRUE(SealJournal(context, kPassword, FastKeyDerivationLimits()).ok());
  ExpectSealedOrNot(velmo::testing::TestFiles(), dir, SnapshotFiles(dir), expected, "", true);
  before = SnapshotFiles(dir);
  EXPECT_EQ(SealJournal(context, kPassword, FastKeyDerivationLimits()).error(), EEXIST);
  EXPECT_EQ(ChangeSealedPassword(context, "", FastKeyDerivationLimits()).error(), EINVAL);
  EXPECT_EQ(SnapshotFiles(dir), before);
  ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), dir, expected, kPassword);
}

// The progress record reads back only under the data key it was written
// with: cut, changed or another journal's, it is nothing.
TEST(SealPass, ProgressRecordReadsBackOnlyUnderItsKey) {
  SealKey key = NewDataKey();
  SealKey other = NewDataKey();
  ASSERT_TRUE(key && other);
  for (const SealProgress& progress :
       {SealProgress{SealDirection::kSeal}, SealProgress{SealDirection::kUnseal}}) {
    const std::string bytes = EncodeSealProgress(progress, *key);
    EXPECT_EQ(DecodeSealProgress(bytes, *key), progress);
    EXPECT_FALSE(DecodeSealProgress(bytes, *other));
    for (size_t length : {size_t{0}, size_t{9}, bytes.size() - 1}) {
      EXPECT_FALSE(DecodeSealProgress(bytes.substr(0, length), *key)) << length;
    }
    for (size_t at : {size_t{3}, size_t{8}, size_t{12}, bytes.size() - 1}) {
      std::string flipped = bytes;
      flipped[at] ^= 3;
      EXPECT_FALSE(DecodeSealProgress(flipped, *key)) << at;
    }
  }
}

// A sealed journal takes a long passphrase exactly as typed; it cannot be
// unsealed under it (VELMO.BIN keeps 31 characters): refused, nothing
// touched, until a shorter one is set.
TEST(SealPass, LongPassphraseSealsButIsNeverStoredByAnUnseal) {
  JournalDirectory directory;
  const std::string dir = directory.path();
  ExpectedEntries expected = BuildMixedStore(dir, "", /*small=*/true);
  const std::string passphrase =
      "Ein langer Satz, den niemand errät: " + std::string(100, 'q') + " und Äpfel ßüö.";
  ASSERT_GE(passphrase.size(), 128u);
  StoreContext context = ContextIn(dir);
  ASSERT_TRUE(SealJournal(context, passphrase, FastKeyDerivationLimits()).ok());
  EXPECT_EQ(UnlockKeyFile(velmo::testing::TestFiles(), dir, passphrase.substr(0, 31))
                .status()
                .error(),
            EACCES);
  EXPECT_EQ(UnlockKeyFile(velmo::testing::TestFiles(), dir, NationalUpperCase(passphrase))
                .status()
                .error(),
            EACCES);
  ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), dir, expected, passphrase);
  const auto before = SnapshotFiles(dir);
  Status refused = UnsealJournal(context, passphrase);
  EXPECT_EQ(refused.error(), E2BIG);
  EXPECT_NE(refused.Message().find("kürzeres Passwort"), std::string::npos) << refused.Message();
  EXPECT_EQ(SnapshotFiles(dir), before);
  ASSERT_TRUE(ChangeSealedPassword(context, "Kurz", FastKeyDerivationLimits()).ok());
  ASSERT_TRUE(UnsealJournal(context, "Kurz").ok());
  ExpectEveryBlockFlagged(velmo::testing::TestFiles(), dir, 1);
}

// A seal that stopped before its key file was written sealed nothing: the
// next start drops it.
TEST(SealPass, SealStoppedBeforeTheKeyFileIsDropped) {
  JournalDirectory directory;
  const std::string dir = directory.path();
  ExpectedEntries expected = BuildMixedStore(dir, kPassword, /*small=*/true);
  auto before = SnapshotFiles(dir);
  ASSERT_TRUE(ReplaceFileContents(velmo::testing::TestFiles(), dir + kSealProgressFileName,
                                  EncodeSealProgress({SealDirection::kSeal}, *NewDataKey()))
                  .ok());
  StoreContext context = ContextIn(dir);
  context.password = kPassword;
  ASSERT_TRUE(FinishSealPass(context).ok());
  EXPECT_EQ(SnapshotFiles(dir), before);
  EXPECT_EQ(context.password, kPassword);
}

PowerLossScenario SealScenario(bool unseal) {
  PowerLossScenario scenario;
  scenario.name = unseal ? "unseal" : "seal";
  scenario.seal_password = kPassword;
  auto expected = std::make_shared<ExpectedEntries>();
  // The data key the gate opened before the unseal began.
  auto key = std::make_shared<SealKey>();
  scenario.set_up = [expected, key, unseal](StoreContext& context) {
    *expected = BuildPowerLossStore(context, kPassword);
    if (unseal) {
      context.password = kPassword;
      EXPECT_TRUE(SealJournal(context, kPassword, FastKeyDerivationLimits()).ok());
      *key = context.seal_key;
    }
    return *expected;
  };
  scenario.operation = [key, unseal](StoreContext& context) {
    if (!unseal) return SealJournal(context, kPassword, FastKeyDerivationLimits());
    context.seal_key = *key;
    return UnsealJournal(context, kPassword);
  };
  scenario.recover = RecoverAndFinishSeal;
  scenario.check = [expected, unseal](FileSystem& files, const std::string& directory,
                                      bool succeeded) {
    auto* memory = dynamic_cast<MemoryFileSystem*>(&files);
    ASSERT_NE(memory, nullptr);
    if (!unseal) {
      ExpectSealedOrNot(files, directory, memory->Files(), *expected, kPassword, succeeded);
      return;
    }
    ExpectUnsealedOrNot(files, directory, memory->Files(), *expected, succeeded);
  };
  return scenario;
}

TEST(SealPassUnderPowerLoss, SealEveryCutFinishesOrLeavesTheStoreAsItWas) {
  ExpectSurvivesEveryPowerCut(SealScenario(false));
}

TEST(SealPassUnderPowerLoss, UnsealEveryCutFinishesOrLeavesTheStoreSealed) {
  ExpectSurvivesEveryPowerCut(SealScenario(true));
}

// Runs the seal (or unseal) in a child process killed after `delay`
// microseconds (negative: never); whether it was killed.
bool SealInChild(const std::string& directory, bool unseal, long delay) {
  return KilledInChild(delay, [&] {
    StoreContext context = ContextIn(directory);
    context.use_compression = true;
    Status status;
    if (unseal) {
      context.seal_key = KeyOnDisk(velmo::testing::TestFiles(), directory, kPassword);
      status = UnsealJournal(context, kPassword);
    } else {
      context.password = kPassword;
      status = SealJournal(context, kPassword, FastKeyDerivationLimits());
    }
    return status.ok() ? 0 : 1;
  });
}

// Killed at random instants, on the real disk, each time from a fresh copy:
// the next start finishes the pass, every entry reads as saved, and a
// sealed journal shows no text.
TEST(SealPassCrash, KilledAtRandomInstantsTheNextStartFinishes) {
  JournalDirectory original{testing::kOnDisk};
  JournalDirectory sealed_original{testing::kOnDisk};
  JournalDirectory work{testing::kOnDisk};
  const ExpectedEntries expected = BuildMixedStore(original.path(), kPassword);
  CopyFiles(original.path(), sealed_original.path());
  ASSERT_FALSE(SealInChild(sealed_original.path(), false, -1));
  std::mt19937 random(20261217);
  for (bool unseal : {false, true}) {
    const std::string from = unseal ? sealed_original.path() : original.path();
    long duration = 0;
    for (int trial = 0; trial < 3; ++trial) {
      CopyFiles(from, work.path());
      auto start = std::chrono::steady_clock::now();
      ASSERT_FALSE(SealInChild(work.path(), unseal, -1));
      long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
      duration = trial == 0 ? took : std::min(duration, took);
    }
    constexpr int kLeastRuns = 25;
    constexpr int kWantedKills = 12;
    constexpr int kMostRuns = 250;
    int killed = 0;
    int inside_the_pass = 0;  // killed with the progress record on disk
    int runs = 0;
    for (; runs < kMostRuns &&
           (runs < kLeastRuns || killed < kWantedKills || inside_the_pass == 0);
         ++runs) {
      CopyFiles(from, work.path());
      const long delay = std::uniform_int_distribution<long>(0, duration)(random);
      killed += SealInChild(work.path(), unseal, delay) ? 1 : 0;
      inside_the_pass += PathExists(work.path() + kSealProgressFileName) ? 1 : 0;
      SCOPED_TRACE(std::string(unseal ? "unseal" : "seal") + " killed after " +
                   std::to_string(delay) + " of " + std::to_string(duration) + " microseconds");
      Status finished = RecoverAndFinishSeal(velmo::testing::TestFiles(), work.path());
      ASSERT_TRUE(finished.ok()) << finished.Describe();
      ExpectEntriesWithKeysOnDisk(velmo::testing::TestFiles(), work.path(), expected, kPassword);
      if (unseal) {
        ExpectUnsealedOrNot(velmo::testing::TestFiles(), work.path(), SnapshotFiles(work.path()),
                            expected, false);
      } else {
        ExpectSealedOrNot(velmo::testing::TestFiles(), work.path(), SnapshotFiles(work.path()), expected,
                          kPassword, false);
      }
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GE(killed, kWantedKills) << (unseal ? "unseal" : "seal");
    EXPECT_GT(inside_the_pass, 0) << (unseal ? "unseal" : "seal");
    std::printf("%s: %d of %d killed, %d inside the pass\n", unseal ? "unseal" : "seal", killed,
                runs, inside_the_pass);
  }
}

}  // namespace
}  // namespace velmo::store
