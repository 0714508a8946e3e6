#include "store/password_change.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "store/cipher_pass.h"
#include "support/fault_injecting_file_system.h"
#include "store/pass_test_support.h"
#include "store/year_files.h"
#include "support/test_environment.h"

namespace velmo::store {
namespace {

using namespace testing;

// Every file but the password file, whose table is drawn anew on each write.
std::map<std::string, std::string> StoreFiles(const std::string& directory) {
  std::map<std::string, std::string> files = testing::SnapshotFiles(directory);
  files.erase(kPasswordFileName);
  return files;
}

// The change as it used to be: a deciphering pass with the old password,
// the password file, an enciphering pass with the new one.
void ChangeInTwoPasses(const std::string& directory, const std::string& old_password,
                       const std::string& new_password) {
  StoreContext context = ContextIn(directory);
  if (!old_password.empty()) {
    ASSERT_TRUE(CipherPass(context, old_password, CipherTarget::kPlain).ok());
  }
  ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), directory, new_password).ok());
  if (!new_password.empty()) {
    ASSERT_TRUE(CipherPass(context, new_password, CipherTarget::kEnciphered).ok());
  }
}

// Every block with a text, plain or enciphered.
std::vector<IndexRecord> LiveRecords(const std::string& directory) {
  std::vector<IndexRecord> live;
  for (int year : {1994, 1996}) {
    Result<std::vector<IndexRecord>> records =
        ReadYearIndex(velmo::testing::TestFiles(), IndexFileName(directory, year));
    EXPECT_TRUE(records.ok());
    if (!records.ok()) continue;
    for (const IndexRecord& record : *records) {
      if (record.length > 0) live.push_back(record);
    }
  }
  return live;
}

// On mixed stores (enciphered and plain, packed and not, dead blocks), one
// pass leaves every byte as the two passes did, for every kind of change;
// with "fremd", entries enciphered while no password was set (the password
// file was lost) are in the store and stay as stored.
TEST(PasswordChange, OnePassLeavesTheStoreAsDecipheringThenEncipheringDid) {
  struct Case {
    const char* built_with;  // enciphers every other save
    const char* old_password;
    const char* new_password;
  };
  const Case cases[] = {
      {"", "", "Rose"},
      {"Rose", "Rose", "ganz anders!"},
      {"ganz anders!", "ganz anders!", ""},
      {"Rose", "Rose", "Rose"},
      {"fremd", "", "Rose"},
      {"fremd", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("built with \"") + c.built_with + "\", \"" + c.old_password +
                 "\" to \"" + c.new_password + "\"");
    JournalDirectory one;
    JournalDirectory two;
    testing::BuildMixedStore(one.path(), c.built_with);
    ASSERT_TRUE(WritePasswordFile(velmo::testing::TestFiles(), one.path(), c.old_password).ok());
    testing::CopyFiles(one.path(), two.path());

    StoreContext context = ContextIn(one.path());
    context.password = c.old_password;
    Status status = ChangePassword(context, c.new_password);
    ASSERT_TRUE(status.ok()) << status.Describe();
    EXPECT_EQ(context.password, c.new_password);
    ChangeInTwoPasses(two.path(), c.old_password, c.new_password);

    EXPECT_TRUE(StoreFiles(one.path()) == StoreFiles(two.path()));
    EXPECT_EQ(*ReadPasswordFile(velmo::testing::TestFiles(), one.path()), c.new_password);
    EXPECT_FALSE(testing::PathExists(one / kPasswordChangeFileName));
  }
}

TEST(PasswordChange, ProgressRecordReadsBackAndRejectsEveryCutOrFlippedByte) {
  PasswordChangeRecord record;
  record.old_password = "Rose";
  record.new_password = "ganz anders!";
  record.done_index_file_name = "VLM_1994.IDX";
  record.done_month = 12;
  for (unsigned seed : {1u, 2u, 99u}) {
    const std::string bytes = EncodePasswordChangeRecord(record, seed);
    EXPECT_EQ(DecodePasswordChangeRecord(bytes), record);
    // Neither password stands in it as typed, forwards or backwards.
    for (std::string password : {record.old_password, record.new_password}) {
      EXPECT_EQ(bytes.find(password), std::string::npos) << seed;
      std::string backwards(password.rbegin(), password.rend());
      EXPECT_EQ(bytes.find(backwards), std::string::npos) << seed;
    }
    for (size_t length = 0; length < bytes.size(); ++length) {
      EXPECT_FALSE(DecodePasswordChangeRecord(bytes.substr(0, length))) << length;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
      std::string flipped = bytes;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
      EXPECT_FALSE(DecodePasswordChangeRecord(flipped)) << at;
    }
  }
  PasswordChangeRecord fresh;
  fresh.new_password = "x";
  EXPECT_EQ(DecodePasswordChangeRecord(EncodePasswordChangeRecord(fresh, 5)), fresh);
}

