// The save, the reorganisation and the start-up recovery lose the power
// after each of their file operations in turn; the next start must find every
// day as before or as after, and as after once the operation said it was done.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "support/fault_injecting_file_system.h"
#include "store/month_rewrite.h"
#include "store/power_loss_support.h"
#include "store/reorganise.h"

namespace velmo::store {
namespace {

using testing::BuildPowerLossStore;
using testing::ExpectedEntries;
using testing::ExpectSurvivesEveryPowerCut;
using testing::PowerLossScenario;
using testing::SavedEntry;

struct SaveCase {
  const char* name;
  const char* password;  // of the store; the save enciphers with it
  Date date;
  SavedEntry entry;
  bool compressed;
};

const SaveCase kSaves[] = {
    {"existing day", "", {15, 3, 1994}, {testing::SampleText(90, 400), 7}, true},
    {"existing day, plain", "", {1, 2, 1994}, {testing::SampleText(91, 300), -2}, false},
    {"existing day saved empty", "", {15, 12, 1994}, {"", 5}, false},
    {"existing day, enciphered", "Rose", {28, 3, 1994}, {testing::SampleText(92, 500), 1}, true},
    {"new day", "", {20, 3, 1994}, {testing::SampleText(93, 250), 3}, true},
    {"new month", "", {5, 6, 1994}, {testing::SampleText(94, 350), -9}, false},
    {"new year", "", {1, 1, 1997}, {testing::SampleText(95, 200), 10}, true},
    {"new year, enciphered", "Rose", {31, 12, 1996}, {testing::SampleText(96, 200), 0}, false},
};

void PrintTo(const SaveCase& save, std::ostream* out) { *out << save.name; }

class SaveUnderPowerLoss : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveUnderPowerLoss, KeepsTheOldOrTheNewEntryAndTheNewOnceSaved) {
  const SaveCase& save = GetParam();
  PowerLossScenario scenario;
  scenario.name = save.name;
  const std::string password = save.password;
  scenario.set_up = [password](StoreContext& context) {
    return BuildPowerLossStore(context, password);
  };
  scenario.changes = {{{save.date.year, save.date.month, save.date.day}, save.entry}};
  scenario.operation = [&save](StoreContext& context) {
    context.use_compression = save.compressed;
    EntryRecord entry;
    entry.date = save.date;
    entry.text = save.entry.text;
    entry.mood = save.entry.mood;
    return SaveEntry(context, entry);
  };
  // A save replaces its day's 32-byte record in place; the format has no
  // room for more, so it relies on the disk writing a sector whole. Blocks
  // and new files are torn at any byte all the same: a save never points a
  // record at them before they are synced.
  scenario.cuts = testing::EveryKindOfCut(512);
  ExpectSurvivesEveryPowerCut(scenario);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveUnderPowerLoss, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

PowerLossScenario ReorganiseScenario(const std::string& password, bool compress) {
  PowerLossScenario scenario;
  scenario.name = std::string("reorganise, ") + (compress ? "packing" : "unpacking") +
                  (password.empty() ? "" : ", with a password");
  scenario.set_up = [password](StoreContext& context) {
    return BuildPowerLossStore(context, password);
  };
  scenario.operation = [compress](StoreContext& context) {
    context.use_compression = compress;
    return Reorganise(context);
  };
  return scenario;
}

TEST(ReorganiseUnderPowerLoss, LeavesEveryDayAsItWas) {
  ExpectSurvivesEveryPowerCut(ReorganiseScenario("", true));
  ExpectSurvivesEveryPowerCut(ReorganiseScenario("Rose", false));
}

// A rewrite that keeps every block's length, as re-keying does: the month
// files keep their sizes, so the recovery cannot tell an old file from a
// new one by its size and relies on the order of the names alone.
TEST(MonthRewriteUnderPowerLoss, KeepsEveryDayWhenTheFilesKeepTheirSizes) {
  PowerLossScenario scenario;
  scenario.name = "every plain unpacked block enciphered in place";
  scenario.set_up = [](StoreContext& context) {
    ExpectedEntries entries = BuildPowerLossStore(context, "Rose");
    // No dead blocks and nothing packed: every month keeps its size.
    context.use_compression = false;
    EXPECT_TRUE(Reorganise(context).ok());
    return entries;
  };
  scenario.operation = [](StoreContext& context) {
    return RewriteStoreMonths(context, [](IndexRecord& record, std::string_view block,
                                          const Date&) {
      if (record.enciphered || record.compressed) return std::string(block);
      record.enciphered = 1;
      const std::string text = DecodeStoredBlock(reinterpret_cast<const uint8_t*>(block.data()),
                                                 block.size(), false, false, "");
      return EncodeStoredBlock(text, true, false, "Rose");
    });
  };
  ExpectSurvivesEveryPowerCut(scenario);
}

// VELMO.BIN replaced: the next start finds the old or the new password, and
// the new one once the write said it was done.
TEST(PasswordFileUnderPowerLoss, HoldsTheOldOrTheNewPassword) {
  PowerLossScenario scenario;
  scenario.name = "password file written anew";
  scenario.set_up = [](StoreContext& context) { return BuildPowerLossStore(context, ""); };
  scenario.operation = [](StoreContext& context) {
    return WritePasswordFile(*context.files, context.journal_dir, "ganz anders!");
  };
  scenario.check = [](FileSystem& files, const std::string& journal_dir, bool succeeded) {
    Result<std::string> password = ReadPasswordFile(files, journal_dir);
    ASSERT_TRUE(password.ok()) << password.status().Describe();
    if (succeeded) {
      EXPECT_EQ(*password, "ganz anders!");
    } else {
      EXPECT_TRUE(*password == "" || *password == "ganz anders!") << *password;
    }
  };
  ExpectSurvivesEveryPowerCut(scenario);
}

// The recovery itself loses the power: the store is left as a reorganisation
// cut off after operation N leaves it (VELMO.TMP and VELMO.RDO in every
// state), and the recovery is cut in turn. The cuts of the reorganisation
// are shared out among several tests (each kind of cut, every `kShares`th
// operation), so that they run beside each other.
constexpr int kShares = 4;

class RecoveryAfterEveryCut : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RecoveryAfterEveryCut, FinishesOrUndoesAnInterruptedPassWhateverItIsCutAt) {
  const PowerCut kinds[] = {PowerCut{0}, PowerCut{40},
                            PowerCut{0, 1, UnsyncedNames::kOnlyLastKept}};
  const PowerCut kind = kinds[std::get<0>(GetParam())];
  const int share = std::get<1>(GetParam());
  const std::string directory = testing::kPowerLossDirectory;
  // How many operations the reorganisation makes.
  int total = 0;
  {
    MemoryFileSystem disk;
    disk.MakeDirectory(directory);
    StoreContext context = testing::ContextIn(directory);
    context.files = &disk;
    BuildPowerLossStore(context, "Rose");
    PowerLossFileSystem power(disk);
    context.files = &power;
    context.use_compression = true;
    ASSERT_TRUE(Reorganise(context).ok());
    total = power.operation_count();
  }
  int cuts = 0;
  int interrupted_states = 0;
  for (int cut = 1 + share; cut < total; cut += kShares) {
    PowerLossScenario scenario;
    scenario.name = "recovery after a reorganisation cut after operation " +
                    std::to_string(cut) + ", kind " + std::to_string(kind.torn_bytes) + "/" +
                    std::to_string(static_cast<int>(kind.names));
    bool left_work = false;
    scenario.set_up = [&](StoreContext& context) {
      ExpectedEntries entries = BuildPowerLossStore(context, "Rose");
      PowerLossFileSystem power(*static_cast<MemoryFileSystem*>(context.files));
      power.CutPowerAfter(cut, kind);
      StoreContext cut_context = context;
      cut_context.files = &power;
      cut_context.password = "Rose";
      cut_context.use_compression = true;
      // The cut makes it fail; what it left behind is what is recovered.
      (void)Reorganise(cut_context);
      left_work = *FileExistsChecked(*context.files, directory + kRedoRecordFileName) ||
                  *FileExistsChecked(*context.files, directory + kTemporaryFileName);
      return entries;
    };
    scenario.operation = [&](StoreContext& context) {
      return RecoverStore(*context.files, context.journal_dir);
    };
    ExpectSurvivesEveryPowerCut(scenario);
    if (::testing::Test::HasFailure()) return;
    ++cuts;
    interrupted_states += left_work ? 1 : 0;
  }
  // The cuts must have left work for the recovery, or this test tests
  // nothing: about half of each share's cuts do.
  EXPECT_GT(interrupted_states, 5) << "of " << cuts << " cuts";
}

std::string CutsName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const kKinds[] = {"clean", "torn", "names_lost"};
  return std::string(kKinds[std::get<0>(info.param)]) + "_share" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Cuts, RecoveryAfterEveryCut,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, kShares)),
                         CutsName);

