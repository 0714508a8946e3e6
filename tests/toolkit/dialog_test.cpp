#include <gtest/gtest.h>

#include <vector>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_boxes.h"
#include "toolkit/core/dialog.h"
#include "toolkit/widgets/input_line.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit_fixture.h"

namespace tk {
namespace {

using testing::Attributes;
using testing::Cp;
using testing::TestProgram;

// A dialog laid out like a settings dialog: check boxes, an input line with
// its label, OK and Cancel (neither of them the default button).
struct SettingsLikeDialog {
  Dialog* dialog;
  CheckBoxes* boxes;
  InputLine* input;
  Button* ok;
  Button* cancel;
};

SettingsLikeDialog BuildDialog(uint8_t ok_flags = button_flag::Normal) {
  SettingsLikeDialog d;
  d.dialog = new Dialog(Rect(22, 6, 57, 17), Cp("Tagebuch-Einstellungen"));
  d.dialog->addOptions(option::Centred);
  d.boxes = new CheckBoxes(Rect(3, 2, 32, 5), {Cp("~K~ompression verwenden"),
                                               Cp("~R~eorganisation bei Ende"),
                                               Cp("~A~utomatisch speichern")});
  d.dialog->insert(d.boxes);
  d.input = new InputLine(Rect(27, 6, 32, 7), 3);
  d.dialog->insert(d.input);
  d.dialog->insert(new Label(Rect(3, 6, 26, 7), Cp("~Z~eilen pro Druckseite:"), d.input));
  d.ok = new Button(Rect(4, 8, 16, 10), Cp("~O~k"), cm::OK, ok_flags);
  d.dialog->insert(d.ok);
  d.cancel = new Button(Rect(19, 8, 31, 10), Cp("~C~ancel"), cm::Cancel);
  d.dialog->insert(d.cancel);
  return d;
}

class DialogTest : public testing::TestProgramTest {};

TEST_F(DialogTest, DrawsCentredInGreyWithControls) {
  SettingsLikeDialog d = BuildDialog();
  program.desktop()->insert(d.dialog);
  // Centred on the desktop (80 x 23): columns 22..56, rows 7..17 of the screen.
  EXPECT_EQ(terminal.text(22, 7, 35), "╔═[■] Tagebuch-Einstellungen ═════╗");
  EXPECT_EQ(terminal.cell(22, 7).attribute, 0x7F);
  EXPECT_EQ(terminal.text(22, 9, 35), "║   [ ] Kompression verwenden     ║");
  // The focus starts on the check boxes: the first row lit.
  EXPECT_EQ(terminal.cell(26, 9).attribute, 0x3F);
  EXPECT_EQ(terminal.cell(26, 10).attribute, 0x30);
  EXPECT_EQ(terminal.cell(30, 10).attribute, 0x3E);  // hot key R
  EXPECT_EQ(terminal.text(22, 13, 35), "║   Zeilen pro Druckseite:        ║");
  EXPECT_EQ(terminal.cell(26, 13).attribute, 0x7E);  // hot key Z
  EXPECT_EQ(terminal.cell(49, 13).attribute, 0x1F);  // input line
  // Buttons with their shadows.
  EXPECT_EQ(terminal.text(26, 15, 28), "    Ok     ▄     Cancel   ▄ ");
  EXPECT_EQ(terminal.text(26, 16, 28), " ▀▀▀▀▀▀▀▀▀▀▀    ▀▀▀▀▀▀▀▀▀▀▀ ");
  EXPECT_EQ(terminal.cell(30, 15).attribute, 0x2E);  // hot key O
  EXPECT_EQ(terminal.cell(26, 15).attribute, 0x20);
  EXPECT_EQ(terminal.cell(37, 15).attribute, 0x70);  // the shadow glyph
  program.desktop()->remove(d.dialog);
  delete d.dialog;
}

TEST_F(DialogTest, OkWritesTheRecordBackCancelDoesNot) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    tk::Command expected_end;
    DataRecord expected;
  } cases[] = {
      // Space toggles the first box; Tab to the input (text selected, typing
      // replaces it); Tab to OK and Enter presses the focused button.
      {"ok", {KeyCodeOfCharacter(' '), key::Tab, KeyCodeOfCharacter('7'), key::Tab, key::Enter},
       cm::OK, DataRecord{5u, std::string("7")}},
      {"esc", {KeyCodeOfCharacter(' '), key::Esc}, cm::Cancel, DataRecord{4u, std::string("60")}},
      {"cancel button", {KeyCodeOfCharacter(' '), key::AltC}, cm::Cancel,
       DataRecord{4u, std::string("60")}},
      // Alt+O presses OK from anywhere; the plain letter too, while the
      // focus is not in the input line.
      {"alt hot key", {key::AltR, key::AltO}, cm::OK, DataRecord{6u, std::string("60")}},
      {"plain letter", {KeyCodeOfCharacter('r'), KeyCodeOfCharacter('o')}, cm::OK,
       DataRecord{6u, std::string("60")}},
      // In the input line the letter is typed instead.
      {"letter in input", {key::AltZ, KeyCodeOfCharacter('o'), key::AltO}, cm::OK,
       DataRecord{4u, std::string("o")}},
      // The script ends: the dialog ends with cancel.
      {"end of input", {key::Tab}, cm::Cancel, DataRecord{4u, std::string("60")}},
  };
  for (const Case& c : cases) {
    MemoryTerminal t(80, 25);
    TestProgram p(t);
    p.setUp();
    for (KeyCode k : c.keys) t.pushKey(k);
    DataRecord record{4u, std::string("60")};
    SettingsLikeDialog d = BuildDialog();
    tk::Command end = p.executeDialog(d.dialog, &record);
    EXPECT_EQ(end, c.expected_end) << c.name;
    EXPECT_EQ(record.number(0), c.expected.number(0)) << c.name;
    EXPECT_EQ(record.text(1), c.expected.text(1)) << c.name;
  }
}