TEST(PasswordChange, MonthsAreDoneUpToTheRecordedOneInThePassOrder) {
  PasswordChangeRecord record;
  EXPECT_FALSE(MonthIsDone(record, "VLM_1994.IDX", 1));
  record.done_index_file_name = "VLM_1994.IDX";
  record.done_month = 3;
  EXPECT_TRUE(MonthIsDone(record, "VLM_1993.IDX", 12));
  EXPECT_TRUE(MonthIsDone(record, "VLM_1994.IDX", 3));
  EXPECT_FALSE(MonthIsDone(record, "VLM_1994.IDX", 4));
  EXPECT_FALSE(MonthIsDone(record, "VLM_1996.IDX", 1));
}

// A change that fails after its first months: the progress record is
// private and keeps no password in the clear; the months done carry the new
// key, the others the old one. Saves made meanwhile go plain (as the program
// saves while a change waits), into a month done and into one not done; the
// finishing enciphers them with the new password like everything else.
TEST(PasswordChange, FinishingCompletesAnInterruptedChangeAndEnciphersPlainSavesMeanwhile) {
  JournalDirectory directory{testing::kOnDisk};
  ExpectedEntries expected = testing::BuildMixedStore(directory.path(), "Rose");
  FaultInjectingFileSystem faulty(velmo::testing::TestFiles());
  // Far enough for the progress record, VELMO.BIN and a few months.
  faulty.FailOperation(150, EIO, true);
  StoreContext context = ContextIn(directory.path());
  context.files = &faulty;
  context.password = "Rose";
  ASSERT_FALSE(ChangePassword(context, "ganz anders!").ok());
  EXPECT_EQ(context.password, "ganz anders!");

  const std::string progress_name = directory / kPasswordChangeFileName;
  ASSERT_TRUE(PasswordChangeInProgress(velmo::testing::TestFiles(), directory.path()));
  EXPECT_EQ(testing::ModeOf(progress_name), 0600u);
  const std::string progress_bytes = ReadFileBytes(progress_name);
  EXPECT_EQ(progress_bytes.find("Rose"), std::string::npos);
  EXPECT_EQ(progress_bytes.find("ganz anders!"), std::string::npos);
  std::optional<PasswordChangeRecord> progress = DecodePasswordChangeRecord(progress_bytes);
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->done_index_file_name, "VLM_1994.IDX");
  EXPECT_EQ(*ReadPasswordFile(velmo::testing::TestFiles(), directory.path()), "ganz anders!");

  ASSERT_TRUE(RecoverStore(velmo::testing::TestFiles(), directory.path()).ok());
  StoreContext plain = ContextIn(directory.path());
  testing::Save(plain, expected, Date{1, 1, 1994}, "Neu im erledigten Monat.", 3);
  testing::Save(plain, expected, Date{28, 12, 1996}, "Neu im offenen Monat.", -3);
  ASSERT_TRUE(MonthIsDone(*progress, "VLM_1994.IDX", 1));
  ASSERT_FALSE(MonthIsDone(*progress, "VLM_1996.IDX", 12));

  StoreContext next_start = ContextIn(directory.path());
  Status finished = FinishPasswordChange(next_start);
  ASSERT_TRUE(finished.ok()) << finished.Describe();
  EXPECT_EQ(next_start.password, "ganz anders!");
  EXPECT_FALSE(PasswordChangeInProgress(velmo::testing::TestFiles(), directory.path()));
  testing::ExpectStoreIntact(directory.path(), expected, "after the finishing");
  for (const IndexRecord& record : LiveRecords(directory.path())) {
    EXPECT_EQ(record.enciphered, 1) << record.day;
  }

  // Nothing waits any more: the finishing changes nothing.
  auto before = testing::SnapshotFiles(directory.path());
  ASSERT_TRUE(FinishPasswordChange(next_start).ok());
  EXPECT_EQ(testing::SnapshotFiles(directory.path()), before);
}

// Without the progress record the old key of the months not done would be
// lost: a damaged one is reported and kept, and nothing else changes.
TEST(PasswordChange, DamagedProgressRecordIsReportedAndKept) {
  JournalDirectory directory;
  testing::BuildMixedStore(directory.path(), "Rose", true);
  testing::WriteFileBytes(directory / kPasswordChangeFileName, "VLMPWC01 kaputt");
  auto before = testing::SnapshotFiles(directory.path());
  StoreContext context = ContextIn(directory.path());
  context.password = "Rose";
  Status finished = FinishPasswordChange(context);
  EXPECT_EQ(finished.error(), EBADMSG);
  EXPECT_NE(finished.Describe().find(kPasswordChangeFileName), std::string::npos);
  EXPECT_EQ(ChangePassword(context, "neu").error(), EBADMSG);
  EXPECT_EQ(testing::SnapshotFiles(directory.path()), before);
}

}  // namespace
}  // namespace velmo::store