// A pass failed after its redo record was durable and could not even undo
// (the disk went away), and the program went on saving into that month. The
// next start must undo the pass: the month file has grown, so VELMO.TMP lacks
// the new save. An intact redo record without VELMO.TMP would read as
// "renamed" and point the month's records into the wrong file, so the undo's
// removals must not be reordered by a power cut.
TEST(RecoveryUnderPowerLoss, UndoesAPassWhoseMonthFileHasGrownSince) {
  PowerLossScenario scenario;
  scenario.name = "undo of a failed reorganisation";
  scenario.set_up = [](StoreContext& context) {
    ExpectedEntries entries = BuildPowerLossStore(context, "");
    auto& disk = *static_cast<MemoryFileSystem*>(context.files);
    const std::map<std::string, std::string> store = disk.Files();
    StoreContext pass = context;
    pass.use_compression = true;
    // Where the first month's VELMO.TMP is renamed into place.
    int rename = 0;
    {
      FaultInjectingFileSystem counting(disk);
      pass.files = &counting;
      EXPECT_TRUE(Reorganise(pass).ok());
      for (size_t i = 0; i < counting.log().size() && rename == 0; ++i) {
        if (counting.log()[i].rfind("rename", 0) == 0) rename = static_cast<int>(i) + 1;
      }
      disk.ReplaceFiles(store);
    }
    FaultInjectingFileSystem failing(disk);
    failing.FailOperation(rename, EIO, true);
    pass.files = &failing;
    EXPECT_FALSE(Reorganise(pass).ok());
    EXPECT_TRUE(*FileExistsChecked(disk, context.journal_dir + kRedoRecordFileName));
    EXPECT_TRUE(*FileExistsChecked(disk, context.journal_dir + TemporaryNameOf("02_1994.TXT")));
    context.use_compression = false;
    testing::Save(context, entries, Date{20, 2, 1994}, "Nach dem Fehler gespeichert.", 6);
    return entries;
  };
  scenario.operation = [](StoreContext& context) {
    return RecoverStore(*context.files, context.journal_dir);
  };
  ExpectSurvivesEveryPowerCut(scenario);
}

}  // namespace
}  // namespace velmo::store
