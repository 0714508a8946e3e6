/*
 * Tests the type-ahead behaviour of list boxes. Typing focuses the first item whose text matches
 * what was typed, and the tests' lists are matched from their second character on. Backspace
 * widens the match again, and navigation keys reset the typed count to zero. The cursor stands
 * behind the matched characters. RunSteps sends key events one at a time straight to a list and
 * checks focus, typed count and cursor after each. The later tests run whole dialogs through the
 * scripted terminal: Enter or a double click ends a plain list dialog with OK, while Enter in a
 * day list window queues a message to open the focused day.
 */
#include "lists/type_ahead_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "lists/day_list_window.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/event.h"
#include "shared/journal_commands.h"

namespace velmo::lists {
namespace {

using testing::AppOnScreenTest;
using testing::Cp;

// One step of typing into a list: the key, then the item focused and how
// many characters count as matched.
struct Step {
  // what labels the step in failure messages; focused is the zero-based index of the item expected
  // in focus afterwards; typed is the number of characters expected to count as matched.
  const char* what;
  tk::KeyCode key;
  int focused;
  int typed;
};

// The cast through uint8_t keeps code page 850 bytes above 127, such as the Ü used below, positive
// where char is signed.
tk::KeyCode Typed(char character) { return static_cast<uint8_t>(character); }

class TypeAheadTest : public AppOnScreenTest {
 protected:
  // Runs the steps on a list box, reporting each step that goes wrong.
  void RunSteps(TypeAheadListBox& list, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      // Each key goes straight to the list's handleEvent, so the checks see the list's own
      // handling with no window or dialog in between.
      tk::Event event = tk::Event::KeyPress(step.key);
      list.handleEvent(event);
      EXPECT_EQ(event.what, tk::ev::Nothing) << step.what << ": the key is consumed";
      EXPECT_EQ(list.focusedIndex(), step.focused) << step.what;
      EXPECT_EQ(list.typed(), step.typed) << step.what;
      // The cursor stands behind the matched characters of the focused
      // item (its text begins one column into the item).
      tk::Point origin = list.focusedTextOrigin();
      // The expected column is the focused item's text origin plus skip() plus the typed count:
      // with a skip() of s, typing "5." puts the cursor s + 2 columns right of the origin.
      EXPECT_EQ(list.cursor().x, origin.x + list.skip() + step.typed) << step.what;
      EXPECT_EQ(list.cursor().y, origin.y) << step.what;
    }
  }

