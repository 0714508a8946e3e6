// A pass cut by a power loss after any of its file operations: the next
// start finishes or undoes each round whole, so every year's index and month
// files are either all as before the pass or all as the finished pass leaves
// them, never some of each, and no file of an unfinished round is left.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <vector>
#include <string>

#include "support/fault_injecting_file_system.h"
#include "store/password_change.h"
#include "store/power_loss_support.h"
#include "store/reorganise.h"

namespace velmo::store {
namespace {

using testing::BuildPowerLossStore;
using testing::PowerLossScenario;
using YearFiles = std::map<std::string, std::map<std::string, std::string>>;  // by year text

// The index and month files of every year, by the year text of their names.
YearFiles FilesByYear(FileSystem& files, const std::string& directory) {
  YearFiles years;
  Result<std::vector<std::string>> names = files.ListDirectory(DirectoryOf(directory + "x"));
  EXPECT_TRUE(names.ok());
  if (!names.ok()) return years;
  for (const std::string& name : *names) {
    std::string year;
    if (name.size() == 12 && name.rfind("VLM_", 0) == 0) year = name.substr(4, 4);
    if (name.size() == 11 && name.substr(7) == ".TXT") year = name.substr(3, 4);
    if (year.empty()) continue;
    Result<std::string> bytes = ReadWholeFile(files, directory + name);
    EXPECT_TRUE(bytes.ok());
    if (bytes.ok()) years[year][name] = *bytes;
  }
  return years;
}

struct RoundCase {
  const char* name;
  const char* password;  // of the store before the pass
  std::function<Status(StoreContext&)> pass;
  bool finish_password_change;  // the next start also finishes a waiting change
};

const RoundCase kCases[] = {
    {"reorganise, packing", "",
     [](StoreContext& context) {
       context.use_compression = true;
       return Reorganise(context);
     },
     false},
    {"reorganise, unpacking, with a password", "Rose",
     [](StoreContext& context) {
       context.use_compression = false;
       return Reorganise(context);
     },
     false},
    {"password change", "Rose",
     [](StoreContext& context) { return ChangePassword(context, "ganz anders!"); }, true},
};

TEST(RoundUnderPowerLoss, EachYearIsWhollyBeforeOrWhollyAfter) {
  const std::string directory = testing::kPowerLossDirectory;
  for (const RoundCase& c : kCases) {
    // Each year's files before the pass and after it, run without a cut.
    MemoryFileSystem disk;
    disk.MakeDirectory(directory);
    StoreContext context = testing::ContextIn(directory);
    context.files = &disk;
    BuildPowerLossStore(context, c.password);
    const YearFiles before = FilesByYear(disk, directory);
    context.password = c.password;
    ASSERT_TRUE(c.pass(context).ok()) << c.name;
    const YearFiles after = FilesByYear(disk, directory);
    ASSERT_NE(before, after) << c.name;

    PowerLossScenario scenario;
    scenario.name = c.name;
    const std::string password = c.password;
    scenario.set_up = [password](StoreContext& context) {
      return BuildPowerLossStore(context, password);
    };
    scenario.operation = c.pass;
    if (c.finish_password_change) scenario.recover = testing::RecoverAsNextStart;
    scenario.check = [&](FileSystem& files, const std::string& journal_dir, bool) {
      Result<std::vector<std::string>> names =
          files.ListDirectory(DirectoryOf(journal_dir + "x"));
      ASSERT_TRUE(names.ok());
      for (const std::string& name : *names) EXPECT_FALSE(IsTemporaryFileName(name)) << name;
      const YearFiles now = FilesByYear(files, journal_dir);
      for (const auto& [year, files_after] : after) {
        auto found = now.find(year);
        ASSERT_NE(found, now.end()) << year;
        EXPECT_TRUE(found->second == before.at(year) || found->second == files_after)
            << "the files of " << year << " are a mix of before and after";
      }
    };
    testing::ExpectSurvivesEveryPowerCut(scenario);
    if (::testing::Test::HasFailure()) return;
  }
}

// Once a pass or a recovery has reported success, a power loss takes none of
// its work back: no redo record of a finished round comes back to meet the
// saves that follow, and no temporary file.
TEST(RoundUnderPowerLoss, WhatIsReportedDoneStaysDone) {
  const std::string directory = testing::kPowerLossDirectory;
  MemoryFileSystem disk;
  disk.MakeDirectory(directory);
  StoreContext set_up = testing::ContextIn(directory);
  set_up.files = &disk;
  BuildPowerLossStore(set_up, "Rose");
  const std::map<std::string, std::string> start = disk.Files();

  auto reorganise = [&](PowerLossFileSystem& power) {
    StoreContext context = testing::ContextIn(directory);
    context.files = &power;
    context.password = "Rose";
    context.use_compression = true;
    return Reorganise(context);
  };
  int total = 0;
  {
    PowerLossFileSystem power(disk);
    ASSERT_TRUE(reorganise(power).ok());
    total = power.operation_count();
    const std::map<std::string, std::string> done = disk.Files();
    power.LosePower();
    power.Restart();
    EXPECT_TRUE(disk.Files() == done) << "a power loss took back part of a finished pass";
  }
  // A pass whose operation N fails settles its round at once; what it left
  // stays as it is.
  for (int failing = 1; failing < total; ++failing) {
    SCOPED_TRACE("operation " + std::to_string(failing) + " of the pass failed");
    disk.ReplaceFiles(start);
    PowerLossFileSystem power(disk);
    FaultInjectingFileSystem faulty(power);
    faulty.FailOperation(failing, ENOSPC, false);
    StoreContext context = testing::ContextIn(directory);
    context.files = &faulty;
    context.password = "Rose";
    context.use_compression = true;
    EXPECT_FALSE(Reorganise(context).ok());
    const std::map<std::string, std::string> settled = disk.Files();
    power.LosePower();
    power.Restart();
    EXPECT_TRUE(disk.Files() == settled) << "a power loss took back part of the settling";
    if (::testing::Test::HasFailure()) {
      for (const std::string& line : faulty.log()) ADD_FAILURE() << line;
      for (const auto& [name, bytes] : disk.Files()) {
        if (!settled.count(name) || settled.at(name) != bytes) ADD_FAILURE() << "now " << name;
      }
      for (const auto& [name, bytes] : settled) {
        if (!disk.Files().count(name)) ADD_FAILURE() << "gone " << name;
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
  // Temporary files left alone, as a round undone after a failure leaves
  // them when the power goes before their removal is durable.
  {
    disk.ReplaceFiles(start);
    disk.SetFile(directory + "03_1994.TMP", "halb");
    disk.SetFile(directory + "12_1994.TMP", "");
    PowerLossFileSystem power(disk);
    ASSERT_TRUE(RecoverStore(power, directory).ok());
    power.LosePower();
    power.Restart();
    EXPECT_TRUE(disk.Files() == start) << "a power loss brought back removed temporary files";
  }
  // The recovery of a pass cut after each operation in turn.
  for (int cut = 1; cut < total; ++cut) {
    SCOPED_TRACE("pass cut after operation " + std::to_string(cut));
    disk.ReplaceFiles(start);
    PowerLossFileSystem power(disk);
    power.CutPowerAfter(cut);
    (void)reorganise(power);  // the cut makes it fail; the recovery settles it
    power.Restart();
    ASSERT_TRUE(RecoverStore(power, directory).ok());
    const std::map<std::string, std::string> recovered = disk.Files();
    power.LosePower();
    power.Restart();
    EXPECT_TRUE(disk.Files() == recovered) << "a power loss took back part of the recovery";
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace velmo::store
