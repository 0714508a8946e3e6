// Shared pieces of the application tests: CP850 from readable text, a
// journal application on the recording terminal of tests/support/screen_test.h,
// and journals whose saves fail or whose passes are watched.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/clock_view.h"
#include "app/journal_app.h"
#include "support/fault_injecting_file_system.h"
#include "store/journal_lock.h"
#include "store/redo_record.h"
#include "store/journal_state.h"
#include "store/journal_store.h"
#include "toolkit/editor/editor.h"
#include "codepage/codepage.h"
#include "windows/entry_window.h"
#include "support/screen_test.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace velmo::testing {

using tk::Cp;

using tk::testing::RecordingTerminal;
using tk::testing::Screen;
using tk::testing::ScreenTest;
using tk::testing::TakeScreen;

// A fixed time for the clock.
inline ClockTime FiveMinutesPastNine() { return ClockTime{9, 5}; }

// A journal application drawn on an 80 x 25 memory terminal. A test that
// needs the journal set up first (a journal folder, today, the manual and
// help) does that in PrepareJournal, which runs before the application is
// built.
class AppOnScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    PrepareJournal();
    app = std::make_unique<JournalApp>(
        terminal, journal, [this] { return free_memory; }, manual_and_help);
    app->redraw();
  }
  virtual void PrepareJournal() {}
  // The memory figure the application is given (the environment's).
  uint64_t free_memory = uint64_t{512} * 1024 * 1024;
  tk::Program& TestedProgram() override { return *app; }

  // Opens `day` with the unsaved text `typed` (CP850), whose save fails for
  // lack of space through `failing`, which the journal uses from now on. The
  // save comes at the end of the run and goes through without asking.
  void OpenDayWhoseSaveFails(store::Date day, const std::string& typed,
                             store::FaultInjectingFileSystem& failing) {
    ASSERT_TRUE(app->dayWindows().OpenDay(day));
    app->dayWindows().Slot(1)->editor()->setText(typed.data(), typed.size());
    failing.FailOperation(1, ENOSPC, false);
    journal.files = &failing;
    journal.settings.Flags |= store::Settings::kAutoSave;
  }

  store::JournalState journal = velmo::testing::JournalOn(velmo::testing::TestFiles());
  ManualAndHelp manual_and_help;
  std::unique_ptr<JournalApp> app;
};

// Saves 3.12.2026 twice, so that its month file holds the dead block of the
// first version ("Erster VersuchZweiter") for a reorganisation to drop.
inline void SaveTwoVersionsOfOneDay(const store::StoreContext& context) {
  store::EntryRecord entry;
  entry.date = {3, 12, 2026};
  entry.text = "Erster Versuch";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());
  entry.text = "Zweiter";
  ASSERT_TRUE(store::SaveEntry(context, entry).ok());
}

// Whether some open file holds the pass lock: a reader could not have its
// shared lock now.
inline bool PassRunning(const std::string& dir) {
  store::FileSystem& files = velmo::testing::TestFiles();
  store::Result<store::FileHandle> opened =
      files.Open(dir + store::kLockFileName, store::OpenMode::kRead);
  if (!opened.ok()) return false;
  store::Status shared =
      files.LockByte(*opened, 1, store::LockKind::kShared, store::LockWait::kFailAtOnce);
  (void)files.Close(*opened);
  return shared.error() == EWOULDBLOCK;
}

// Notes for every operation on a temporary file of a pass whether the pass
// lock was held.
class PassWatchingFileSystem : public store::FaultInjectingFileSystem {
 public:
  explicit PassWatchingFileSystem(std::string dir)
      : store::FaultInjectingFileSystem(velmo::testing::TestFiles()), dir_(std::move(dir)) {}
  store::Result<store::FileHandle> Open(const std::string& name, store::OpenMode mode) override {
    Watch(name);
    return store::FaultInjectingFileSystem::Open(name, mode);
  }
  store::Status Rename(const std::string& from, const std::string& to) override {
    Watch(from);
    return store::FaultInjectingFileSystem::Rename(from, to);
  }
  store::Status Remove(const std::string& name) override {
    Watch(name);
    return store::FaultInjectingFileSystem::Remove(name);
  }
  int outside_pass = 0;
  int inside_pass = 0;

 private:
  void Watch(const std::string& name) {
    if (!store::IsTemporaryFileName(name.substr(name.find_last_of('/') + 1))) return;
    ++(PassRunning(dir_) ? inside_pass : outside_pass);
  }
  std::string dir_;
};

}  // namespace velmo::testing
