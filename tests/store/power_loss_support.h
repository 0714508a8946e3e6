// Runs an operation on the store through a power cut after each of its file
// operations in turn, then starts again as the next program start does, and
// checks what survived. A scenario says how the store looks before, which
// days the operation changes and how, and how to run it; the password
// change and any other operation plug in the same way:
//
//   PowerLossScenario scenario;
//   scenario.name = "save of an existing day";
//   scenario.set_up = [](StoreContext& context) { return BuildPowerLossStore(context, ""); };
//   scenario.changes = {{{1994, 3, 15}, {"Neu.", 3}}};
//   scenario.operation = [](StoreContext& context) { ... return SaveEntry(context, entry); };
//   ExpectSurvivesEveryPowerCut(scenario);
//
// After every cut: the recovery succeeds; every day loads, with the password
// that VELMO.BIN holds, as before the operation or as after it, and as after
// it when the operation reported success; no record points past the end of
// its month file; no work file of a pass is left; a second recovery changes
// no byte. Every kind of cut of EveryKindOfCut() is tried by default. The
// operation runs once to each cut point for all kinds of cut; the recovery
// runs once for each set of files the cuts leave, and the checks after it
// once for each set of files it leaves (with the outcome of the operation):
// many cuts leave the same.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "store/calendar.h"
#include "store/index_files.h"
#include "store/journal_store.h"
#include "support/memory_file_system.h"
#include "store/pass_test_support.h"
#include "store/password_file.h"
#include "support/power_loss_file_system.h"
#include "store/program_files.h"
#include "store/redo_record.h"
#include "store/sealing.h"
#include "store/store_format.h"
#include "store/store_recovery.h"
#include "store/year_files.h"

