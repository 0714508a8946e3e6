#include "app/change_password.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app_test_support.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "support/fault_injecting_file_system.h"
#include "store/journal_store.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/store_recovery.h"
#include "store/temp_directory.h"
#include "toolkit/editor/editor.h"
#include "windows/entry_window.h"
#include "shared/journal_commands.h"
#include "support/test_environment.h"

namespace velmo {
namespace {

using namespace store::testing;
using namespace testing;

struct StoredDay {
  store::Date date;
  const char* text;
};

// Entries in two months of one year and in another year, so that every
// year file and month text file of a pass is visited.
const StoredDay kDays[] = {
    {{3, 12, 2026}, "Heute war ein schöner Tag."},
    {{28, 12, 2026}, "Zweiter Eintrag im Dezember, etwas länger als der erste."},
    {{1, 6, 2026}, "Sommer"},
    {{15, 1, 2025}, "Ein Eintrag aus dem Vorjahr"},
};

class ChangePasswordTest : public AppOnScreenTest {
 protected:
  void PrepareJournal() override {
    journal.journal_dir = dir.path();
    journal.today = {16, 12, 2026};
    journal.password = Cp(StartPassword());
    // As start-up leaves it: the file holds the password the entries use.
    ASSERT_TRUE(store::WritePasswordFile(velmo::testing::TestFiles(), dir.path(), journal.password).ok());
    store::StoreContext context = journal.Context();
    for (const StoredDay& day : kDays) {
      store::EntryRecord entry;
      entry.date = day.date;
      entry.text = Cp(day.text);
      ASSERT_TRUE(store::SaveEntry(context, entry).ok());
    }
  }
  virtual const char* StartPassword() const { return ""; }

  // Queues the command and the keys that fill both fields and press "Ok",
  // then one Enter for the box that follows.
  void QueueChange(const std::string& first, const std::string& second) {
    app->putEvent(tk::Event::Message(tk::ev::Command, cmChangePassword));
    terminal.typeText(first);
    terminal.pushKey(tk::key::Enter);  // to the confirmation
    terminal.typeText(second);
    terminal.pushKey(tk::key::Enter);  // to "Ok"
    terminal.pushKey(tk::key::Enter);  // presses it
    terminal.pushKey(tk::key::Enter);  // closes the message box
  }
  void RunUntilQuit() {
    terminal.pushKey(tk::key::AltX);
    ASSERT_EQ(app->run(), tk::cm::Quit);
  }

  std::string FilePassword() {
    store::Result<std::string> password =
        store::ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
    EXPECT_TRUE(password.ok());
    return password.ok() ? *password : std::string("<unreadable>");
  }
  store::EntryRecord Load(const store::Date& date, const std::string& key) {
    store::StoreContext context = journal.Context();
    context.files = &velmo::testing::TestFiles();
    context.password = key;
    store::EntryRecord entry;
    entry.date = date;
    EXPECT_TRUE(store::LoadEntry(context, entry).ok());
    return entry;
  }
  // Every entry reads back unchanged with the key; each is enciphered or
  // plain as `enciphered` says.
  void ExpectEveryEntry(const std::string& key, bool enciphered) {
    for (const StoredDay& day : kDays) {
      store::EntryRecord entry = Load(day.date, key);
      EXPECT_EQ(entry.text, Cp(day.text)) << "day " << int(day.date.day) << "." << int(day.date.month);
      EXPECT_EQ(entry.enciphered, enciphered) << "day " << int(day.date.day) << "." << int(day.date.month);
    }
  }
  std::string StoredBytes() {
    std::string all;
    for (const char* name : {"VELMO.BIN", "VLM_2026.IDX", "12_2026.TXT", "06_2026.TXT",
                             "VLM_2025.IDX", "01_2025.TXT"}) {
      all += ReadFileBytes(dir / name);
    }
    return all;
  }

