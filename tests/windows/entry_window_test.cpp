// The entry window: layout, loading, change detection, the mood keys, the
// question about unsaved changes, auto-save and the save messages.
#include <gtest/gtest.h>

#include "store/text_crc.h"
#include "toolkit/core/scroll_bar.h"
#include "windows_fixture.h"

namespace velmo::testing {
namespace {

using store::Date;

const std::string kQuestion =
    "Die Änderungen dieses Eintrags";

// Each case opens a day that was never stored and checks the title, the fixed bounds, the header
// lines, the mood scale and an empty, unmodified editor.
TEST_F(WindowsTest, DayWindowShowsTitleHeadersAndAnEmptyNeverSavedDay) {
  struct Case {
    Date date;
    const char* title;
    const char* header;
  };
  // The title carries the weekday and the header pads the date to two digits, so 7.3.1994 reads
  // "07.03.1994".
  const Case cases[] = {
      {{7, 3, 1994}, "Montag, 7.3.1994", "Eintrag für       : 07.03.1994"},
      {{1, 1, 2000}, "Samstag, 1.1.2000", "Eintrag für       : 01.01.2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EntryWindow* window = Open(c.date);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(tk::Utf8FromCp850(window->title()), c.title);
    EXPECT_EQ(window->bounds(), tk::Rect(4, 1, 76, 20));
    EXPECT_NE(WindowRow(window, 0).find(c.title), std::string::npos) << WindowRow(window, 0);
    EXPECT_EQ(WindowText(window, 1, 1, 30), c.header);
    EXPECT_EQ(WindowText(window, 1, 2, 30), "Letzte Bearbeitung: --.--.----");
    // The scale starts at window column 48, so its "0" falls at 48 + 10 = 58, which is the column
    // checked for the thumb below.
    EXPECT_EQ(WindowText(window, 48, 1, 21), "-10       0        10");
    EXPECT_EQ(WindowText(window, 36, 2, 10), " Stimmung:");
    EXPECT_EQ(window->editor()->length(), 0u);
    EXPECT_EQ(window->moodBar()->value(), 0);
    // The thumb stands under the "0" of the scale, the arrows at 47 and 69.
    tk::Point zero = window->makeGlobal({58, 1});
    EXPECT_EQ(terminal.cell(zero.x, zero.y).glyph, U'0');
    EXPECT_EQ(terminal.cell(zero.x, zero.y + 1).glyph, U'■');
    tk::Point left_arrow = window->makeGlobal({47, 2});
    EXPECT_EQ(terminal.cell(left_arrow.x, left_arrow.y).glyph, U'◄');
    // The right arrow sits 22 columns past the left one at 47, which puts it at column 69.
    EXPECT_EQ(terminal.cell(left_arrow.x + 22, left_arrow.y).glyph, U'►');
    // The editor has the focus; no other element can take it.
    EXPECT_TRUE(window->editor()->focused());
    EXPECT_FALSE(window->modified());
    Close(window);
  }
  // Neither window was changed, so closing them must not have raised the question about unsaved
  // changes at any point.
  EXPECT_EQ(terminal.Seen(kQuestion), 0);
}

TEST_F(WindowsTest, StoredEntryLoadsTextMoodAndLastEditDate) {
  Store({7, 3, 1994}, "Erste Zeile\r\nzweite", -4);
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->editor()->text(), "Erste Zeile\r\nzweite");
  EXPECT_EQ(window->moodBar()->value(), -4);
  EXPECT_EQ(WindowText(window, 1, 2, 30), "Letzte Bearbeitung: 10.03.1994");
  EXPECT_EQ(WindowText(window, 1, 4, 11), "Erste Zeile");
  EXPECT_FALSE(window->modified());
}

// Typing a character and then deleting it puts the text back as it was loaded, so the window
// counts as unmodified again.
TEST_F(WindowsTest, TypingAndDeletingACharacterThenClosingAsksNothing) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Type("x");
  EXPECT_TRUE(window->modified());
  Key(tk::key::Backspace);
  EXPECT_FALSE(window->modified());
  Close(window);
  EXPECT_EQ(terminal.Seen(kQuestion), 0);
  EXPECT_EQ(EntryWindowsOnDesktop(), 0);
  // Closing an unchanged day that was never stored writes nothing, not even the index file for its
  // year.
  EXPECT_FALSE(store::testing::PathExists(dir / "VLM_1994.IDX"));
}

// Keypad plus raises the stored mood from 3 to 4, which alone makes the window modified.
TEST_F(WindowsTest, MoodChangedAndAnsweredNoClosesWithoutWritingAndAsksOnce) {
  Store({7, 3, 1994}, "Text", 3);
  std::string index_before = store::testing::ReadFileBytes(dir / "VLM_1994.IDX");
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Key(tk::key::KeypadPlus);
  EXPECT_EQ(window->moodBar()->value(), 4);
  EXPECT_TRUE(window->modified());
  // The answer is queued before the close, so the modal question reads it while the close is
  // running.
  terminal.pushKey(tk::key::AltN);
  Close(window);
  EXPECT_EQ(terminal.Seen(kQuestion), 1);
  EXPECT_EQ(terminal.Seen("Confirm"), 1);
  EXPECT_EQ(EntryWindowsOnDesktop(), 0);
  // Answering No leaves the index file byte for byte as it was before the window opened.
  EXPECT_EQ(store::testing::ReadFileBytes(dir / "VLM_1994.IDX"), index_before);
  EXPECT_EQ(Stored({7, 3, 1994}).mood, 3);
}

TEST_F(WindowsTest, AnsweringYesBeforeAStepStoresTheOldDayAndShowsTheNext) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Type("Montagstext");
  // Keypad minus moves the mood from 0 to -1, and the saved record must carry that value.
  Key(tk::key::KeypadMinus);
  terminal.pushKey(tk::key::AltY);
  Message(cmNextDay);
  EXPECT_EQ(terminal.Seen(kQuestion), 1);
  EXPECT_EQ(window->date(), (Date{8, 3, 1994}));
  EXPECT_EQ(window->editor()->length(), 0u);
  EXPECT_EQ(window->moodBar()->value(), 0);
  store::EntryRecord stored = Stored({7, 3, 1994});
  EXPECT_EQ(stored.text, "Montagstext");
  EXPECT_EQ(stored.mood, -1);
  // Back again: the last-edit line now shows today.
  Message(cmPrevDay);
  EXPECT_EQ(window->editor()->text(), "Montagstext");
  EXPECT_EQ(WindowText(window, 1, 2, 30), "Letzte Bearbeitung: 10.03.1994");
}

