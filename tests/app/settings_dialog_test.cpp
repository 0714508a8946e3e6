#include "app/settings_dialog.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "toolkit/widgets/button.h"

namespace velmo {
namespace {

using namespace testing;

class SettingsDialogTest : public AppOnScreenTest {
 protected:
  // Runs the dialog on the settings with the keys pushed before.
  void Edit() { EditSettings(*app, settings); }

  store::Settings settings;
};

TEST_F(SettingsDialogTest, ShowsTheCurrentSettings) {
  settings.Flags = store::Settings::kAutoSave | store::Settings::kUseCompression;
  settings.LinesPerPage = "72";
  Edit();
  const Screen* shown = terminal.FirstShowing("Tagebuch-Einstellungen");
  ASSERT_NE(shown, nullptr);
  // Centred on the desktop: columns 22..56, screen rows 7..17.
  const std::vector<std::string> rows = {
      " [X] Kompression verwenden   ",
      " [ ] Reorganisation bei Ende ",
      " [X] Automatisch speichern   ",
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NE(shown->rows[9 + i].find(rows[i]), std::string::npos) << shown->text();
  }
  EXPECT_NE(shown->rows[13].find("Zeilen pro Druckseite:  72 "), std::string::npos) << shown->text();
}

TEST_F(SettingsDialogTest, OkWritesBothValuesBack) {
  settings.Flags = store::Settings::kAutoSave;
  terminal.pushKey(' ');           // the focus starts on the first check box
  terminal.pushKey(tk::key::Tab);  // to the lines, whole text selected
  terminal.typeText("80");
  terminal.pushKey(tk::key::Enter);  // moves on to "Ok" instead of ending
  terminal.pushKey(tk::key::Enter);  // presses it
  Edit();
  EXPECT_EQ(settings.Flags, store::Settings::kAutoSave | store::Settings::kUseCompression);
  EXPECT_EQ(settings.LinesPerPage, "80");
}

TEST_F(SettingsDialogTest, EnterAndArrowsInTheLinesFieldMoveBetweenControls) {
  // Down from the field reaches "Ok" as Enter does; Shift-Tab comes back
  // and the new text replaces the selected old one.
  terminal.pushKey(tk::key::Tab);
  terminal.typeText("1");
  terminal.pushKey(tk::key::Down);      // to "Ok"
  terminal.pushKey(tk::key::ShiftTab);  // back to the field
  terminal.typeText("12");
  terminal.pushKey(tk::key::Up);     // to the check boxes
  terminal.pushKey(' ');             // toggles the first flag there
  terminal.pushKey(tk::key::Tab);    // field
  terminal.pushKey(tk::key::End);
  terminal.pushKey(tk::key::Enter);  // "Ok"
  terminal.pushKey(tk::key::Enter);
  Edit();
  EXPECT_EQ(settings.LinesPerPage, "12");
  EXPECT_EQ(settings.Flags, store::Settings::kUseCompression);
}

TEST_F(SettingsDialogTest, CancelAndEscChangeNothing) {
  for (tk::KeyCode end : {tk::KeyCode('c'), tk::key::Esc}) {
    settings = store::Settings();
    terminal.pushKey(' ');
    terminal.pushKey(tk::key::Tab);
    terminal.typeText("9");
    if (end == 'c') {
      terminal.pushKey(tk::key::Tab);  // "Ok"
      terminal.pushKey(tk::key::Tab);  // "Cancel"
      terminal.pushKey(tk::key::Enter);
    } else {
      terminal.pushKey(end);
    }
    Edit();
    EXPECT_EQ(settings.Flags, 0u) << "ended with " << end;
    EXPECT_EQ(settings.LinesPerPage, "66") << "ended with " << end;
  }
}

TEST_F(SettingsDialogTest, AnEmptiedLinesFieldStaysEmpty) {
  terminal.pushKey(tk::key::Tab);
  terminal.pushKey(tk::key::Del);  // the selected text goes
  terminal.pushKey(tk::key::Enter);
  terminal.pushKey(tk::key::Enter);
  Edit();
  EXPECT_EQ(settings.LinesPerPage, "");
}

}  // namespace
}  // namespace velmo
