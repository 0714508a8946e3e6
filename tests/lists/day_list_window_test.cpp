// The list window's height on screens of different heights: 23 rows on a
// 25-row screen and more, as high as the desktop on a 24-row one, also when
// the screen shrinks while the window is open.
#include "lists/day_list_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/journal_app.h"
#include "lists/type_ahead_list_box.h"
#include "toolkit/core/desktop.h"
#include "support/memory_terminal.h"
#include "support/test_environment.h"

namespace velmo::lists {
namespace {

class DayListWindowHeightTest : public ::testing::Test {
 protected:
  void Start(int rows) {
    memory = std::make_unique<tk::MemoryTerminal>(80, rows);
    app = std::make_unique<JournalApp>(
        *memory, journal, [] { return uint64_t{512} * 1024 * 1024; });
    app->redraw();
  }
  std::string day_text_to_open;
  DayListWindow* Open() {
    std::vector<std::string> lines;
    for (int day = 1; day <= 28; ++day) {
      char line[16];
      std::snprintf(line, sizeof line, "%02d.02.1994", day);
      lines.emplace_back(line);
    }
    auto* window = new DayListWindow("Jahresliste", day_text_to_open);
    window->setData(tk::DataRecord{tk::ListData{lines, 0}});
    app->insertWindow(window);
    return window;
  }
  void Resize(int rows) {
    memory->pushResize(80, rows);
    app->run();  // ends with the input
  }
  // The window's frame and list as the screen shows them: the bottom frame
  // row and the last list row, screen rows.
  void ExpectOnScreen(const DayListWindow& window, int bottom_row) {
    int last_list_row = bottom_row - 1;
    EXPECT_EQ(memory->cell(0, bottom_row).glyph, U'╚') << memory->rowText(bottom_row);
    EXPECT_EQ(memory->cell(27, bottom_row).glyph, U'╝') << memory->rowText(bottom_row);
    EXPECT_EQ(memory->cell(26, last_list_row).glyph, U'▼') << memory->rowText(last_list_row);
    EXPECT_EQ(window.list()->size().y, bottom_row - 2);
    // The status line keeps its row below.
    EXPECT_NE(memory->rowText(memory->rows() - 1).find("Alt-X Ende"), std::string::npos);
  }

  store::JournalState journal = velmo::testing::JournalOn(velmo::testing::TestFiles());
  std::unique_ptr<tk::MemoryTerminal> memory;
  std::unique_ptr<JournalApp> app;
};

TEST_F(DayListWindowHeightTest, FullHeightOnTwentyFiveRowsAndMore) {
  for (int rows : {25, 30}) {
    SCOPED_TRACE(rows);
    Start(rows);
    DayListWindow* window = Open();
    EXPECT_EQ(window->bounds(), tk::Rect(0, 0, 28, 23));
    EXPECT_EQ(window->list()->bounds(), tk::Rect(1, 1, 26, 22));
    ExpectOnScreen(*window, 23);
  }
}

TEST_F(DayListWindowHeightTest, AsHighAsTheDesktopOnTwentyFourRows) {
  Start(24);
  DayListWindow* window = Open();
  EXPECT_EQ(window->bounds(), tk::Rect(0, 0, 28, 22));
  EXPECT_EQ(window->list()->bounds(), tk::Rect(1, 1, 26, 21));
  ExpectOnScreen(*window, 22);
}

TEST_F(DayListWindowHeightTest, ShortenedWhenTheScreenShrinksAndNeverTallerThanOnTwentyFiveRows) {
  Start(25);
  DayListWindow* window = Open();
  window->list()->focusItem(27);  // the last line, at the bottom of the list
  Resize(24);
  EXPECT_EQ(window->bounds(), tk::Rect(0, 0, 28, 22));
  ExpectOnScreen(*window, 22);
  // The focused line stays in sight.
  EXPECT_NE(memory->rowText(21).find("28.02.1994"), std::string::npos) << memory->rowText(21);
  Resize(25);
  EXPECT_EQ(window->bounds(), tk::Rect(0, 0, 28, 23));
  ExpectOnScreen(*window, 23);
  // A taller screen leaves it as it is on 25 rows.
  Resize(30);
  EXPECT_EQ(window->bounds(), tk::Rect(0, 0, 28, 23));
  ExpectOnScreen(*window, 23);
}

}  // namespace
}  // namespace velmo::lists