// Only No throws typed text away: Esc and the close icon, which mean "not
// now" everywhere else, keep it, and the step goes on in every case.
TEST_F(WindowsTest, EveryAnswerButNoSavesTheTextBeforeAStep) {
  // The 40 x 9 question is centred on the desktop: its close icon is at
  // column 23 of screen row 8.
  constexpr int kCloseIconX = 23;
  constexpr int kCloseIconY = 8;
  struct Case {
    const char* name;
    std::vector<tk::KeyCode> keys;
    bool click_close_icon;
    bool saved;
  } cases[] = {
      {"Alt-Y", {tk::key::AltY}, false, true},
      {"y on the focused Yes", {tk::KeyCodeOfCharacter('y')}, false, true},
      {"Enter", {tk::key::Enter}, false, true},
      {"Esc", {tk::key::Esc}, false, true},
      {"the close icon", {}, true, true},
      {"Alt-N", {tk::key::AltN}, false, false},
      {"n", {tk::KeyCodeOfCharacter('n')}, false, false},
      {"Tab to No, Enter", {tk::key::Tab, tk::key::Enter}, false, false},
  };
  // Each case uses its own April day, so the stored text of one case cannot show up in another;
  // date.day + 1 stays within April.
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::Date date{day++, 4, 1994};
    EntryWindow* window = Open(date);
    ASSERT_NE(window, nullptr);
    // The baseline lets each case check that the question appeared again, since earlier cases have
    // already shown it.
    int asked = terminal.Seen(kQuestion);
    Type("Heute war ein guter Tag");
    for (tk::KeyCode key : c.keys) terminal.pushKey(key);
    if (c.click_close_icon) terminal.pushClick(kCloseIconX, kCloseIconY);
    Message(cmNextDay);
    EXPECT_GT(terminal.Seen(kQuestion), asked);
    EXPECT_EQ(window->date(), (Date{date.day + 1, 4, 1994}));
    // A day answered with No was never stored, so it loads with empty text.
    EXPECT_EQ(Stored(date).text, c.saved ? "Heute war ein guter Tag" : "");
    Close(window);
  }
}