  TempDirectory dir;
};

TEST_F(ChangePasswordTest, FromNoneToOneEnciphersEveryEntryAndWritesThePasswordFile) {
  terminal.record_flushes = true;
  QueueChange("Rose", "Rose");
  RunUntilQuit();

  EXPECT_EQ(journal.password, "Rose");
  EXPECT_TRUE(journal.password_changed);
  EXPECT_EQ(FilePassword(), "Rose");
  ExpectEveryEntry("Rose", true);
  EXPECT_EQ(ReadFileBytes(dir / "12_2026.TXT").find("Heute war"), std::string::npos);
  // Nothing was enciphered before, so there was nothing to decipher.
  EXPECT_EQ(terminal.FirstShowing("Die Daten werden entschlüsselt."), nullptr);
  const Screen* notice = terminal.FirstShowing("Die Daten werden verschlüsselt.");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->contains("Bitte einen Moment warten.")) << notice->text();
  const Screen* done = terminal.FirstShowing("Das Passwort wurde geändert.");
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(done->contains("Confirm")) << done->text();
}

class ChangeFromRoseTest : public ChangePasswordTest {
 protected:
  const char* StartPassword() const override { return "Rose"; }
};

TEST_F(ChangeFromRoseTest, ToAnotherPasswordAndThenToNone) {
  terminal.record_flushes = true;
  ExpectEveryEntry("Rose", true);
  QueueChange("Tulpe", "Tulpe");
  RunUntilQuit();
  QueueChange("", "");
  RunUntilQuit();

  EXPECT_NE(terminal.FirstShowing("Die Daten werden entschlüsselt."), nullptr);
  EXPECT_NE(terminal.FirstShowing("Die Daten werden verschlüsselt."), nullptr);
  EXPECT_NE(terminal.FirstShowing("Das Passwort wurde geändert."), nullptr);
  EXPECT_NE(terminal.FirstShowing("Das Passwort wurde gelöscht."), nullptr);
  EXPECT_EQ(terminal.FirstShowing("Error"), nullptr);
  EXPECT_EQ(journal.password, "");
  EXPECT_EQ(FilePassword(), "");
  ExpectEveryEntry("", false);
}

TEST_F(ChangeFromRoseTest, ToAnotherPasswordReenciphersWithIt) {
  terminal.record_flushes = true;
  QueueChange("Tulpe", "Tulpe");
  RunUntilQuit();
  // One pass under one notice: re-keying says "verschlüsselt".
  const Screen* notice = terminal.FirstShowing("Die Daten werden verschlüsselt.");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->contains("Bitte einen Moment warten.")) << notice->text();
  EXPECT_EQ(terminal.FirstShowing("Die Daten werden entschlüsselt."), nullptr);
  EXPECT_FALSE(store::testing::PathExists(dir / "VELMO.PWC"));
  EXPECT_EQ(journal.password, "Tulpe");
  EXPECT_EQ(FilePassword(), "Tulpe");
  ExpectEveryEntry("Tulpe", true);
  // The old key no longer reads them.
  EXPECT_NE(Load(kDays[0].date, "Rose").text, Cp(kDays[0].text));
}

TEST_F(ChangeFromRoseTest, RefusedInputChangesNothing) {
  struct Case {
    std::string first;
    std::string second;
    const char* message;  // null: no box at all
  };
  const std::string longest(31, 'x');
  const Case cases[] = {
      // The box breaks the lines; the first one is enough to tell them.
      {"Tulpe", "tulpe", "Beide Eingaben sind verschieden."},
      {"Tulpe", "", "Beide Eingaben sind verschieden."},
      {longest + "y", longest + "y", "Das Passwort ist zu lang"},
  };
  const std::string before = StoredBytes();
  for (const Case& c : cases) {
    terminal.screens.clear();
    QueueChange(c.first, c.second);
    RunUntilQuit();
    const Screen* error = terminal.FirstShowing(c.message);
    ASSERT_NE(error, nullptr) << c.first << " / " << c.second;
    EXPECT_TRUE(error->contains("Error")) << error->text();
    EXPECT_EQ(terminal.FirstShowing("Confirm"), nullptr) << c.first;
    EXPECT_EQ(journal.password, "Rose") << c.first;
    EXPECT_FALSE(journal.password_changed) << c.first;
    EXPECT_EQ(StoredBytes(), before) << c.first;
  }
}

