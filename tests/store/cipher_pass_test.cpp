/*
 * Checks that re-enciphering a journal store leaves every entry whole. Each test builds a mixed
 * store with BuildMixedStore and runs ChangePassword or CipherPass on a StoreContext for its
 * folder. It then compares the 1994 and 1996 index records and month files byte for byte with
 * fresh encodings of the expected texts. ChangePassword must also update context.password and the
 * password file, and both calls must refuse bad input without touching any file.
 */
#include "store/cipher_pass.h"

#include <gtest/gtest.h>

#include "store/store_format.h"
#include "store/year_files.h"
#include "store/pass_test_support.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using namespace testing;

// Every live record carries the flag and every month file is exactly its
// live blocks in day order, each as a fresh encoding of its text.
void ExpectEveryEntry(const std::string& directory, const ExpectedEntries& expected,
                      const std::string& key) {
  // Only the index files of 1994 and 1996 are read, so expected entries in other years go
  // unchecked.
  for (int year : {1994, 1996}) {
    Result<std::vector<IndexRecord>> records =
        ReadYearIndex(velmo::testing::TestFiles(), IndexFileName(directory, year));
    ASSERT_TRUE(records.ok());
    for (int month = 1; month <= 12; ++month) {
      std::string wanted;
      bool any = false;
      for (const auto& [date, saved] : expected) {
        const auto& [y, m, d] = date;
        if (y != year || m != month) continue;
        any = true;
        // The record is found by the day's position within its year, so every expected date needs
        // a record in that year's index.
        const IndexRecord& record = (*records)[DayIndexInYear(Date{d, m, y})];
        // An entry with empty text is looked up, but its flag and offset are not checked and it
        // adds no bytes to the month file.
        if (saved.text.empty()) continue;
        // An empty key means the target is plain text, so the flag must be 0; any other key
        // requires 1.
        EXPECT_EQ(record.enciphered, key.empty() ? 0 : 1) << d << "." << m << "." << y;
        // Blocks must sit back to back: if the month's first live block encodes to 40 bytes, the
        // next one has to start at offset 40.
        EXPECT_EQ(record.offset, wanted.size()) << d << "." << m << "." << y;
        // The compressed flag is read back from the record rather than fixed by the test, so
        // either form passes as long as the bytes match its encoding.
        wanted += EncodeStoredBlock(saved.text, !key.empty(), record.compressed != 0, key);
      }
      // A month is compared only when some expected date falls in it; if all its entries are
      // empty, wanted stays empty and the file must be too.
      if (any) {
        EXPECT_EQ(ReadFileBytes(TextFileName(directory, month, year)), wanted)
            << month << "/" << year;
      }
    }
  }
}

TEST(ChangePassword, EmptyToPasswordToAnotherAndBackLeavesEveryEntryWhole) {
  JournalDirectory directory;
  ExpectedEntries expected = testing::BuildMixedStore(directory.path(), "");
  StoreContext context = ContextIn(directory.path());
  // The three changes run on one store and one context, so each starts from what the previous one
  // left: plain, then "Rose", then "ganz anders!", then plain again.
  for (const std::string password : {"Rose", "ganz anders!", ""}) {
    SCOPED_TRACE("to \"" + password + "\"");
    Status status = ChangePassword(context, password);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(context.password, password);
    // The password file in the folder must now hold the new password, including the empty one at
    // the end.
    Result<std::string> in_file = ReadPasswordFile(velmo::testing::TestFiles(), directory.path());
    ASSERT_TRUE(in_file.ok());
    EXPECT_EQ(*in_file, password);
    ExpectEveryEntry(directory.path(), expected, password);
    testing::ExpectStoreIntact(directory.path(), expected, "after the change");
  }
}

// Plain and enciphered entries side by side: each pass touches only what is
// not yet in its target state.
TEST(ChangePassword, MixedStoreComesOutWhole) {
  // Each target gets its own fresh folder, so both runs start from the same store built under
  // "alt".
  for (const std::string new_password : {"neu", ""}) {
    SCOPED_TRACE("to \"" + new_password + "\"");
    JournalDirectory directory;
    ExpectedEntries expected = testing::BuildMixedStore(directory.path(), "alt");
    StoreContext context = ContextIn(directory.path());
    // The context is given the key the store was built with as its current password before the
    // change.
    context.password = "alt";
    Status status = ChangePassword(context, new_password);
    ASSERT_TRUE(status.ok()) << status.Describe();
    ExpectEveryEntry(directory.path(), expected, new_password);
    testing::ExpectStoreIntact(directory.path(), expected, "after the change");
  }
}

TEST(CipherPass, SecondPassToTheSameTargetChangesNothing) {
  JournalDirectory directory;
  ExpectedEntries expected = testing::BuildMixedStore(directory.path(), "Schluessel");
  StoreContext context = ContextIn(directory.path());
  ASSERT_TRUE(CipherPass(context, "Schluessel", CipherTarget::kEnciphered).ok());
  auto first = testing::SnapshotFiles(directory.path());
  // The second pass finds nothing outside its target state, so the snapshot of every file must
  // stay the same.
  ASSERT_TRUE(CipherPass(context, "Schluessel", CipherTarget::kEnciphered).ok());
  EXPECT_EQ(testing::SnapshotFiles(directory.path()), first);
  ExpectEveryEntry(directory.path(), expected, "Schluessel");
}

TEST(CipherPass, RefusesAnEmptyKeyAndChangePasswordAnUnstorablePassword) {
  JournalDirectory directory;
  ExpectedEntries expected = testing::BuildMixedStore(directory.path(), "alt");
  auto before = testing::SnapshotFiles(directory.path());
  StoreContext context = ContextIn(directory.path());
  // An empty key is refused with EINVAL.
  EXPECT_EQ(CipherPass(context, "", CipherTarget::kEnciphered).error(), EINVAL);
  context.password = "alt";
  // A 32-character password is refused with EINVAL; context.password keeps "alt", and the snapshot
  // shows that no file was touched.
  EXPECT_EQ(ChangePassword(context, std::string(32, 'x')).error(), EINVAL);
  EXPECT_EQ(context.password, "alt");
  EXPECT_EQ(testing::SnapshotFiles(directory.path()), before);
}

}  // namespace
}  // namespace velmo::store