TEST_F(DialogTest, TabOrderIsInsertionOrderAndLabelLightsUp) {
  SettingsLikeDialog d = BuildDialog();
  program.desktop()->insert(d.dialog);
  EXPECT_TRUE(d.boxes->focused());
  EXPECT_EQ(terminal.cell(27, 13).attribute, 0x70);  // label unlit
  Event tab = Event::KeyPress(key::Tab);
  d.dialog->handleEvent(tab);
  EXPECT_TRUE(d.input->focused());
  EXPECT_EQ(terminal.cell(27, 13).attribute, 0x7F);  // label lit
  tab = Event::KeyPress(key::Tab);
  d.dialog->handleEvent(tab);
  EXPECT_TRUE(d.ok->focused());
  EXPECT_EQ(terminal.cell(27, 13).attribute, 0x70);
  tab = Event::KeyPress(key::Tab);
  d.dialog->handleEvent(tab);
  EXPECT_TRUE(d.cancel->focused());
  tab = Event::KeyPress(key::Tab);
  d.dialog->handleEvent(tab);
  EXPECT_TRUE(d.boxes->focused());
  Event back = Event::KeyPress(key::ShiftTab);
  d.dialog->handleEvent(back);
  EXPECT_TRUE(d.cancel->focused());
  // A click on the label focuses its input line.
  Event click;
  click.what = ev::MouseDown;
  click.mouse.where = {27, 13};
  d.dialog->handleEvent(click);
  EXPECT_TRUE(d.input->focused());
  program.desktop()->remove(d.dialog);
  delete d.dialog;
}

TEST_F(DialogTest, EnterReachesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    uint8_t ok_flags;
    bool with_record;
    tk::Command result;
  };
  const Case cases[] = {
      // Focus on the check boxes: Enter presses the default button (OK).
      {"focus on the check boxes", {key::Enter}, button_flag::Default, false, cm::OK},
      // Focus on Cancel: it takes the default role, so Enter presses it.
      {"focus on Cancel", {key::ShiftTab, key::Enter}, button_flag::Default, false, cm::Cancel},
      // Without a default button Enter does nothing; the script then ends.
      {"no default button", {key::Enter, KeyCodeOfCharacter(' ')}, button_flag::Normal, true,
       cm::Cancel},
  };
  for (const Case& c : cases) {
    MemoryTerminal t(80, 25);
    TestProgram p(t);
    p.setUp();
    for (KeyCode code : c.keys) t.pushKey(code);
    DataRecord record{0u, std::string()};
    SettingsLikeDialog d = BuildDialog(c.ok_flags);
    EXPECT_EQ(p.executeDialog(d.dialog, c.with_record ? &record : nullptr), c.result) << c.what;
  }
}

TEST_F(DialogTest, DefaultRoleMovesToTheFocusedButton) {
  SettingsLikeDialog d = BuildDialog(button_flag::Default);
  program.desktop()->insert(d.dialog);
  EXPECT_TRUE(d.ok->isDefault());
  d.cancel->select();
  EXPECT_TRUE(d.cancel->isDefault());
  EXPECT_FALSE(d.ok->isDefault());
  d.boxes->select();
  EXPECT_TRUE(d.ok->isDefault());
  EXPECT_FALSE(d.cancel->isDefault());
  program.desktop()->remove(d.dialog);
  delete d.dialog;
}