  DayListWindow* OpenDayList(const std::vector<std::string>& lines) {
    auto* window = new DayListWindow("Gesamtliste", app->dayWindows().dayTextToOpen());
    window->setData(tk::DataRecord{tk::ListData{lines, 0}});
    app->insertWindow(window);
    return window;
  }
};

TEST_F(TypeAheadTest, DayLinesNarrowFromTheSecondCharacter) {
  DayListWindow* window = OpenDayList({"03.02.1993 (Mittwoch)", "25.11.1993 (Donnerstag)",
                                       "05.03.1994 (Samstag)", "15.04.1994 (Freitag)"});
  // '5' passes over "03.02.1993", whose second character is 3, and lands on "25.11.1993". "5.0"
  // then fits only "05.03.1994". "5.09" fits no line, so the 9 is dropped and both focus and count
  // stay. Backspace with nothing typed still moves focus to the first line.
  RunSteps(*window->list(), {
                                {"5 finds the first line with 5 second", Typed('5'), 1, 1},
                                {"the point keeps it", Typed('.'), 1, 2},
                                {"0 narrows to 5.0", Typed('0'), 2, 3},
                                {"nothing matches 5.09: dropped", Typed('9'), 2, 3},
                                {"Backspace widens to 5.", tk::key::Backspace, 1, 2},
                                {"an arrow key forgets the typing", tk::key::Down, 2, 0},
                                {"Backspace with nothing typed", tk::key::Backspace, 0, 0},
                            });
}

TEST_F(TypeAheadTest, YearsAndFoldedLetters) {
  // The list box is built on its own and placed in a plain dialog, so the class is tested outside
  // the day list window.
  auto* list = new TypeAheadListBox(tk::Rect(1, 1, 27, 7), 3, nullptr, 1);
  auto* dialog = new tk::Dialog(tk::Rect(0, 0, 40, 10), "Liste");
  app->insertWindow(dialog);
  dialog->insert(list);
  list->setItems({"1994", "1995", "2001"});
  // After "99" the item 1994 still fits, since its text from the second character is "994"; "995"
  // then moves on to 1995.
  RunSteps(*list, {
                      {"0 is the second character of 2001", Typed('0'), 2, 1},
                      {"Home forgets it", tk::key::Home, 0, 0},
                      {"9", Typed('9'), 0, 1},
                      {"99", Typed('9'), 0, 2},
                      {"995", Typed('5'), 1, 3},
                  });

  // Cp gives code page 850 bytes. The leading '-' fills the first character, so matching starts at
  // the letter, and a typed Ü finds "übel" because national letters are folded.
  list->setItems({Cp("-Apfel"), Cp("-übel"), Cp("-Übung"), Cp("-straße")});
  RunSteps(*list, {
                      {"Home forgets the years", tk::key::Home, 0, 0},
                      {"Ü matches ü", Typed(Cp("Ü")[0]), 1, 1},
                      {"ÜB", Typed('b'), 1, 2},
                      {"ÜBU", Typed('u'), 2, 3},
                      {"Home forgets it", tk::key::Home, 0, 0},
                      {"s finds straße", Typed('s'), 3, 1},
                  });
}

TEST_F(TypeAheadTest, EnterInAPlainListEndsTheDialogWithOk) {
  for (bool double_click : {false, true}) {
    SCOPED_TRACE(double_click ? "double click" : "Enter");
    // The typed '0' moves focus to 2001 before Enter ends the dialog; in the double-click round
    // the click then picks 1995 instead, as the focused index checked below shows.
    terminal.typeText("0");
    if (double_click) {
      // 1995 stands in the second row of the first column: screen column
      // 25 + 1 + 1, row 1 + 7 + 1 + 1.
      terminal.pushDoubleClick(27, 10);
    } else {
      terminal.pushKey(tk::key::Enter);
    }
    tk::DataRecord years{tk::ListData{{"1994", "1995", "2001"}, 0}};
    // The dialog writes its final focus back into the data record, which is read as list 0's
    // focused index.
    EXPECT_EQ(app->executeDialog(std::make_unique<YearChooserDialog>(), &years), tk::cm::OK);
    EXPECT_EQ(years.list(0).focused, double_click ? 1 : 2);
  }
  // Esc ends the same dialog with Cancel instead of OK.
  terminal.pushKey(tk::key::Esc);
  tk::DataRecord years{tk::ListData{{"1994"}, 0}};
  EXPECT_EQ(app->executeDialog(std::make_unique<YearChooserDialog>(), &years), tk::cm::Cancel);
}

TEST_F(TypeAheadTest, DayListQueuesTheOpeningOfTheFocusedDayAndStaysOpen) {
  DayListWindow* window = OpenDayList({"05.03.1994 (Samstag)", "15.04.1994 (Freitag)"});
  tk::Event down = tk::Event::KeyPress(tk::key::Down);
  // Down moves focus to the second line, the day that Enter is expected to open.
  window->list()->handleEvent(down);
  tk::Event enter = tk::Event::KeyPress(tk::key::Enter);
  window->handleEvent(enter);
  EXPECT_EQ(enter.what, tk::ev::Nothing);

  // Esc neither closes the window nor queues anything but itself.
  tk::Event esc = tk::Event::KeyPress(tk::key::Esc);
  window->handleEvent(esc);

  tk::Event queued;
  // The qualified call runs tk::Program's own getEvent rather than any override in the app class,
  // so it reads what was queued directly.
  app->tk::Program::getEvent(queued);
  ASSERT_EQ(queued.what, tk::ev::ProgramMessage);
  EXPECT_EQ(queued.message.command, cmOpenDayByText);
  ASSERT_NE(queued.message.info, nullptr);
  // The text stays readable after its window is gone.
  window->close();
  EXPECT_EQ(*static_cast<const std::string*>(queued.message.info), "15.04.1994 (Freitag)");
  // What follows is the end of the scripted input, not a cancel.
  tk::Event next;
  app->tk::Program::getEvent(next);
  EXPECT_FALSE(next.isCommand(tk::cm::Cancel)) << "Esc became cancel";
}

}  // namespace
}  // namespace velmo::lists
