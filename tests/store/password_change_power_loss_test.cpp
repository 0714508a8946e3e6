// The password change loses the power after each of its file operations in
// turn; the next start recovers and finishes the change. Every day keeps its
// text, VELMO.BIN's key reads every enciphered entry, and once finished no
// entry is plain under a password and none enciphered without one.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "store/password_change.h"
#include "store/power_loss_support.h"

namespace velmo::store {
namespace {

using testing::BuildPowerLossStore;
using testing::ExpectSurvivesEveryPowerCut;
using testing::PowerLossScenario;

// What the next start runs before any window opens.
Status RecoverAndFinish(FileSystem& files, const std::string& journal_dir) {
  if (Status recovered = RecoverStore(files, journal_dir); !recovered.ok()) return recovered;
  StoreContext context = testing::ContextIn(journal_dir);
  context.files = &files;
  return FinishPasswordChange(context);
}

void ExpectChangeFinished(FileSystem& files, const std::string& journal_dir,
                          const std::string& old_password, const std::string& new_password,
                          bool succeeded) {
  for (const std::string& name :
       {std::string(kPasswordChangeFileName), std::string(kPasswordChangeFileName) + ".NEW",
        std::string(kPasswordFileName) + ".NEW"}) {
    EXPECT_FALSE(*FileExistsChecked(files, journal_dir + name)) << name;
  }
  const std::string password = testing::PasswordOnDisk(files, journal_dir);
  if (succeeded) {
    EXPECT_EQ(password, new_password);
  } else {
    EXPECT_TRUE(password == old_password || password == new_password) << password;
  }
  // A cut before the progress record was durable leaves the store as it
  // was, mixed as it was built; the rule is the finished change's.
  if (password != new_password) return;
  Result<std::vector<std::string>> index_files = FindIndexFiles(files, journal_dir, "VLM_*.IDX");
  ASSERT_TRUE(index_files.ok());
  for (const std::string& index_file : *index_files) {
    Result<std::vector<IndexRecord>> records = ReadYearIndex(files, journal_dir + index_file);
    ASSERT_TRUE(records.ok());
    for (const IndexRecord& record : *records) {
      if (record.length == 0) continue;
      const Date date = DateOfDayNumber(record.day);
      EXPECT_EQ(record.enciphered, password.empty() ? 0 : 1)
          << date.day << "." << date.month << "." << date.year << " under \"" << password << "\"";
    }
  }
}

PowerLossScenario ChangeScenario(const std::string& old_password,
                                 const std::string& new_password) {
  PowerLossScenario scenario;
  scenario.name = "password change from \"" + old_password + "\" to \"" + new_password + "\"";
  // With a password, every other save of the store is enciphered with it.
  scenario.set_up = [old_password](StoreContext& context) {
    return BuildPowerLossStore(context, old_password);
  };
  scenario.operation = [new_password](StoreContext& context) {
    return ChangePassword(context, new_password);
  };
  scenario.recover = RecoverAndFinish;
  scenario.check = [old_password, new_password](FileSystem& files, const std::string& journal_dir,
                                                bool succeeded) {
    ExpectChangeFinished(files, journal_dir, old_password, new_password, succeeded);
  };
  return scenario;
}

TEST(PasswordChangeUnderPowerLoss, EmptyToRose) {
  ExpectSurvivesEveryPowerCut(ChangeScenario("", "Rose"));
}

TEST(PasswordChangeUnderPowerLoss, RoseToAnother) {
  ExpectSurvivesEveryPowerCut(ChangeScenario("Rose", "ganz anders!"));
}

TEST(PasswordChangeUnderPowerLoss, AnotherToEmpty) {
  ExpectSurvivesEveryPowerCut(ChangeScenario("ganz anders!", ""));
}

// The change, then a save in a month the change had nothing to do in (its
// text file holds no block yet, so the save creates no file and syncs no
// directory): once the change has said it is done, a power cut must not
// bring back a progress record that would re-key the saved entry.
TEST(PasswordChangeUnderPowerLoss, SaveAfterTheChangeKeepsItsKey) {
  PowerLossScenario scenario = ChangeScenario("Rose", "ganz anders!");
  scenario.name += ", then a save";
  scenario.set_up = [](StoreContext& context) {
    testing::ExpectedEntries entries = BuildPowerLossStore(context, "Rose");
    context.password = "Rose";
    testing::Save(context, entries, Date{1, 6, 1995}, "", 0);
    return entries;
  };
  const Date saved_day{2, 6, 1995};
  const std::string saved_text = "Gleich nach der Änderung gespeichert.";
  scenario.changes = {{{saved_day.year, saved_day.month, saved_day.day}, {saved_text, 7}}};
  scenario.operation = [=](StoreContext& context) {
    if (Status changed = ChangePassword(context, "ganz anders!"); !changed.ok()) return changed;
    EntryRecord entry;
    entry.date = saved_day;
    entry.text = saved_text;
    entry.mood = 7;
    return SaveEntry(context, entry);
  };
  ExpectSurvivesEveryPowerCut(scenario);
}

// The next start loses the power too, while it finishes: the change cut
// off at every ninth operation, its finishing cut at each of its own.
TEST(PasswordChangeUnderPowerLoss, FinishingCutInTurnStillFinishes) {
  const std::string directory = testing::kPowerLossDirectory;
  MemoryFileSystem disk;
  disk.MakeDirectory(directory);
  StoreContext set_up = testing::ContextIn(directory);
  set_up.files = &disk;
  const testing::ExpectedEntries entries = BuildPowerLossStore(set_up, "Rose");
  const std::map<std::string, std::string> start = disk.Files();
  // What follows depends only on the files a cut leaves and on whether the
  // change had said it was done: a set met before has been tried.
  std::set<std::pair<bool, std::map<std::string, std::string>>> interrupted_before;
  std::set<std::pair<bool, std::map<std::string, std::string>>> finishing_cut_before;
  bool change_done = false;
  for (int change_cut = 5; !change_done; change_cut += 9) {
    disk.ReplaceFiles(start);
    PowerLossFileSystem power(disk);
    power.CutPowerAfter(change_cut);
    StoreContext context = testing::ContextIn(directory);
    context.files = &power;
    context.password = "Rose";
    change_done = ChangePassword(context, "ganz anders!").ok();
    power.LosePower();
    power.Restart();
    const std::map<std::string, std::string> interrupted = disk.Files();
    if (!interrupted_before.emplace(change_done, interrupted).second) continue;
    bool finish_done = false;
    for (int finish_cut = 1; !finish_done; ++finish_cut) {
      SCOPED_TRACE("change cut after " + std::to_string(change_cut) + ", finishing cut after " +
                   std::to_string(finish_cut));
      disk.ReplaceFiles(interrupted);
      PowerLossFileSystem again(disk);
      again.CutPowerAfter(finish_cut, 700);
      finish_done = RecoverAndFinish(again, directory).ok() && !again.power_lost();
      again.LosePower(700);
      again.Restart();
      if (!finishing_cut_before.emplace(change_done, disk.Files()).second) continue;
      ASSERT_TRUE(RecoverAndFinish(disk, directory).ok());
      testing::ExpectDaysAreOneOf(disk, directory, {&entries});
      ExpectChangeFinished(disk, directory, "Rose", "ganz anders!", change_done);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace velmo::store
