// Every file operation of a save may fail: the disk fills, a sync reports an
// I/O error. Whatever fails, and whether it fails once or from then on, the
// saved day must load as its old or its new text, every other day must stay
// as it was, and no record may point behind the end of its text file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

#include "support/fault_injecting_file_system.h"
#include "store/journal_store.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using testing::FileSize;
using testing::PathExists;
using testing::ContextFor;
using testing::Entry;
using testing::MustSave;
using testing::ReadFileBytes;
using testing::TempDirectory;

// The store every run starts from; the target days are among these or new.
const std::map<std::pair<int, int>, std::string>& InitialTexts() {
  static const std::map<std::pair<int, int>, std::string> texts = {
      {{10, 3}, "alter Text vom zehnten"},
      {{11, 3}, "der Nachbartag bleibt"},
      {{5, 4}, "ein Tag im April"},
  };
  return texts;
}

void BuildStore(const StoreContext& context) {
  for (const auto& [day_month, text] : InitialTexts()) {
    MustSave(context, Entry({day_month.first, day_month.second, 1994}, text, 1));
  }
}

EntryRecord LoadPlain(const std::string& dir, Date date) {
  StoreContext context;
  context.files = &velmo::testing::TestFiles();
  context.journal_dir = dir;
  context.password = "geheim";
  EntryRecord entry;
  entry.date = date;
  Status status = LoadEntry(context, entry);
  EXPECT_TRUE(status.ok()) << status.Describe();
  return entry;
}

// No record of any year file in the directory refers to bytes behind the
// end of its month's text file.
void ExpectNoRecordPointsPastItsFile(const std::string& dir, const std::string& where) {
  for (const std::string& name : testing::FolderNames(dir)) {
    if (name.size() != 12 || name.substr(0, 4) != "VLM_" || name.substr(8) != ".IDX") continue;
    int year = std::stoi(name.substr(4, 4));
    std::string index = ReadFileBytes(dir + name);
    for (size_t at = 0; at + 32 <= index.size(); at += 32) {
      IndexRecord record = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(index.data()) + at);
      if (record.length == 0) continue;
      Date date = DateOfDayNumber(record.day);
      std::string text_name = TextFileName(dir, date.month, year);
      ASSERT_TRUE(PathExists(text_name)) << where << ": " << text_name;
      EXPECT_LE(uint64_t{record.offset} + record.length, FileSize(text_name))
          << where << ": record " << at / 32 << " of " << name;
    }
  }
}

// Descriptors of the process and handles of the tests' memory files.
int OpenDescriptorCount() {
  int count = static_cast<int>(velmo::testing::TestMemory().OpenHandleCount());
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

struct Target {
  const char* name;
  Date date;
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class SaveUnderFaults : public ::testing::TestWithParam<Target> {};

TEST_P(SaveUnderFaults, LeavesTheOldOrTheNewEntryAndEveryOtherDayAlone) {
  const Date target = GetParam().date;
  const std::string new_text = "neuer Text, gepackt und verschluesselt, neuer Text, neuer Text";

  // Count the operations of an undisturbed save.
  int operations = 0;
  {
    TempDirectory dir;
    StoreContext context = ContextFor(dir);
    BuildStore(context);
    FaultInjectingFileSystem counting(velmo::testing::TestFiles());
    context.files = &counting;
    context.password = "geheim";
    context.use_compression = true;
    MustSave(context, Entry(target, new_text, 9));
    operations = counting.operation_count();
  }
  ASSERT_GT(operations, 8);
  const int descriptors_before = OpenDescriptorCount();

  for (int failing = 1; failing <= operations; ++failing) {
    for (bool persistent : {false, true}) {
      for (bool torn : {false, true}) {
        TempDirectory dir;
        StoreContext context = ContextFor(dir);
        BuildStore(context);
        const EntryRecord old_entry = LoadPlain(dir.path(), target);

        FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
        faulty.FailOperation(failing, ENOSPC, persistent);
        faulty.SetTornWrites(torn);
        context.files = &faulty;
        context.password = "geheim";
        context.use_compression = true;
        EntryRecord entry = Entry(target, new_text, 9);
        Status status = SaveEntry(context, entry);

        const std::string where =
            std::string(GetParam().name) + ", operation " + std::to_string(failing) + " (" +
            (failing <= static_cast<int>(faulty.log().size()) ? faulty.log()[failing - 1]
                                                              : std::string("-")) +
            ")" + (persistent ? " from then on" : " once") + (torn ? ", torn" : "");
        // The caller learns of every failure, even one after the data is
        // safe (a failing close), and of the file it concerned.
        EXPECT_FALSE(status.ok()) << where;
        if (!status.ok()) {
          EXPECT_EQ(status.error(), ENOSPC) << where;
          EXPECT_FALSE(status.file_name().empty()) << where;
        }

        EntryRecord after = LoadPlain(dir.path(), target);
        bool is_old = after.text == old_entry.text && after.mood == old_entry.mood;
        bool is_new = after.text == new_text && after.mood == 9;
        EXPECT_TRUE(is_old || is_new) << where << ": loads \"" << after.text << "\"";
        EXPECT_EQ(entry.text, new_text) << where;
        for (const auto& [day_month, text] : InitialTexts()) {
          Date other{day_month.first, day_month.second, 1994};
          if (other == target) continue;
          EXPECT_EQ(LoadPlain(dir.path(), other).text, text) << where << ", day " << other;
        }
        ExpectNoRecordPointsPastItsFile(dir.path(), where);

        // The store is not wedged: the next save goes through.
        context.files = &velmo::testing::TestFiles();
        MustSave(context, Entry(target, "danach", 2));
        EXPECT_EQ(LoadPlain(dir.path(), target).text, "danach") << where;
      }
    }
  }
  // No error path leaves a file open.
  EXPECT_EQ(OpenDescriptorCount(), descriptors_before);
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveUnderFaults,
                         ::testing::Values(Target{"existing day", {10, 3, 1994}},
                                           Target{"new day, same month", {20, 3, 1994}},
                                           Target{"new month", {1, 6, 1994}},
                                           Target{"new year", {1, 6, 1995}}),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace velmo::store
