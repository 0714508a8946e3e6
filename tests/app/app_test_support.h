// Shared pieces of the application tests: CP850 from readable text, a
// terminal that forwards to a memory terminal and keeps a copy of the screen
// whenever the program waits for input, and a journal application on it.
#pragma once

#include <cerrno>
#include <functional>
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
#include "support/memory_terminal.h"
#include "windows/entry_window.h"
#include "support/test_environment.h"
#include "support/test_files.h"

namespace velmo::testing {

using tk::Cp;

struct Screen {
  std::vector<std::string> rows;  // UTF-8
  std::vector<std::vector<uint8_t>> attributes;

  bool contains(const std::string& text) const {
    for (const std::string& row : rows) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string text() const {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
  }
};

inline Screen TakeScreen(const tk::MemoryTerminal& terminal) {
  Screen screen;
  for (int y = 0; y < terminal.rows(); ++y) {
    screen.rows.push_back(terminal.rowText(y));
    screen.attributes.push_back(terminal.rowAttributes(y));
  }
  return screen;
}

// The first screen that shows `text`, or null.
inline const Screen* FirstShowing(const std::vector<Screen>& screens, const std::string& text) {
  for (const Screen& screen : screens) {
    if (screen.contains(text)) return &screen;
  }
  return nullptr;
}

// Forwards to a memory terminal; every wait for input first keeps a copy of
// the screen, so a test can look at dialogs and menus that are gone later.
class RecordingTerminal : public tk::Terminal {
 public:
  explicit RecordingTerminal(tk::MemoryTerminal& memory, std::function<void()> on_close = {})
      : memory_(memory), on_close_(std::move(on_close)) {}
  ~RecordingTerminal() override {
    if (on_close_) on_close_();
  }

  int columns() const override { return memory_.columns(); }
  int rows() const override { return memory_.rows(); }
  int colourCount() const override { return memory_.colourCount(); }
  void writeCells(int x, int y, const tk::Cell* cells, int count) override {
    memory_.writeCells(x, y, cells, count);
  }
  void setCursor(int x, int y, tk::CursorShape shape) override { memory_.setCursor(x, y, shape); }
  void flush() override {
    memory_.flush();
    // Boxes that show only while a command runs are seen at their flush.
    if (record_flushes) screens.push_back(TakeScreen(memory_));
  }
  tk::TerminalInput waitInput(int timeout_ms) override {
    screens.push_back(TakeScreen(memory_));
    if (on_wait) on_wait();
    return memory_.waitInput(timeout_ms);
  }

  std::vector<Screen> screens;
  // Runs at every wait as well, for state that the screen does not show.
  std::function<void()> on_wait;
  bool record_flushes = false;

 private:
  tk::MemoryTerminal& memory_;
  std::function<void()> on_close_;
};

// A fixed time for the clock.
inline ClockTime FiveMinutesPastNine() { return ClockTime{9, 5}; }

// A journal application drawn on an 80 x 25 memory terminal. A test that
// needs the journal set up first (a journal folder, today, the manual and
// help) does that in PrepareJournal, which runs before the application is
// built.
class AppOnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareJournal();
    app = std::make_unique<JournalApp>(terminal, journal, manual_and_help);
    app->redraw();
  }
  virtual void PrepareJournal() {}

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

  tk::MemoryTerminal memory{80, 25};
  RecordingTerminal terminal{memory};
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
