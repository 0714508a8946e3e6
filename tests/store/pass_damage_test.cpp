// A pass over the store (reorganisation, password change, and the recovery
// that settles either after a failure) never turns a damaged block into one
// that loads: the day still loads as damaged, its own bytes are still
// there, check names the same days, and every whole day is as before.
#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>
#include <set>
#include <vector>

#include "pass_test_support.h"
#include "support/fault_injecting_file_system.h"
#include "store/reorganise.h"
#include "store/store_check.h"
#include "store/year_files.h"

namespace velmo::store {
namespace {

using namespace testing;

enum class Damage { kPastEnd, kRunsIntoLater, kEmptyWithOffset, kOneHoldingNothing };

const char* NameOf(Damage damage) {
  switch (damage) {
    case Damage::kPastEnd: return "past the end";
    case Damage::kRunsIntoLater: return "runs into a later block";
    case Damage::kEmptyWithOffset: return "length 0 with an offset";
    case Damage::kOneHoldingNothing: return "two past the end, one holding no byte";
  }
  return "";
}

struct DamagedDay {
  Date day;
  EncodedIndexRecord record{};
  std::string own;  // the bytes its block holds of its own
};

struct DamagedStore {
  ExpectedEntries whole;  // every day that loads, with its text and mood
  std::vector<DamagedDay> damaged;
};

const std::string kIndex = "VLM_2026.IDX";
const std::string kMarch = "03_2026.TXT";

EncodedIndexRecord RecordBytes(const std::string& dir, Date date) {
  const std::string index = ReadFileBytes(dir + kIndex);
  EncodedIndexRecord bytes{};
  const size_t at = static_cast<size_t>(DayIndexInYear(date)) * kIndexRecordSize;
  std::copy(index.begin() + at, index.begin() + at + kIndexRecordSize, bytes.begin());
  return bytes;
}

// March 2026 with whole days packed and plain around the damaged one, and
// a whole April; no password.
DamagedStore BuildDamagedStore(const std::string& dir, Damage damage) {
  DamagedStore store;
  StoreContext context = ContextIn(dir);
  EXPECT_TRUE(WritePasswordFile(*context.files, dir, "").ok());
  Save(context, store.whole, {2, 3, 2026}, SampleText(1, 300), 3);
  context.use_compression = true;
  Save(context, store.whole, {20, 3, 2026}, SampleText(2, 700), -4);
  Save(context, store.whole, {10, 4, 2026}, SampleText(3, 200), 9);
  context.use_compression = false;
  const std::string march = dir + kMarch;
  auto save = [&](Date date, size_t length) {
    EntryRecord entry;
    entry.date = date;
    entry.text = SampleText(length, length);
    EXPECT_TRUE(SaveEntry(context, entry).ok());
  };
  switch (damage) {
    case Damage::kPastEnd: {
      // Saved last, then the file lost its last 5 bytes: 50 claimed, 45 held.
      save({5, 3, 2026}, 50);
      const uint64_t size = testing::FileSize(march);
      testing::ResizeFile(march, size - 5);
      store.damaged.push_back({{5, 3, 2026}, {}, ReadFileBytes(march).substr(size - 50)});
      break;
    }
    case Damage::kOneHoldingNothing: {
      // The 6th's block, then the 5th's; the file lost the 5th's 20 bytes
      // and 5 of the 6th's. The 5th comes first in the month but holds
      // nothing: placed before the 6th, it would claim 20 of its bytes.
      save({6, 3, 2026}, 50);
      save({5, 3, 2026}, 20);
      const uint64_t size = testing::FileSize(march);
      testing::ResizeFile(march, size - 25);
      store.damaged.push_back({{5, 3, 2026}, {}, ""});
      store.damaged.push_back({{6, 3, 2026}, {}, ReadFileBytes(march).substr(size - 70)});
      break;
    }
    case Damage::kRunsIntoLater: {
      // Cut inside its block, then a later day appended behind the cut: the
      // first 30 bytes are its own, the rest are the later day's.
      save({1, 3, 2026}, 60);
      const uint64_t size = testing::FileSize(march);
      testing::ResizeFile(march, size - 30);
      store.damaged.push_back({{1, 3, 2026}, {}, ReadFileBytes(march).substr(size - 60)});
      context.use_compression = true;
      Save(context, store.whole, {7, 3, 2026}, SampleText(6, 400), 1);
      break;
    }
    case Damage::kEmptyWithOffset: {
      // No text, but an offset and a mood: loads empty, and must stay so.
      const Date day{9, 3, 2026};
      IndexRecord record = FreshIndexRecord(2026, DayIndexInYear(day));
      record.offset = 1234;
      record.length = 0;
      record.mood = 5;
      record.last_edit = static_cast<uint16_t>(DayNumberOf(1, 3, 2026));
      Result<FileHandle> index = context.files->Open(dir + kIndex, OpenMode::kReadWrite);
      EXPECT_TRUE(index.ok());
      EXPECT_TRUE(WriteIndexRecord(*context.files, *index, DayIndexInYear(day), record).ok());
      EXPECT_TRUE(context.files->Close(*index).ok());
      store.whole[{2026, 3, 9}] = SavedEntry{"", 5};
      store.damaged.push_back({day, {}, ""});
      break;
    }
  }
  for (DamagedDay& damaged : store.damaged) damaged.record = RecordBytes(dir, damaged.day);
  return store;
}

// The days check cannot read, as check reports them.
std::set<int> UnreadableDays(const std::string& dir, const std::string& key) {
  Result<CheckedYear> year = CheckYear(velmo::testing::TestFiles(), dir, kIndex, 2026, key, true);
  EXPECT_TRUE(year.ok()) << year.status().Describe();
  std::set<int> days;
  if (!year.ok()) return days;
  for (const CheckedDay& day : year->days) {
    for (DayFault fault : day.faults) {
      if (MakesDayUnreadable(fault)) days.insert(day.number);
    }
  }
  return days;
}

void ExpectCarriedOver(const std::string& dir, const DamagedStore& store, Damage damage,
                       const std::set<int>& unreadable_before, const std::string& where) {
  SCOPED_TRACE(where);
  StoreContext context = ContextIn(dir);
  Result<std::string> key = ReadPasswordFile(*context.files, dir);
  ASSERT_TRUE(key.ok());
  context.password = *key;
  EXPECT_EQ(UnreadableDays(dir, context.password), unreadable_before);
  ExpectStoreIntact(dir, store.whole, where);

  for (const DamagedDay& damaged : store.damaged) {
    const EncodedIndexRecord after = RecordBytes(dir, damaged.day);
    if (damage == Damage::kEmptyWithOffset) {
      EXPECT_EQ(after, damaged.record);
      continue;
    }
    EntryRecord entry;
    entry.date = damaged.day;
    EXPECT_TRUE(IsDamagedBlock(LoadEntry(context, entry))) << int(damaged.day.day);
    // Everything but the place is as it was, and the place holds the bytes.
    for (size_t i = 0; i < kIndexRecordSize; ++i) {
      if (i >= index_field::kOffset && i < index_field::kOffset + 4) continue;
      EXPECT_EQ(after[i], damaged.record[i]) << "record byte " << i << " of " << int(damaged.day.day);
    }
    const IndexRecord record = DecodeIndexRecord(after.data());
    const std::string march = ReadFileBytes(dir + kMarch);
    if (damaged.own.empty()) {
      EXPECT_GE(record.offset, march.size()) << int(damaged.day.day);
    } else {
      ASSERT_LE(record.offset, march.size());
      EXPECT_EQ(march.substr(record.offset, damaged.own.size()), damaged.own)
          << int(damaged.day.day);
    }
  }
}

const Damage kDamages[] = {Damage::kPastEnd, Damage::kRunsIntoLater, Damage::kEmptyWithOffset,
                           Damage::kOneHoldingNothing};

TEST(PassDamage, ReorganisationAndPasswordChangeCarryADamagedBlockOver) {
  for (Damage damage : kDamages) {
    for (bool password_change : {false, true}) {
      const std::string where =
          std::string(NameOf(damage)) + (password_change ? ", password change" : ", reorganisation");
      JournalDirectory dir;
      DamagedStore store = BuildDamagedStore(dir.path(), damage);
      const std::set<int> unreadable = UnreadableDays(dir.path(), "");
      ASSERT_EQ(unreadable.size(), damage == Damage::kEmptyWithOffset ? 0u : store.damaged.size())
          << where;

      StoreContext context = ContextIn(dir.path());
      context.use_compression = true;  // the plain whole blocks are packed
      Status status = password_change ? ChangePassword(context, "Rose") : Reorganise(context);
      ASSERT_TRUE(status.ok()) << where << ": " << status.Describe();
      ExpectCarriedOver(dir.path(), store, damage, unreadable, where);

      // Another pass carries it over again; a second reorganisation finds
      // nothing more to do with the month.
      const std::string march = ReadFileBytes(dir / kMarch);
      context.password = password_change ? "Rose" : "";
      ASSERT_TRUE(Reorganise(context).ok()) << where;
      if (!password_change) {
        EXPECT_EQ(ReadFileBytes(dir / kMarch), march) << where;
      }
      ExpectCarriedOver(dir.path(), store, damage, unreadable, where + ", again");
    }
  }
}

// Each pass stopped at every file operation in turn, on a disk that then
// failed for good, and settled by the next start's recovery (which finishes
// what was decided and undoes the rest).
TEST(PassDamage, TheRecoveryOfAnInterruptedPassCarriesADamagedBlockOver) {
  for (Damage damage : kDamages) {
    for (bool password_change : {false, true}) {
      JournalDirectory original;
      DamagedStore store = BuildDamagedStore(original.path(), damage);
      const std::set<int> unreadable = UnreadableDays(original.path(), "");
      int interrupted = 0;
      for (int fail_at = 1;; ++fail_at) {
        const std::string where = std::string(NameOf(damage)) +
                                  (password_change ? ", password change" : ", reorganisation") +
                                  " failing at operation " + std::to_string(fail_at);
        JournalDirectory dir;
        CopyFiles(original.path(), dir.path());
        FaultInjectingFileSystem failing(velmo::testing::TestFiles());
        failing.FailOperation(fail_at, EIO, true);
        StoreContext context = ContextIn(dir.path());
        context.files = &failing;
        context.use_compression = true;
        Status status = password_change ? ChangePassword(context, "Rose") : Reorganise(context);
        if (status.ok()) break;
        ++interrupted;
        ASSERT_TRUE(RecoverAsNextStart(velmo::testing::TestFiles(), dir.path()).ok()) << where;
        ExpectCarriedOver(dir.path(), store, damage, unreadable, where);
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_GT(interrupted, 10);
    }
  }
}

}  // namespace
}  // namespace velmo::store
