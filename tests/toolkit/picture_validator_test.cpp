/*
 * Runs a dialog whose one input line is guarded by a PictureValidator, feeding it scripted keys
 * through a memory terminal and reading the entered text back from the DataRecord once
 * executeDialog returns. Keys that would break the picture are dropped as they are typed, and OK
 * on an incomplete entry raises an error box while the dialog stays open. The snapshot program
 * keeps the screen of the first idle turn so that box's text can be checked afterwards.
 */
#include "toolkit/widgets/picture_validator.h"

#include <gtest/gtest.h>

#include "toolkit/widgets/button.h"
#include "toolkit/core/dialog.h"
#include "toolkit/widgets/input_line.h"
#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Cp;
using testing::TestProgram;

constexpr const char* kDate = "#[#].#[#].{19,20,21}##";

// Keeps the screen of the first idle turn: the moment a modal box waits.
class SnapshotProgram : public TestProgram {
 public:
  explicit SnapshotProgram(MemoryTerminal& terminal) : TestProgram(terminal), memory_(terminal) {}
  std::string screen;
  // Only the first idle turn is kept, since later turns find screen already filled; in the
  // incomplete-text test that turn is the one where the error box waits.
  void idle() override {
    if (screen.empty()) screen = memory_.screenText();
  }

 private:
  MemoryTerminal& memory_;
};

class PictureValidatorTest : public ::testing::Test {
 protected:
  PictureValidatorTest() : program(terminal) {
    program.setUp();
    program.redraw();
  }

  // A date dialog: one input line with the picture, OK and Cancel.
  Command RunDialog(const char* picture, bool auto_fill, int max_length, DataRecord& record) {
    auto* dialog = new Dialog(Rect(24, 7, 56, 15), Cp("Datumseingabe"));
    dialog->insert(new InputLine(Rect(13, 2, 25, 3), max_length,
                                 std::make_unique<PictureValidator>(picture, auto_fill)));
    dialog->insert(new Button(Rect(3, 4, 15, 6), Cp("~O~k"), cm::OK));
    dialog->insert(new Button(Rect(17, 4, 29, 6), Cp("~C~ancel"), cm::Cancel));
    // The record supplies the starting text and receives the final one; the returned command tells
    // whether OK or Cancel closed the dialog.
    return program.executeDialog(dialog, &record);
  }
  void Type(const char* text) {
    // Each byte becomes one key press; the cast stops bytes above 127 from turning into negative
    // values.
    for (const char* c = text; *c; ++c) terminal.pushKey(KeyCodeOfCharacter(static_cast<uint8_t>(*c)));
  }

  MemoryTerminal terminal{80, 25};
  SnapshotProgram program;
};

TEST_F(PictureValidatorTest, KeysThatBreakThePictureAreRefused) {
  Type("5.3.94");  // "9" and "4" cannot follow "5.3."
  Type("1994");
  terminal.pushKey(key::AltO);
  DataRecord record{std::string()};
  EXPECT_EQ(RunDialog(kDate, false, 10, record), cm::OK);
  EXPECT_EQ(record.text(0), "5.3.1994");
}

TEST_F(PictureValidatorTest, EmptyFieldPasses) {
  terminal.pushKey(key::AltO);
  DataRecord record{std::string()};
  EXPECT_EQ(RunDialog(kDate, false, 10, record), cm::OK);
  EXPECT_EQ(record.text(0), "");
}

TEST_F(PictureValidatorTest, IncompleteTextShowsTheMismatchBoxAndKeepsTheDialog) {
  Type("05.03.19");
  terminal.pushKey(key::AltO);
  // This idle turn is where the error box waits, so the snapshot program records its screen before
  // Enter closes it.
  terminal.pushIdle();
  terminal.pushKey(key::Enter);  // closes the box; the dialog stays
  Type("94");
  terminal.pushKey(key::AltO);
  DataRecord record{std::string()};
  EXPECT_EQ(RunDialog(kDate, false, 10, record), cm::OK);
  EXPECT_EQ(record.text(0), "05.03.1994");
  EXPECT_NE(program.screen.find(" Error "), std::string::npos) << program.screen;
  EXPECT_NE(program.screen.find("Input does not conform to picture:"), std::string::npos);
  EXPECT_NE(program.screen.find(" #[#].#[#].{19,20,21}##"), std::string::npos);
}

TEST_F(PictureValidatorTest, MarginFieldTakesUpToTwoDigits) {
  Type("1x23");
  terminal.pushKey(key::AltO);
  DataRecord record{std::string()};
  // With auto-fill and a length of 2, the "x" is refused and the third digit is not taken, which
  // leaves "12".
  EXPECT_EQ(RunDialog("[#[#]]", true, 2, record), cm::OK);
  EXPECT_EQ(record.text(0), "12");
}

TEST_F(PictureValidatorTest, AutoFillAddsLiteralsAsTyped) {
  Type("1230");
  terminal.pushKey(key::AltO);
  DataRecord record{std::string()};
  EXPECT_EQ(RunDialog("##:##", true, 5, record), cm::OK);
  EXPECT_EQ(record.text(0), "12:30");

  // Deleting keys ask without filling, so a removed literal stays removed.
  PictureValidator validator("##:##", true);
  std::string text = "12";
  EXPECT_TRUE(validator.isValidInput(text, false));
  EXPECT_EQ(text, "12:");
  text = "12";
  EXPECT_TRUE(validator.isValidInput(text, true));
  EXPECT_EQ(text, "12");
  PictureValidator no_fill("##:##", false);
  EXPECT_TRUE(no_fill.isValidInput(text, false));
  EXPECT_EQ(text, "12");
}

}  // namespace
}  // namespace tk
