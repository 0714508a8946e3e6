// Store errors never cost the user's text: a failed save keeps the window's
// text and leaves it modified; a failed load shows an empty day that is
// never written over the stored entry unless the user changes it.
#include <gtest/gtest.h>

#include <cerrno>

#include "support/fault_injecting_file_system.h"
#include "windows_fixture.h"
#include "support/test_environment.h"

namespace velmo::testing {
namespace {

using store::Date;

class StoreFailureTest : public WindowsTest {
 protected:
  StoreFailureTest() : faulty(velmo::testing::TestFiles()) { journal.files = &faulty; }

  // Every file operation from now on fails with `error`.
  void BreakDisk(int error) {
    faulty.Reset();
    faulty.FailOperation(1, error, /*persistent=*/true);
  }
  void MendDisk() { faulty.Reset(); }

  store::FaultInjectingFileSystem faulty;
};

TEST_F(StoreFailureTest, FailedSaveShowsTheFileAndErrorAndKeepsTheText) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Type("wichtig");
  BreakDisk(ENOSPC);
  terminal.pushKey(tk::key::Enter);  // closes the error box
  Message(cmDoSaveDay);
  EXPECT_EQ(terminal.Seen("Der Eintrag vom 07.03.1994 konnte nicht gespeichert werden."), 1);
  EXPECT_EQ(terminal.Seen("No space left on device"), 1);
  EXPECT_EQ(terminal.Seen(dir.path()), 1);
  EXPECT_EQ(window->editor()->text(), "wichtig");
  EXPECT_TRUE(window->modified());

  // Closing asks; Yes fails again, and the window stays open with its text.
  terminal.pushKey(tk::key::AltY);
  terminal.pushKey(tk::key::Enter);
  Close(window);
  EXPECT_EQ(program.windows.OpenCount(), 1);
  EXPECT_EQ(EntryWindowsOnDesktop(), 1);
  EXPECT_EQ(window->editor()->text(), "wichtig");
  // So does a step: the window keeps its day.
  terminal.pushKey(tk::key::AltY);
  terminal.pushKey(tk::key::Enter);
  Message(cmNextDay);
  EXPECT_EQ(window->date(), (Date{7, 3, 1994}));
  EXPECT_EQ(window->editor()->text(), "wichtig");

  MendDisk();
  Message(cmDoSaveDay);
  EXPECT_FALSE(window->modified());
  EXPECT_EQ(Stored({7, 3, 1994}).text, "wichtig");
}

TEST_F(StoreFailureTest, SaveAllStopsAtTheFirstFailureWithItsStatus) {
  Open({7, 3, 1994});
  Type("eins");
  Open({8, 3, 1994});
  Type("zwei");
  BreakDisk(EIO);
  terminal.pushKey(tk::key::Enter);
  store::Status status = program.windows.SaveAll();
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.error(), EIO);
  EXPECT_EQ(terminal.Seen("Der Eintrag vom 07.03.1994 konnte nicht gespeichert werden."), 1);
  EXPECT_EQ(terminal.Seen("08.03.1994 konnte nicht"), 0);
}

TEST_F(StoreFailureTest, FailedLoadIsNeverSavedOverTheStoredEntryUntilTheUserTypes) {
  journal.settings.Flags = store::Settings::kAutoSave;
  Store({7, 3, 1994}, "der echte Eintrag", 5);
  BreakDisk(EACCES);
  terminal.pushKey(tk::key::Enter);
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(terminal.Seen("Der Eintrag vom 07.03.1994 konnte nicht gelesen werden."), 1);
  EXPECT_EQ(terminal.Seen("Permission denied"), 1);
  EXPECT_FALSE(window->loaded());
  EXPECT_EQ(window->editor()->length(), 0u);
  MendDisk();
  // Neither the save message nor auto-save on close writes the empty day.
  Message(cmDoSaveDay);
  Message(cmDoSaveAll);
  EXPECT_TRUE(program.windows.SaveAll().ok());
  Close(window);
  EXPECT_EQ(EntryWindowsOnDesktop(), 0);
  store::EntryRecord stored = Stored({7, 3, 1994});
  EXPECT_EQ(stored.text, "der echte Eintrag");
  EXPECT_EQ(stored.mood, 5);

  // What the user types into such a window is saved like any change.
  BreakDisk(EACCES);
  terminal.pushKey(tk::key::Enter);
  window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  MendDisk();
  Type("neu");
  Close(window);
  EXPECT_EQ(Stored({7, 3, 1994}).text, "neu");
}

// The entry stays as stored while the window is unchanged; what the user
// types replaces it, as in any window.
TEST_F(StoreFailureTest, LockedEntryIsSavedOverOnlyWhenTheUserTypes) {
  journal.settings.Flags = store::Settings::kAutoSave;
  journal.password = "Rose";
  Store({7, 3, 1994}, "verschlüsselt", 5);
  journal.password.clear();  // VELMO.BIN lost: a new one without password
  terminal.pushKey(tk::key::Enter);
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(terminal.Seen("Der Eintrag vom 07.03.1994 ist verschlüsselt,"), 1);
  EXPECT_FALSE(window->loaded());
  EXPECT_EQ(window->editor()->length(), 0u);
  Message(cmDoSaveDay);
  EXPECT_TRUE(program.windows.SaveAll().ok());
  journal.password = "Rose";
  EXPECT_EQ(Stored({7, 3, 1994}).text, "verschlüsselt");
  journal.password.clear();

  Type("neu");
  Close(window);
  store::EntryRecord stored = Stored({7, 3, 1994});
  EXPECT_EQ(stored.text, "neu");
  EXPECT_FALSE(stored.enciphered);
}

}  // namespace
}  // namespace velmo::testing