// Accepts only texts of digits; refuses an empty text on OK.
class DigitsValidator : public Validator {
 public:
  explicit DigitsValidator(int& errors) : errors_(errors) {}
  bool isValidInput(std::string& text, bool) override {
    return text.find_first_not_of("0123456789") == std::string::npos;
  }
  bool isValid(const std::string& text) override { return !text.empty() && isValidInput(const_cast<std::string&>(text), true); }
  void error(View&) override { ++errors_; }

 private:
  int& errors_;
};

TEST_F(DialogTest, OkAsksEveryControlForValidFirst) {
  int errors = 0;
  terminal.pushKey(key::Tab);
  terminal.pushKey(key::Del);     // empties the selected text
  terminal.pushKey(key::AltO);    // refused: the input is empty
  terminal.pushKey(KeyCodeOfCharacter('x'));  // refused by the validator
  terminal.pushKey(KeyCodeOfCharacter('4'));
  terminal.pushKey(key::AltO);
  SettingsLikeDialog d = BuildDialog();
  d.input->setValidator(std::make_unique<DigitsValidator>(errors));
  DataRecord record{0u, std::string("12")};
  EXPECT_EQ(program.executeDialog(d.dialog, &record), cm::OK);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(record.text(1), "4");
}

TEST_F(DialogTest, ButtonClickPressesOnlyWhenReleasedOnIt) {
  terminal.pushClick(27, 15);  // OK button face
  SettingsLikeDialog d = BuildDialog();
  EXPECT_EQ(program.executeDialog(d.dialog), cm::OK);

  terminal.pushMouse(MouseAction::Press, 27, 15);
  terminal.pushMouse(MouseAction::Move, 10, 3);
  terminal.pushMouse(MouseAction::Release, 10, 3);
  SettingsLikeDialog again = BuildDialog();
  EXPECT_EQ(program.executeDialog(again.dialog), cm::Cancel);  // script ran dry
}

TEST_F(DialogTest, CheckBoxesToggleByClickSpaceAndHotKey) {
  terminal.pushClick(26, 10);                  // second box
  terminal.pushKey(key::Down);
  terminal.pushKey(KeyCodeOfCharacter(' '));  // third box
  terminal.pushKey(key::AltK);                // first box
  terminal.pushKey(key::AltK);                // and back
  terminal.pushKey(key::AltO);
  SettingsLikeDialog d = BuildDialog();
  DataRecord record{0u, std::string()};
  EXPECT_EQ(program.executeDialog(d.dialog, &record), cm::OK);
  EXPECT_EQ(record.number(0), 6u);
}

TEST_F(DialogTest, MessageBoxReturnsThePressedButton) {
  struct Case {
    uint16_t options;
    std::vector<KeyCode> keys;
    tk::Command expected;
  } cases[] = {
      {0x0401, {key::Enter}, cm::OK},
      {0x0303, {key::AltN}, cm::No},
      {0x0303, {key::Enter}, cm::Yes},
      {0x0303, {key::Tab, key::Enter}, cm::No},
      {0x0303, {key::Esc}, cm::Cancel},
      {0x0402, {}, cm::Cancel},
      // The plain hot letter works for every button, the focused one too.
      {0x0303, {KeyCodeOfCharacter('y')}, cm::Yes},
      {0x0303, {KeyCodeOfCharacter('Y')}, cm::Yes},
      {0x0303, {KeyCodeOfCharacter('n')}, cm::No},
      {0x0303, {key::Tab, KeyCodeOfCharacter('n')}, cm::No},
      {0x0303, {key::Tab, KeyCodeOfCharacter('y')}, cm::Yes},
      {0x0401, {KeyCodeOfCharacter('k')}, cm::OK},
      {0x0303, {KeyCodeOfCharacter('x'), key::Enter}, cm::Yes},
  };
  for (const Case& c : cases) {
    MemoryTerminal t(80, 25);
    TestProgram p(t);
    p.setUp();
    for (KeyCode k : c.keys) t.pushKey(k);
    EXPECT_EQ(MessageBox(p, Cp("Soll jetzt gespeichert werden ?"), c.options), c.expected)
        << std::hex << c.options;
  }
}

// Records the screen at the first idle, while a modal box is up.
class ShotProgram : public TestProgram {
 public:
  explicit ShotProgram(MemoryTerminal& terminal) : TestProgram(terminal), memory_(terminal) {}
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attributes;
  void idle() override {
    if (rows.empty()) {
      for (int y = 0; y < memory_.rows(); ++y) {
        rows.push_back(memory_.rowText(y));
        attributes.push_back(memory_.rowAttributes(y));
      }
    }
  }

