/*
 * Tests InputLine inside a Dialog on the test program's desktop. Keys are sent through
 * program.handleEvent, and text is typed as code-page bytes. The tests check both the widget's
 * state (text, cursor, selection) and the terminal cells. The field is 12 cells wide on screen row
 * 8 from column 12 and holds up to 20 characters, so longer text must scroll. The tests also cover
 * selection, the maximum length, the scroll arrows, mouse dragging, a validator, data transfer and
 * a subclass that changes the shown text.
 */
#include <gtest/gtest.h>

#include <functional>

#include "toolkit/core/dialog.h"
#include "toolkit/widgets/input_line.h"
#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Attributes;
using testing::Cp;
using testing::TestProgram;

// An input line 12 columns wide (10 visible characters) in a dialog on the
// desktop, focused.
class InputLineTest : public testing::TestProgramTest {
 public:
  InputLineTest() {
    dialog = new Dialog(Rect(10, 5, 40, 12), "Test");
    input = new InputLine(Rect(2, 2, 14, 3), 20);
    dialog->insert(input);
    program.desktop()->insert(dialog);
  }
  void keys(std::initializer_list<KeyCode> codes, uint8_t modifiers = 0) {
    for (KeyCode code : codes) {
      Event event = Event::KeyPress(code, modifiers);
      program.handleEvent(event);
    }
  }
  // Cp converts UTF-8 to the code page first, so a character such as ü is sent as one key and not
  // two.
  void type(const char* utf8) {
    for (char ch : Cp(utf8)) keys({KeyCodeOfCharacter(static_cast<uint8_t>(ch))});
  }
  // The field's 12 cells on screen (dialog at 10,5 of the desktop: row 8).
  std::string field() const { return terminal.text(12, 8, 12); }

  Dialog* dialog;
  InputLine* input;
};

TEST_F(InputLineTest, TypingEditingAndCursorKeys) {
  struct Case {
    const char* name;
    std::function<void(InputLineTest&)> act;
    const char* text;
    int cursor;
  } cases[] = {
      {"type", [](InputLineTest& t) { t.type("Grüße"); }, "Grüße", 5},
      {"backspace", [](InputLineTest& t) { t.type("abc"); t.keys({key::Backspace}); }, "ab", 2},
      {"home and del", [](InputLineTest& t) { t.type("abc"); t.keys({key::Home, key::Del}); }, "bc", 0},
      {"insert in middle", [](InputLineTest& t) { t.type("ac"); t.keys({key::Left}); t.type("b"); }, "abc", 2},
      {"overwrite", [](InputLineTest& t) { t.type("abc"); t.keys({key::Home, key::Ins}); t.type("X"); }, "Xbc", 1},
      {"end", [](InputLineTest& t) { t.type("abc"); t.keys({key::Home, key::End}); }, "abc", 3},
      {"backspace at start", [](InputLineTest& t) { t.type("a"); t.keys({key::Home, key::Backspace}); }, "a", 0},
      {"word left", [](InputLineTest& t) { t.type("eins zwei"); t.keys({key::CtrlLeft}); }, "eins zwei", 5},
  };
  // All cases share one field, and setText("") empties its text before each case.
  for (const Case& c : cases) {
    input->setText("");
    c.act(*this);
    // text() holds code-page bytes, so it is converted back to UTF-8 before the comparison.
    EXPECT_EQ(Utf8FromCp850(input->text()), c.text) << c.name;
    EXPECT_EQ(input->cursorPosition(), c.cursor) << c.name;
  }
}

TEST_F(InputLineTest, WholeTextIsSelectedOnEntryAndTypingReplacesIt) {
  input->setText("alt");
  // Clearing the dialog's current view first makes select() a real change of focus, which selects
  // the whole text.
  dialog->setCurrent(nullptr);
  input->select();
  EXPECT_EQ(input->selectionStart(), 0);
  EXPECT_EQ(input->selectionEnd(), 3);
  // The selection shows in the selected colour.
  EXPECT_EQ(Attributes(terminal, 13, 8, 4), (std::vector<uint8_t>{0x2F, 0x2F, 0x2F, 0x1F}));
  // The first typed key replaces the selected "alt", and the following keys are added after it.
  type("neu");
  EXPECT_EQ(input->text(), "neu");
}

