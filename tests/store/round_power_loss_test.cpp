// A pass cut by a power loss after any of its file operations: the next
// start finishes or undoes each round whole, so every year's index and month
// files are either all as before the pass or all as the finished pass leaves
// them, never some of each, and no file of an unfinished round is left.
#include <gtest/gtest.h>

#include <map>
#include <string>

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
    scenario.check = [&](FileSystem& files, const std::string& program_dir, bool) {
      Result<std::vector<std::string>> names =
          files.ListDirectory(DirectoryOf(program_dir + "x"));
      ASSERT_TRUE(names.ok());
      for (const std::string& name : *names) EXPECT_FALSE(IsTemporaryFileName(name)) << name;
      const YearFiles now = FilesByYear(files, program_dir);
      for (const auto& [year, files_after] : after) {
        auto found = now.find(year);
        ASSERT_NE(found, now.end()) << year;
        EXPECT_TRUE(found->second == before.at(year) || found->second == files_after)
            << "the files of " << year << " are a mix of before and after";
      }
    };
    scenario.torn_bytes = {0, 40};
    testing::ExpectSurvivesEveryPowerCut(scenario);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace velmo::store