TEST_F(WindowsTest, AutoSaveStoresAnUnchangedWindowOnCloseWithoutAsking) {
  // Assigning Flags replaces every other flag, so only auto-save is set for this test.
  journal.settings.Flags = store::Settings::kAutoSave;
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  // With auto-save on, even an unchanged, never-stored day is written on close, and it gets today
  // as its last-edit date.
  Close(window);
  EXPECT_EQ(terminal.Seen(kQuestion), 0);
  EXPECT_EQ(EntryWindowsOnDesktop(), 0);
  store::EntryRecord stored = Stored({7, 3, 1994});
  EXPECT_EQ(stored.last_edit, kToday);
  EXPECT_EQ(stored.text, "");
}

TEST_F(WindowsTest, AutoSaveKeepsChangesOnAStepWithoutAsking) {
  journal.settings.Flags = store::Settings::kAutoSave;
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Type("automatisch");
  Message(cmNextDay);
  EXPECT_EQ(terminal.Seen(kQuestion), 0);
  EXPECT_EQ(Stored({7, 3, 1994}).text, "automatisch");
}

TEST_F(WindowsTest, KeypadPlusAndMinusMoveTheMoodWithinItsRangeAndNeverType) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  // Twelve presses starting from 0 would reach 12, but the mood stops at 10; the presses also
  // leave the editor empty.
  for (int i = 0; i < 12; ++i) terminal.pushKey(tk::key::KeypadPlus);
  Run();
  EXPECT_EQ(window->moodBar()->value(), 10);
  EXPECT_EQ(window->editor()->length(), 0u);
  Type("+");  // the main keyboard's plus types
  EXPECT_EQ(window->editor()->text(), "+");
  EXPECT_EQ(window->moodBar()->value(), 10);
  // Twenty-five presses starting from 10 would reach -15, but the mood stops at -10, which puts
  // the thumb on the leftmost scale column, 48.
  for (int i = 0; i < 25; ++i) terminal.pushKey(tk::key::KeypadMinus);
  Run();
  EXPECT_EQ(window->moodBar()->value(), -10);
  EXPECT_EQ(window->editor()->text(), "+");
  tk::Point thumb = window->makeGlobal({48, 2});
  EXPECT_EQ(terminal.cell(thumb.x, thumb.y).glyph, U'■');
}

TEST_F(WindowsTest, AltPlusAndAltMinusFromTheTerminalMoveTheMoodLikeTheKeypad) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  // What a terminal sends for Alt and the main keyboard's plus and minus.
  terminal.pushTerminalBytes("\x1b+\x1b+\x1b=");
  Run();
  EXPECT_EQ(window->moodBar()->value(), 3);
  terminal.pushTerminalBytes("\x1b-");
  Run();
  EXPECT_EQ(window->moodBar()->value(), 2);
  EXPECT_EQ(window->editor()->length(), 0u);
  EXPECT_TRUE(window->modified());
  // cmDoSaveDay is the message that JournalProgram queues for cmSaveDay, so sending it directly
  // skips the command step.
  Message(cmDoSaveDay);
  EXPECT_EQ(Stored({7, 3, 1994}).mood, 2);
}