TEST_F(InputLineTest, ShiftArrowsSelectAndDelRemovesTheSelection) {
  type("abcdef");
  // Two Shift-Left presses from the end of "abcdef" select positions 4 to 6.
  keys({key::Left, key::Left}, modifier::Shift);
  EXPECT_EQ(input->selectionStart(), 4);
  EXPECT_EQ(input->selectionEnd(), 6);
  keys({key::Del});
  EXPECT_EQ(input->text(), "abcd");
  keys({key::Home});
  keys({key::Right}, modifier::Shift);
  // Typing replaces the one-character selection "a".
  type("X");
  EXPECT_EQ(input->text(), "Xbcd");
}

TEST_F(InputLineTest, MaximumLengthStopsTyping) {
  // Input stops at 20 characters; the keys after that are dropped.
  type("12345678901234567890abc");
  EXPECT_EQ(input->text(), "12345678901234567890");
}

TEST_F(InputLineTest, LongTextScrollsWithArrowsAtTheEnds) {
  type("abcdefghijklmno");
  // Ten cells visible, the cursor after the text takes the last one; the
  // start is scrolled off: a left arrow.
  EXPECT_EQ(field(), "◄ghijklmno  ");
  // The left arrow in cell 12 has its own attribute.
  EXPECT_EQ(terminal.cell(12, 8).attribute, 0x1A);
  // The arrow takes cell 12 and "ghijklmno" fills cells 13 to 21, so the cursor after the text is
  // at column 22.
  EXPECT_EQ(terminal.cursorX(), 12 + 10);
  keys({key::Home});
  EXPECT_EQ(field(), " abcdefghij►");
  EXPECT_EQ(terminal.cursorX(), 13);
  EXPECT_EQ(terminal.cursorY(), 8);
  // Insert mode shows an underline cursor; after Ins, overwrite mode shows a block.
  EXPECT_EQ(terminal.cursorShape(), CursorShape::Underline);
  keys({key::Ins});
  EXPECT_EQ(terminal.cursorShape(), CursorShape::Block);
}

TEST_F(InputLineTest, MouseClickPlacesTheCursorAndDragSelects) {
  type("abcdef");
  // With the text scrolled home, cell 13 shows position 0, so column 15 is position 2 and column
  // 17 is position 4.
  terminal.pushMouse(MouseAction::Press, 15, 8);  // on "c"
  terminal.pushMouse(MouseAction::Move, 17, 8);
  terminal.pushMouse(MouseAction::Release, 17, 8);
  Event event;
  // Only the press is taken here, yet the selection ends at 4, so the field reads the queued move
  // and release while it follows the drag.
  program.getEvent(event);
  program.handleEvent(event);
  EXPECT_EQ(input->selectionStart(), 2);
  EXPECT_EQ(input->selectionEnd(), 4);
  EXPECT_EQ(input->cursorPosition(), 4);
}

// Accepts digits only.
class DigitValidator : public Validator {
 public:
  // Checks the whole candidate text, so a non-digit anywhere in it refuses the key.
  bool isValidInput(std::string& text, bool) override {
    return text.find_first_not_of("0123456789") == std::string::npos;
  }
};

TEST_F(InputLineTest, ValidatorRefusesKeysItDoesNotAccept) {
  input->setValidator(std::make_unique<DigitValidator>());
  type("1a2");
  EXPECT_EQ(input->text(), "12");
}

TEST_F(InputLineTest, DataTransferCutsToMaximumLength) {
  // setData cuts the 30-character record to the maximum of 20, and getData returns the cut text.
  DataRecord record{std::string(30, 'x')};
  input->setData(record);
  EXPECT_EQ(input->text(), std::string(20, 'x'));
  DataRecord out;
  input->getData(out);
  EXPECT_EQ(out.text(0), std::string(20, 'x'));
}

TEST_F(InputLineTest, DerivedFieldCanShowMarksInsteadOfTheText) {
  struct Password : InputLine {
    using InputLine::InputLine;
    // Only the display changes; text() still returns the typed characters.
    std::string shownText() const override { return std::string(text().size(), '*'); }
  };
  auto* password = new Password(Rect(2, 4, 14, 5), 31);
  dialog->insert(password);
  password->select();
  type("geheim");
  EXPECT_EQ(password->text(), "geheim");
  // The field at row 4 of the dialog is on screen row 10, with its six marks after the leading
  // cell.
  EXPECT_EQ(terminal.text(12, 10, 12), " ******     ");
}

}  // namespace
}  // namespace tk