TEST_F(ChangeFromRoseTest, CancelChangesNothingAndSaysNothing) {
  const std::string before = StoredBytes();
  // Esc in the first field; and the "Cancel" button, one Tab past "Ok".
  app->putEvent(tk::Event::Message(tk::ev::Command, cmChangePassword));
  terminal.typeText("Tulpe");
  terminal.pushKey(tk::key::Esc);
  RunUntilQuit();
  app->putEvent(tk::Event::Message(tk::ev::Command, cmChangePassword));
  terminal.typeText("Tulpe");
  terminal.pushKey(tk::key::Enter);
  terminal.typeText("Tulpe");
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Tab);
  terminal.pushKey(tk::key::Enter);
  RunUntilQuit();
  EXPECT_EQ(terminal.FirstShowing("Error"), nullptr);
  EXPECT_EQ(terminal.FirstShowing("Confirm"), nullptr);
  EXPECT_EQ(journal.password, "Rose");
  EXPECT_FALSE(journal.password_changed);
  EXPECT_EQ(StoredBytes(), before);
}

TEST_F(ChangeFromRoseTest, ThirtyOneCharactersAreKept) {
  const std::string longest = "abcdefghijklmnopqrstuvwxyz12345";
  ASSERT_EQ(longest.size(), store::kMaxPasswordLength);
  QueueChange(longest, longest);
  RunUntilQuit();
  EXPECT_EQ(FilePassword(), longest);
  EXPECT_EQ(journal.password, longest);
  ExpectEveryEntry(longest, true);
}

TEST_F(ChangeFromRoseTest, DialogShowsStarsAndEnterMovesToTheNextField) {
  QueueChange("Rosa", "Tulpen");
  RunUntilQuit();
  // The dialog (76 by 11) centred on the desktop: columns 2..77, screen
  // rows 7..17; the fields on rows 12 and 13.
  const Screen* typed = nullptr;
  for (const Screen& screen : terminal.screens) {
    if (screen.rows[13].find("******") != std::string::npos) typed = &screen;
  }
  ASSERT_NE(typed, nullptr) << terminal.screens.back().text();
  EXPECT_NE(typed->rows[7].find("Passwort-Eingabe"), std::string::npos) << typed->text();
  EXPECT_NE(typed->rows[9].find("Bitte geben  Sie das Passwort  ein, mit dem die  "
                                "Tagebucheinträge ver-"),
            std::string::npos)
      << typed->text();
  EXPECT_NE(typed->rows[10].find("schlüsselt werden sollen."), std::string::npos) << typed->text();
  EXPECT_NE(typed->rows[12].find("Passwort   =  ****  "), std::string::npos) << typed->text();
  EXPECT_NE(typed->rows[13].find("Bestätigung=  ******  "), std::string::npos) << typed->text();
  EXPECT_NE(typed->rows[15].find("Ok"), std::string::npos) << typed->text();
  EXPECT_NE(typed->rows[15].find("Cancel"), std::string::npos) << typed->text();
  for (const Screen& screen : terminal.screens) {
    EXPECT_EQ(screen.text().find("Rosa"), std::string::npos) << screen.text();
    EXPECT_EQ(screen.text().find("Tulpen"), std::string::npos) << screen.text();
  }
  // Enter took the second text to the confirmation field, so they differ.
  EXPECT_NE(terminal.FirstShowing("Beide Eingaben sind verschieden."), nullptr);
}

TEST_F(ChangeFromRoseTest, OpenWindowSavesWithTheOldPasswordFirstAndKeepsItsText) {
  const store::Date today{16, 12, 2026};
  ASSERT_TRUE(app->dayWindows().OpenDay(today));
  EntryWindow* window = app->dayWindows().Slot(1);
  ASSERT_NE(window, nullptr);
  const std::string typed = Cp("Noch nicht gespeichert");
  window->editor()->setText(typed.data(), typed.size());
  ASSERT_TRUE(window->modified());

  // What the store holds while the dialog asks for the new password.
  std::string stored_at_dialog;
  terminal.on_wait = [&] {
    if (stored_at_dialog.empty() && terminal.screens.back().contains("Passwort-Eingabe")) {
      stored_at_dialog = Load(today, "Rose").text;
    }
  };
  QueueChange("Tulpe", "Tulpe");
  RunUntilQuit();
  terminal.on_wait = nullptr;

  EXPECT_EQ(stored_at_dialog, typed);
  EXPECT_EQ(Load(today, "Tulpe").text, typed);
  EXPECT_EQ(window->editor()->text(), typed);
  // The next save uses the new password.
  const std::string more = typed + Cp(" - jetzt schon");
  window->editor()->setText(more.data(), more.size());
  ASSERT_TRUE(window->saveEntry().ok());
  store::EntryRecord saved = Load(today, "Tulpe");
  EXPECT_EQ(saved.text, more);
  EXPECT_TRUE(saved.enciphered);
}

