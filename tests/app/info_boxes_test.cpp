/*
 * Tests the German memory-information text, the memory command, the memory box and the about box
 * as they appear on the test terminal. MemoryInfoText is checked against a table of cases. The
 * fixture tests queue keys before each call, so every modal box shown is closed by the queued
 * Enter, and the captured screens are then searched for the box's text.
 */
#include "app/info_boxes.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "shared/journal_commands.h"

namespace velmo {
namespace {

using namespace testing;

TEST(MemoryInfoText, CountOrKeineAndTheRemarkAboveTwoMebibytes) {
  struct Case {
    uint64_t free;
    int windows;
    uint64_t free_again;
    const char* expected;
  };
  // 2097152 is the boundary: that value gets no remark and 2097153 does, so the remark needs
  // strictly more.
  const Case cases[] = {
      {1000, 0, 1000, "Es sind noch 1000 Bytes frei und keine Fenster geöffnet."},
      {1000, 3, 1000, "Es sind noch 1000 Bytes frei und 3 Fenster geöffnet."},
      {2097152, 1, 2097152, "Es sind noch 2097152 Bytes frei und 1 Fenster geöffnet."},
      {2097153, 9, 2097153,
       "Es sind noch 2097153 Bytes frei und 9 Fenster geöffnet. Unter OS/2 ist halt immer genug "
       "Platz da..."},
      // The remark follows the second reading, not the first.
      {5000000, 0, 1000, "Es sind noch 5000000 Bytes frei und keine Fenster geöffnet."},
  };
  // The streamed values name the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(MemoryInfoText(c.free, c.windows, c.free_again), Cp(c.expected))
        << c.free << " " << c.windows << " " << c.free_again;
  }
}

using InfoBoxTest = AppOnScreenTest;

// The memory command shows the figure the application was given, which the
// program takes from its environment; never the machine's own.
TEST_F(InfoBoxTest, TheMemoryCommandShowsTheFigureTheApplicationIsGiven) {
  free_memory = 4242424;
  // Enter closes the information box and Alt-X then ends run(), so run() does not wait for more
  // input.
  terminal.pushKey(tk::key::Enter);
  app->putEvent(tk::Event::Message(tk::ev::Command, cmMemoryInfo));
  terminal.pushKey(tk::key::AltX);
  app->run();
  const Screen* box = terminal.FirstShowing("Information");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->text().find("Es sind noch 4242424 Bytes"), std::string::npos) << box->text();
}

// Hands MemoryInfo a fixed reading in place of the fixture's figure.
uint64_t PlentyFree() { return 3000000; }

TEST_F(InfoBoxTest, MemoryInfoShowsAnInformationBox) {
  terminal.pushKey(tk::key::Enter);
  // A window count of 0 produces the "keine Fenster" wording checked below.
  MemoryInfo(*app, 0, &PlentyFree);
  const Screen* box = terminal.FirstShowing("Information");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->text().find("Es sind noch 3000000 Bytes"), std::string::npos) << box->text();
  EXPECT_NE(box->text().find("keine Fenster"), std::string::npos) << box->text();
  EXPECT_NE(box->text().find("OK"), std::string::npos) << box->text();
}

TEST_F(InfoBoxTest, AboutBoxCentresItsSixLinesInItsOwnBounds) {
  terminal.pushKey(tk::key::Enter);
  AboutBox(*app);
  const Screen* box = terminal.FirstShowing("Version 2.1");
  ASSERT_NE(box, nullptr);
  // Columns 15..65 of the desktop's rows 6..18: screen rows 7..19; the text
  // starts at row 9 and is centred in columns 18..63.
  EXPECT_NE(box->rows[7].find("Information"), std::string::npos) << box->text();
  const std::vector<std::string> lines = {"VELMO -- Elektronisches Tagebuch", "",
                                          "Ein persönliches Tagebuch für das Textterminal",
                                          "Jeder Tag hat Platz für seine Geschichte", "",
                                          "Version 2.1"};
  // Line i stands on screen row 9 + i. Empty lines are skipped because finding an empty string
  // always succeeds, so they would prove nothing.
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& shown = box->rows[9 + i];
    if (lines[i].empty()) continue;
    EXPECT_NE(shown.find(lines[i]), std::string::npos) << box->text();
  }
  EXPECT_EQ(AboutText().substr(0, 1), "\x03");
}

}  // namespace
}  // namespace velmo