namespace velmo::store::testing {

inline constexpr char kPowerLossDirectory[] = "/journal/";

// Clean cuts, cuts keeping a torn prefix of the unsynced writes (torn
// anywhere, or with `sector_size` 512 only between disk sectors), and cuts
// that keep all or only the last of the unsynced name changes.
inline std::vector<PowerCut> EveryKindOfCut(size_t sector_size = 1) {
  constexpr size_t kAll = std::numeric_limits<size_t>::max();
  std::vector<PowerCut> cuts;
  for (size_t torn : {size_t{0}, size_t{1}, size_t{17}, size_t{700}, kAll}) {
    cuts.push_back(PowerCut{torn, sector_size, UnsyncedNames::kLost});
  }
  for (UnsyncedNames names : {UnsyncedNames::kKept, UnsyncedNames::kOnlyLastKept}) {
    cuts.push_back(PowerCut{0, sector_size, names});
    cuts.push_back(PowerCut{kAll, sector_size, names});
  }
  return cuts;
}

struct PowerLossScenario {
  std::string name;
  // Builds the store through context.files (the disk; the program directory
  // exists and is empty) and returns every day as it is now.
  std::function<ExpectedEntries(StoreContext& context)> set_up;
  // The days the operation changes, as they are after it.
  ExpectedEntries changes;
  // Runs the operation. context.files is the layer that cuts the power and
  // context.password is the one VELMO.BIN holds (empty without the file).
  std::function<Status(StoreContext& context)> operation;
  // What the next start runs before anything else; RecoverStore by default.
  std::function<Status(FileSystem& files, const std::string& journal_dir)> recover;
  // More checks on the recovered store, told whether the operation had
  // reported success. Optional.
  std::function<void(FileSystem& files, const std::string& journal_dir, bool succeeded)> check;
  // The password a sealed journal's key file opens with; empty: none.
  std::string seal_password;
  // The kinds of cut tried after each operation.
  std::vector<PowerCut> cuts = EveryKindOfCut();
};

// The password VELMO.BIN holds, or "" without the file.
inline std::string PasswordOnDisk(FileSystem& files, const std::string& journal_dir) {
  Result<bool> exists = FileExistsChecked(files, journal_dir + kPasswordFileName);
  if (!exists.ok() || !*exists) return "";
  Result<std::string> password = ReadPasswordFile(files, journal_dir);
  EXPECT_TRUE(password.ok()) << password.status().Describe();
  return password.ok() ? *password : "";
}

// Every record with a block points inside its month file, which exists.
inline void ExpectNoRecordPastItsFile(FileSystem& files, const std::string& journal_dir) {
  Result<std::vector<std::string>> index_files = FindIndexFiles(files, journal_dir, "VLM_*.IDX");
  ASSERT_TRUE(index_files.ok()) << index_files.status().Describe();
  for (const std::string& index_file : *index_files) {
    Result<std::vector<IndexRecord>> records = ReadYearIndex(files, journal_dir + index_file);
    ASSERT_TRUE(records.ok()) << records.status().Describe();
    for (const IndexRecord& record : *records) {
      if (record.length == 0) continue;
      const Date date = DateOfDayNumber(record.day);
      const std::string text_name = TextFileName(journal_dir, date.month, date.year);
      Result<std::string> text = ReadWholeFile(files, text_name);
      ASSERT_TRUE(text.ok()) << index_file << " points into " << text.status().Describe();
      EXPECT_LE(uint64_t{record.offset} + record.length, text->size())
          << date.day << "." << date.month << "." << date.year << " in " << index_file;
    }
  }
}

// Each day loads as one of the `allowed` versions (before / after). With a
// `seal_password`, a sealed journal's key file is opened with it.
inline void ExpectDaysAreOneOf(FileSystem& files, const std::string& journal_dir,
                               const std::vector<const ExpectedEntries*>& allowed,
                               const std::string& seal_password = "") {
  StoreContext context = ContextIn(journal_dir);
  context.files = &files;
  context.password = PasswordOnDisk(files, journal_dir);
  if (!seal_password.empty() && FileExists(files, journal_dir + kKeyFileName)) {
    Result<SealKey> key = UnlockKeyFile(files, journal_dir, seal_password);
    ASSERT_TRUE(key.ok()) << key.status().Describe();
    context.seal_key = *key;
  }
  std::map<std::tuple<int, int, int>, bool> days;
  for (const ExpectedEntries* version : allowed) {
    for (const auto& [key, saved] : *version) days[key] = true;
  }
  for (const auto& [key, unused] : days) {
    const auto& [year, month, day] = key;
    EntryRecord entry;
    entry.date = Date{day, month, year};
    Status status = LoadEntry(context, entry);
    ASSERT_TRUE(status.ok()) << status.Describe();
    bool matched = false;
    std::string wanted;
    for (const ExpectedEntries* version : allowed) {
      auto found = version->find(key);
      SavedEntry saved = found == version->end() ? SavedEntry{} : found->second;
      matched = matched || (entry.text == saved.text && entry.mood == saved.mood);
      wanted += " or \"" + saved.text.substr(0, 40) + "\" (" + std::to_string(saved.mood) + ")";
    }
    EXPECT_TRUE(matched) << day << "." << month << "." << year << " loads as \""
                         << entry.text.substr(0, 40) << "\" (" << int{entry.mood}
                         << "), wanted" << wanted;
  }
}

// A store of a few months in two years: several days a month, each saved
// twice (dead blocks), packed and plain, a day saved empty after a text, and
// with a password every other save enciphered. VELMO.BIN holds `password`.
inline ExpectedEntries BuildPowerLossStore(StoreContext& context, const std::string& password) {
  ExpectedEntries expected;
  EXPECT_TRUE(WritePasswordFile(*context.files, context.journal_dir, password).ok());
  int seed = 0;
  const std::vector<Date> months = {{1, 2, 1994}, {1, 3, 1994}, {1, 12, 1994}, {1, 1, 1995}};
  for (const Date& month : months) {
    for (int day : {1, 15, 28}) {
      for (int version = 0; version < 2; ++version) {
        context.use_compression = (seed % 3) != 0;
        context.password = (!password.empty() && seed % 2 == 0) ? password : "";
        Save(context, expected, Date{day, month.month, month.year},
             SampleText(seed, 150 + 53 * seed % 700), static_cast<int8_t>(seed % 21 - 10));
        ++seed;
      }
    }
  }
  context.password = "";
  Save(context, expected, Date{28, 12, 1994}, "", 4);
  return expected;
}

// Loses the power after each file operation of the scenario's operation in
// turn (every one, torn or not), recovers and checks; stops at the first
// failing cut and prints what the operation did up to it.
inline void ExpectSurvivesEveryPowerCut(const PowerLossScenario& scenario) {
  SCOPED_TRACE(scenario.name);
  const std::string directory = kPowerLossDirectory;
  auto recover = scenario.recover ? scenario.recover
                                  : [](FileSystem& files, const std::string& journal_dir) {
                                      return RecoverStore(files, journal_dir);
                                    };
  MemoryFileSystem disk;
  disk.MakeDirectory(directory);
  StoreContext set_up_context = ContextIn(directory);
  set_up_context.files = &disk;
  const ExpectedEntries before = scenario.set_up(set_up_context);
  if (::testing::Test::HasFatalFailure()) return;
  ExpectedEntries after = before;
  for (const auto& [key, saved] : scenario.changes) after[key] = saved;
  const std::map<std::string, std::string> start = disk.Files();

  // Failures recorded so far in this test, so that only this run's count.
  auto failures = [] {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  const int failures_before = failures();
  // The operation runs once to each cut, which notes what every kind of cut
  // would leave: up to the cut the run is the same whatever the cut keeps.
  // The next start depends only on the files a cut left, and the checks
  // after it also on whether the operation reported success: a set of files
  // met before (many kinds of cut, and cuts after a read, leave the same) has
  // been recovered already, and so has one that a recovery left.
  using Files = std::map<std::string, std::string>;
  std::set<std::pair<bool, Files>> recovered_from;
  std::set<std::pair<bool, Files>> checked;
  bool completed = false;
  for (int cut = 1; !completed; ++cut) {
    SCOPED_TRACE("power lost after operation " + std::to_string(cut));
    disk.ReplaceFiles(start);
    PowerLossFileSystem power(disk);
    power.CutPowerEachWayAfter(cut, scenario.cuts);
    StoreContext context = ContextIn(directory);
    context.files = &power;
    context.password = PasswordOnDisk(disk, directory);
    const Status status = scenario.operation(context);
    if (!power.power_lost()) {
      // The operation ended before the cut: every cut has been tried.
      ASSERT_TRUE(status.ok()) << status.Describe();
      completed = true;
      power.LosePowerEachWay(scenario.cuts);
    }
    const std::vector<std::string> log = power.log();
    std::vector<Files> left = power.TakeWhatEachCutLeft();
    for (size_t each = 0; each < scenario.cuts.size(); ++each) {
      const PowerCut& kind = scenario.cuts[each];
      static const char* const kNames[] = {"lost", "kept", "only the last kept"};
      SCOPED_TRACE("unsynced bytes kept: " + std::to_string(kind.torn_bytes) + " in sectors of " +
                   std::to_string(kind.sector_size) + "; unsynced name changes " +
                   kNames[static_cast<int>(kind.names)]);
      const auto [tried, first] = recovered_from.emplace(status.ok(), std::move(left[each]));
      if (failures() == failures_before && !first) continue;
      disk.ReplaceFiles(tried->second);
      power.Restart();

      Status recovered = recover(power, directory);
      ASSERT_TRUE(recovered.ok()) << recovered.Describe();
      EXPECT_FALSE(*FileExistsChecked(disk, directory + kTemporaryFileName));
      EXPECT_FALSE(*FileExistsChecked(disk, directory + kRedoRecordFileName));
      if (failures() == failures_before && !checked.emplace(status.ok(), disk.Files()).second) {
        continue;
      }
      if (status.ok()) {
        ExpectDaysAreOneOf(disk, directory, {&after}, scenario.seal_password);
      } else {
        ExpectDaysAreOneOf(disk, directory, {&before, &after}, scenario.seal_password);
      }
      ExpectNoRecordPastItsFile(disk, directory);
      if (scenario.check) scenario.check(disk, directory, status.ok());
      const std::map<std::string, std::string> recovered_files = disk.Files();
      Status again = recover(disk, directory);
      EXPECT_TRUE(again.ok()) << again.Describe();
      EXPECT_TRUE(disk.Files() == recovered_files) << "a second recovery changed the store";

      if (failures() != failures_before) {
        std::string trace = "the operation " + std::string(status.ok() ? "succeeded" : "failed") +
                            "; its file operations:\n";
        for (const std::string& line : log) trace += "  " + line + "\n";
        ADD_FAILURE() << trace;
        return;
      }
    }
  }
}

}  // namespace velmo::store::testing