TEST_F(ChangeFromRoseTest, FailingSaveOfAnOpenWindowStopsTheChange) {
  const std::string password_file = ReadFileBytes(dir / "VELMO.BIN");
  const store::Date today{16, 12, 2026};
  const std::string typed = Cp("Geht nicht verloren");
  store::FaultInjectingFileSystem failing(velmo::testing::TestFiles());
  ASSERT_NO_FATAL_FAILURE(OpenDayWhoseSaveFails(today, typed, failing));

  app->putEvent(tk::Event::Message(tk::ev::Command, cmChangePassword));
  terminal.pushKey(tk::key::Enter);  // closes the save's error box
  RunUntilQuit();
  journal.files = &velmo::testing::TestFiles();

  const Screen* error = terminal.FirstShowing("No space left on device");
  ASSERT_NE(error, nullptr) << terminal.screens.back().text();
  EXPECT_EQ(terminal.FirstShowing("Passwort-Eingabe"), nullptr);
  EXPECT_EQ(journal.password, "Rose");
  EXPECT_FALSE(journal.password_changed);
  EXPECT_EQ(ReadFileBytes(dir / "VELMO.BIN"), password_file);
  ExpectEveryEntry("Rose", true);
  EXPECT_EQ(Load(today, "Rose").text, typed);
}

// A cron job's export started while the box that ends the change waits for
// Enter: the pass is over, so the export reads the store at once, with the
// new password.
TEST_F(ChangeFromRoseTest, ExportWhileTheConfirmationShowsDoesNotWait) {
  cli::ParsedCommandLine parsed = cli::ParseCommandLine({"export"});
  ASSERT_TRUE(parsed.ok);
  bool box_seen = false;
  bool lock_held_at_box = false;
  int export_code = -1;
  std::string exported;
  terminal.on_wait = [&] {
    if (box_seen || !terminal.screens.back().contains("Das Passwort wurde geändert.")) return;
    box_seen = true;
    // Were the lock still held, the export would wait for this very box.
    lock_held_at_box = PassRunning(dir.path());
    if (lock_held_at_box) return;
    std::ostringstream out, err;
    cli::CommandEnvironment environment;
    environment.files = &velmo::testing::TestFiles();
    environment.journal_dir = dir.path();
    environment.out = &out;
    environment.err = &err;
    environment.read_password = [] { return std::optional<std::string>("Tulpe"); };
    export_code = cli::RunExport(parsed.line, environment);
    exported = out.str() + err.str();
  };
  QueueChange("Tulpe", "Tulpe");
  RunUntilQuit();
  terminal.on_wait = nullptr;

  ASSERT_TRUE(box_seen);
  EXPECT_FALSE(lock_held_at_box);
  EXPECT_EQ(export_code, 0) << exported;
  EXPECT_NE(exported.find("Heute war ein sch\u00f6ner Tag."), std::string::npos) << exported;
}