TEST_F(WindowsTest, SelectedTextStandsOutFromTheRest) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Type("abc");
  // Home followed by Shift-Right selects only the "a" at window column 1 of row 4, and the "b"
  // next to it stays unselected.
  Key(tk::key::Home);
  terminal.pushKey(tk::key::Right, tk::modifier::Shift);
  Run();
  tk::Point first = window->makeGlobal({1, 4});
  uint8_t selected = terminal.cell(first.x, first.y).attribute;
  uint8_t plain = terminal.cell(first.x + 1, first.y).attribute;
  EXPECT_NE(selected, plain);
  // The text itself is drawn in the dialog's static text colour.
  EXPECT_EQ(plain, window->mapColour(tk::dialog_colour::StaticText));
}

TEST_F(WindowsTest, EscChangesNothingAndZoomDoesNothing) {
  EntryWindow* window = Open({7, 3, 1994});
  ASSERT_NE(window, nullptr);
  Type("abc");
  // Esc in the editor neither closes the window nor undoes the typing, and Zoom leaves the fixed
  // bounds as they were.
  Key(tk::key::Esc);
  Command(tk::cm::Zoom);
  EXPECT_EQ(EntryWindowsOnDesktop(), 1);
  EXPECT_EQ(window->editor()->text(), "abc");
  EXPECT_EQ(window->bounds(), tk::Rect(4, 1, 76, 20));
  EXPECT_EQ(terminal.Seen(kQuestion), 0);
}

TEST_F(WindowsTest, SaveDaySavesOnlyTheFocusedWindowAndSaveAllEveryWindow) {
  EntryWindow* first = Open({7, 3, 1994});
  Type("erster");
  EntryWindow* second = Open({8, 3, 1994});
  Type("zweiter");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Only the front window, the one for 8.3, is saved; a default Date{} as last edit shows that 7.3
  // was never stored.
  Message(cmDoSaveDay);
  EXPECT_EQ(Stored({8, 3, 1994}).text, "zweiter");
  EXPECT_EQ(Stored({7, 3, 1994}).last_edit, Date{});
  EXPECT_TRUE(first->modified());
  EXPECT_FALSE(second->modified());
  // The header keeps the date it was loaded with until the day is loaded again.
  EXPECT_EQ(WindowText(second, 1, 2, 30), "Letzte Bearbeitung: --.--.----");

  // A window that is no entry window in front: every entry window still saves.
  program.desktop()->insert(new tk::Window(tk::Rect(10, 5, 40, 12), "Liste", tk::kNoWindowNumber));
  Type("ignoriert");
  Message(cmDoSaveAll);
  EXPECT_EQ(Stored({7, 3, 1994}).text, "erster");
  EXPECT_FALSE(first->modified());
  EXPECT_EQ(first->editor()->text(), "erster");
  EXPECT_EQ(second->editor()->text(), "zweiter");
}

TEST_F(WindowsTest, TwoWindowsOnOneDaySaveIndependentlyAndTheLastSaveCounts) {
  EntryWindow* first = Open({7, 3, 1994});
  Type("eins");
  EntryWindow* second = Open({7, 3, 1994});
  Type("zwei");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // With two windows open on the same day, the lookup returns the one that was opened later.
  EXPECT_EQ(program.windows.FindOpenDay(store::DayNumberOf({7, 3, 1994})), second);
  Message(cmDoSaveDay);
  // The first window is saved after the second, so its text "eins" replaces "zwei" in the store.
  program.windows.BringForward(first);
  Message(cmDoSaveDay);
  EXPECT_EQ(Stored({7, 3, 1994}).text, "eins");
}

}  // namespace
}  // namespace velmo::testing