 private:
  MemoryTerminal& memory_;
};

TEST(MessageBox, LayoutTitleTextAndButtons) {
  MemoryTerminal terminal(80, 25);
  ShotProgram program(terminal);
  program.setUp();
  program.redraw();
  terminal.pushIdle();
  terminal.pushKey(key::Enter);
  EXPECT_EQ(MessageBox(program, Cp("\x03" "Die Änderungen wurden noch nicht gesichert."), 0x0303),
            cm::Yes);
  ASSERT_FALSE(program.rows.empty());
  // 40 x 9 centred on the 80 x 23 desktop: columns 20..59, rows 8..16.
  auto part = [&](int y) { return program.rows[y]; };
  // The row strings are UTF-8: compare from the frame on.
  auto from = [&](int y) { return part(y).substr(part(y).find("║") == std::string::npos ? part(y).find("╔") : part(y).find("║")); };
  EXPECT_EQ(from(8).substr(0, from(8).find("╗") + 3), "╔═[■]══════════ Confirm ═══════════════╗");
  // A ^C centres the line and the line it wraps into.
  EXPECT_EQ(from(10).substr(0, from(10).find("║", 3) + 3), "║   Die Änderungen wurden noch nicht   ║");
  EXPECT_EQ(from(11).substr(0, from(11).find("║", 3) + 3), "║              gesichert.              ║");
  EXPECT_EQ(from(14).substr(0, from(14).find("║", 3) + 3), "║           Yes   ▄     No    ▄        ║");
  // The first button is the default and has the focus; the other is normal.
  EXPECT_EQ(program.attributes[14][33], 0x2F);
  EXPECT_EQ(program.attributes[14][45], 0x20);
  EXPECT_EQ(program.attributes[14][44], 0x2E);  // hot key N
}

TEST_F(DialogTest, BroadcastButtonWithoutFocusAndCp437Title) {
  // A calculator key: never takes the focus, broadcasts its command to the
  // dialog, and shows a CP437 glyph (0xE3 is pi there, not CP850's O-grave).
  struct Calculator : Dialog {
    Calculator() : Dialog(Rect(0, 0, 30, 10), "Rechner") {}
    int pressed = 0;
    void handleEvent(Event& event) override {
      if (event.isBroadcast(10001)) {
        ++pressed;
        clearEvent(event);
        return;
      }
      Dialog::handleEvent(event);
    }
  };
  auto* calculator = new Calculator;
  auto* input = new InputLine(Rect(2, 1, 20, 2), 10);
  calculator->insert(input);
  auto* pi = new Button(Rect(2, 3, 7, 5), std::string(1, '\xE3'), 10001,
                        button_flag::Broadcast | button_flag::NoFocus);
  pi->setGlyphs(GlyphSet::Cp437);
  calculator->insert(pi);
  program.insertWindow(calculator);
  // Dialog at 0,0 of the desktop: the button face is on screen row 4.
  EXPECT_EQ(terminal.text(2, 4, 5), " π  ▄");
  terminal.pushClick(3, 4);
  terminal.pushIdle();
  program.run();
  EXPECT_EQ(calculator->pressed, 1);
  EXPECT_TRUE(input->focused());
  EXPECT_FALSE(pi->options() & option::Selectable);
}

TEST(MessageBox, InGivenBoundsOfTheDesktop) {
  // Keeps the box's columns 15..65 of the screen rows 7..19 at the first idle.
  struct BoxShot : TestProgram {
    BoxShot(MemoryTerminal& terminal) : TestProgram(terminal), memory(terminal) {}
    MemoryTerminal& memory;
    std::vector<std::string> box;
    void idle() override {
      if (box.empty()) {
        for (int y = 7; y < 20; ++y) box.push_back(memory.text(15, y, 51));
      }
    }
  };
  MemoryTerminal terminal(80, 25);
  BoxShot program(terminal);
  program.setUp();
  terminal.pushIdle();
  terminal.pushKey(key::Enter);
  EXPECT_EQ(MessageBoxRect(program, Rect(15, 6, 66, 19), "\x03VELMO", 0x0402), cm::OK);
  ASSERT_EQ(program.box.size(), 13u);
  EXPECT_EQ(program.box[0], "╔═[■]══════════════ Information ══════════════════╗");
  EXPECT_EQ(program.box[2], "║                      VELMO                      ║");
  EXPECT_EQ(program.box[10], "║                      OK    ▄                    ║");
  EXPECT_EQ(program.box[12], "╚═════════════════════════════════════════════════╝");
}

}  // namespace
}  // namespace tk