// A failure at any file operation of the change: the error box names it,
// the program goes on, every entry still reads back with the key that the
// password file holds, and the journal uses that key. Runs the change with
// operation `fail_at` failing (once, or from then on); sets `operations` to
// how many the change made when it got through without a failure.
void ChangeWithOperationFailing(int fail_at, bool persistent, int& operations) {
  TempDirectory dir;
  testing::RecordingTerminal terminal;
  store::JournalState journal;
  journal.files = &velmo::testing::TestFiles();
  journal.journal_dir = dir.path();
  journal.today = {16, 12, 2026};
  journal.password = "Rose";
  ASSERT_TRUE(store::WritePasswordFile(velmo::testing::TestFiles(), dir.path(), "Rose").ok());
  for (const StoredDay& day : kDays) {
    store::EntryRecord entry;
    entry.date = day.date;
    entry.text = Cp(day.text);
    ASSERT_TRUE(store::SaveEntry(journal.Context(), entry).ok());
  }
  store::FaultInjectingFileSystem failing(velmo::testing::TestFiles());
  failing.FailOperation(fail_at, EIO, persistent);
  journal.files = &failing;
  // The program waits for input only with a box or the desktop on the
  // screen: a reader must never be kept waiting behind one.
  int waits_under_pass_lock = 0;
  terminal.on_wait = [&] {
    if (testing::PassRunning(dir.path())) ++waits_under_pass_lock;
  };
  {
    JournalApp app(terminal, journal, [] { return uint64_t{512} * 1024 * 1024; });
    app.redraw();
    app.putEvent(tk::Event::Message(tk::ev::Command, cmChangePassword));
    terminal.typeText("Tulpe");
    terminal.pushKey(tk::key::Enter);
    terminal.typeText("Tulpe");
    terminal.pushKey(tk::key::Enter);
    terminal.pushKey(tk::key::Enter);
    terminal.pushKey(tk::key::Enter);  // the error or confirmation box
    terminal.pushKey(tk::key::AltX);
    ASSERT_EQ(app.run(), tk::cm::Quit);
  }
  journal.files = &velmo::testing::TestFiles();
  // A change that still waits leaves the running program without a key
  // that reads every month: it saves plain meanwhile.
  const bool waited = store::testing::PathExists(dir / "VELMO.PWC");
  if (waited) {
    EXPECT_EQ(journal.password, "") << fail_at;
  }
  if (persistent) {
    // The disk that went away is back for the next start, whose
    // recovery settles the month the pass stopped in and finishes the
    // change.
    ASSERT_TRUE(store::RecoverStore(velmo::testing::TestFiles(), dir.path()).ok());
    store::StoreContext next_start = journal.Context();
    ASSERT_TRUE(store::FinishPasswordChange(next_start).ok());
  } else {
    // What failed once goes through when the change is tried again.
    EXPECT_FALSE(waited) << fail_at;
  }
  const std::string where = "failing at operation " + std::to_string(fail_at) +
                            (persistent ? " and after" : " once");
  // Closing the lock file lets the pass lock go even when the close
  // reports an error: nothing to show then.
  const bool releases_the_lock =
      fail_at <= failing.operation_count() &&
      failing.log()[fail_at - 1].find("close " + dir / store::kLockFileName) == 0;
  const bool failed = fail_at <= failing.operation_count() && !releases_the_lock;
  if (fail_at > failing.operation_count()) operations = failing.operation_count();

  const Screen* error = terminal.FirstShowing("Input/output error");
  EXPECT_EQ(error != nullptr, failed) << where;
  EXPECT_EQ(waits_under_pass_lock, 0) << where;
  EXPECT_EQ(terminal.FirstShowing("Das Passwort wurde geändert.") != nullptr, !failed)
      << where;

  store::Result<std::string> in_file =
      store::ReadPasswordFile(velmo::testing::TestFiles(), dir.path());
  ASSERT_TRUE(in_file.ok()) << where;
  std::vector<std::string> keys = {*in_file};
  // A program whose disk went away for good cannot tell whether the
  // change waits; it gives up its key then (saves plain) rather than
  // guess one.
  if (!waited && !(persistent && journal.password.empty())) keys.push_back(journal.password);
  for (const std::string& key : keys) {
    store::StoreContext context = journal.Context();
    context.password = key;
    for (const StoredDay& day : kDays) {
      store::EntryRecord entry;
      entry.date = day.date;
      EXPECT_TRUE(store::LoadEntry(context, entry).ok()) << where;
      EXPECT_EQ(entry.text, Cp(day.text)) << where << ", key " << key << ", day "
                                          << int(day.date.day) << "." << int(day.date.month)
                                          << "\n" << ::testing::PrintToString(failing.log());
    }
  }
  if (!persistent) {
    EXPECT_EQ(journal.password, *in_file) << where;
  }
}

// The failure points are shared out among several tests (every `kShares`th
// operation, once and for good), so that they run beside each other.
constexpr int kShares = 4;

class ChangePasswordFailure : public ::testing::TestWithParam<std::tuple<bool, int>> {};

TEST_P(ChangePasswordFailure, EveryFailurePointLeavesTheStoreReadableWithTheFilesKey) {
  const auto [persistent, share] = GetParam();
  int operations = 0;
  for (int fail_at = 1 + share; operations == 0; fail_at += kShares) {
    ChangeWithOperationFailing(fail_at, persistent, operations);
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(operations, 20);
}

std::string PointsName(const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
  return std::string(std::get<0>(info.param) ? "from_then_on" : "once") + "_share" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Points, ChangePasswordFailure,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(0, kShares)),
                         PointsName);

}  // namespace
}  // namespace velmo
