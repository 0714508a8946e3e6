/*
 * Tests the calculator dialog through the ToolsTest fixture. Each test opens it with cmCalculator,
 * then drives it with scripted mouse clicks on buttons found by their title and with typed keys,
 * and reads back the display's shown text, its screen row and its colours. The helpers look up the
 * single CalculatorDialog on the desktop afresh each time and search only its direct subviews for
 * buttons. The tests cover the layout, where the focus goes, how Esc and errors are handled, and
 * how reopening reuses an open calculator.
 */
#include "tools/calculator_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/widgets/button.h"
#include "toolkit/core/palette.h"
#include "tools/calculator_display.h"
#include "tools/tools_fixture.h"

namespace velmo {
namespace {

using testing::ToolsTest;

class CalculatorDialogTest : public ToolsTest {
 protected:
  // Looked up anew on every call, so it yields null once the calculator is closed, as the last
  // test relies on.
  CalculatorDialog* Calculator() { return FindCalculator(program); }
  CalculatorDisplay* Display() { return Calculator()->display(); }
  // Only direct subviews are searched, and the first button with an exactly equal title wins. Null
  // if none matches.
  tk::Button* ButtonLabelled(const std::string& label) {
    for (tk::View* view : Calculator()->subviews()) {
      auto* button = dynamic_cast<tk::Button*>(view);
      if (button && button->title() == label) return button;
    }
    return nullptr;
  }
  void Click(const std::string& label) {
    tk::Button* button = ButtonLabelled(label);
    // An ASSERT inside a void helper returns only from Click. The calling test goes on after the
    // failure.
    ASSERT_NE(button, nullptr) << label;
    // Column 1 of the button's top row lies on its face, clear of the shadow, and makeGlobal turns
    // it into screen coordinates for the click.
    tk::Point where = button->makeGlobal({1, 0});
    terminal.pushClick(where.x, where.y);
    Run();
  }
  void Type(const char* text) {
    terminal.typeText(text);
    Run();
  }
  // The display's 24 columns on the screen.
  std::string DisplayRow() { return ViewText(Display(), 0, 0, 24); }
};

TEST_F(CalculatorDialogTest, EscOnAFocusedKeyLeavesTheCalculatorAndItsValuesAlone) {
  Command(cmCalculator);
  CalculatorDialog* calculator = Calculator();
  ASSERT_NE(calculator, nullptr);
  // 6 is entered and stored by Sto below; 7x7 then gives 49.
  Type("6=");
  Click("Sto");
  Type("7x7");
  Click("=");  // takes the focus: Esc no longer reaches the display
  ASSERT_TRUE(ButtonLabelled("=")->focused());
  EXPECT_EQ(Display()->ShownText(), " 49");
  terminal.pushKey(tk::key::Esc);
  terminal.pushKey(tk::key::Esc);
  Run();
  // Neither Esc closed the dialog or reached the display while "=" had the focus.
  ASSERT_EQ(Calculator(), calculator);
  EXPECT_EQ(Display()->ShownText(), " 49");
  Click("Rcl");  // the stored register is still there
  EXPECT_EQ(Display()->ShownText(), " 6");
}

TEST_F(CalculatorDialogTest, LaysOutTheDisplayAndTheKeysWithTheirSymbols) {
  Command(cmCalculator);
  CalculatorDialog* calculator = Calculator();
  ASSERT_NE(calculator, nullptr);
  EXPECT_EQ(calculator->bounds(), tk::Rect(3, 3, 77, 18));
  EXPECT_EQ(calculator->title(), "Kalvus' Taschenrechner");
  EXPECT_EQ(Display()->bounds(), tk::Rect(47, 2, 71, 3));
  EXPECT_TRUE(Display()->focused());
  int buttons = 0;
  for (tk::View* view : calculator->subviews()) {
    if (dynamic_cast<tk::Button*>(view)) ++buttons;
  }
  // The opening layout holds 52 buttons, the display and focus on the display.
  EXPECT_EQ(buttons, 52);
  EXPECT_EQ(ButtonLabelled("X!")->bounds(), tk::Rect(37, 10, 44, 12));
  EXPECT_EQ(ButtonLabelled("+")->bounds(), tk::Rect(61, 12, 66, 14));
  EXPECT_EQ(ButtonLabelled("C")->bounds(), tk::Rect(66, 4, 72, 8));
  EXPECT_EQ(ButtonLabelled("=")->bounds(), tk::Rect(66, 8, 72, 14));
  // Only "C" and "=" take the focus.
  EXPECT_FALSE(ButtonLabelled("7")->options() & tk::option::Selectable);
  EXPECT_TRUE(ButtonLabelled("=")->options() & tk::option::Selectable);

  // The labels in code page 437 glyphs, on faces with their shadows.
  EXPECT_EQ(ViewText(calculator, 2, 4, 42), "  X²  ▄  √X  ▄ Y↑X  ▄ X√Y  ▄ e↑X  ▄  Ln  ▄");
  EXPECT_EQ(ViewText(calculator, 2, 10, 42), "  π   ▄ Int  ▄ Fra  ▄ 1/X  ▄      ▄  X!  ▄");
  EXPECT_EQ(ViewText(calculator, 2, 12, 42), " Sto  ▄ Rcl  ▄ Exc  ▄ Sum  ▄ Dif  ▄ X↔Y  ▄");
  EXPECT_EQ(ViewText(calculator, 46, 4, 20), " ←  ▄    ▄    ▄ %  ▄");
  EXPECT_EQ(ViewText(calculator, 46, 6, 20), " 7  ▄ 8  ▄ 9  ▄ ÷  ▄");
  EXPECT_EQ(ViewText(calculator, 46, 12, 20), " 0  ▄ .  ▄ ±  ▄ +  ▄");
}

TEST_F(CalculatorDialogTest, DisplayShowsSignBeforeTheTextInTheInputLineColour) {
  Command(cmCalculator);
  // The display is 24 columns wide: 22 blanks, the digit and a final blank column.
  EXPECT_EQ(DisplayRow(), std::string(22, ' ') + "0 ");
  Type("12");
  terminal.pushKey(tk::key::Backspace);  // keeps 1
  // Backspace turned 12 into 1, 5 makes it 15 and "_" turns the sign, which is then shown before
  // the digits: 20 blanks plus "-15 ".
  Type("5_");
  EXPECT_EQ(DisplayRow(), std::string(20, ' ') + "-15 ");
  tk::Point origin = Display()->makeGlobal({0, 0});
  uint8_t input_colour =
      program
          .palette()[tk::WindowPaletteOf(tk::WindowScheme::Dialog)[tk::dialog_colour::InputNormal]];
  uint8_t dialog_colour =
      program
          .palette()[tk::WindowPaletteOf(tk::WindowScheme::Dialog)[tk::dialog_colour::StaticText]];
  // Both colours go through the dialog scheme and then the program palette. They must differ, or
  // the check below could not tell the display from static text.
  ASSERT_NE(input_colour, dialog_colour);
  EXPECT_EQ(testing::Attributes(terminal, origin.x, origin.y, 24),
            std::vector<uint8_t>(24, input_colour));
}

TEST_F(CalculatorDialogTest, ButtonsAndKeysWorkTogetherAndEscDeletesADigit) {
  Command(cmCalculator);
  Click("7");
  Click("x");
  Click("6");
  // The grid buttons leave the focus in the display, so typing goes on.
  EXPECT_TRUE(Display()->focused());
  Type("=");
  EXPECT_EQ(Display()->ShownText(), " 42");
  Click(
      "\xFB"
      "X");
  // The square root of 42 shown with ten decimal places.
  EXPECT_EQ(Display()->ShownText(), " 6.4807406984");
  Type("+19");
  terminal.pushKey(tk::key::Esc);
  Run();
  // Esc deletes the last digit, turning 19 into 1, and leaves the dialog open.
  EXPECT_EQ(Display()->ShownText(), " 1");
  ASSERT_NE(Calculator(), nullptr);
  terminal.pushKey(tk::key::Enter);
  Run();
  // Enter finishes 6.4807406984 + 1.
  EXPECT_EQ(Display()->ShownText(), " 7.4807406984");
  Type("/0\r");
  // Division by zero shows "Fehler" right aligned: 17 blanks plus "Fehler ".
  EXPECT_EQ(DisplayRow(), std::string(17, ' ') + "Fehler ");
  Click("7");
  // A digit does not clear the error. Only C does.
  EXPECT_EQ(Display()->ShownText(), " Fehler");
  Click("C");
  EXPECT_EQ(Display()->ShownText(), " 0");
}

TEST_F(CalculatorDialogTest, OpeningAgainBringsTheSameCalculatorForwardWithItsState) {
  Command(cmCalculator);
  CalculatorDialog* first = Calculator();
  Type("123+");
  WriteManual("Handbuch\r\n");
  Command(cmReadManual);
  ASSERT_NE(program.desktop()->frontmost(), first);
  Command(cmCalculator);
  EXPECT_EQ(Calculator(), first);
  EXPECT_EQ(program.desktop()->frontmost(), first);
  EXPECT_EQ(program.desktop()->current(), first);
  EXPECT_EQ(CountOnDesktop<CalculatorDialog>(), 1);
  Type("1=");
  // The pending "123+" survived reopening, so "1=" gives 124.
  EXPECT_EQ(Display()->ShownText(), " 124");

  // Closed, the next one starts afresh.
  Command(tk::cm::Close);
  EXPECT_EQ(Calculator(), nullptr);
  Command(cmCalculator);
  ASSERT_NE(Calculator(), nullptr);
  EXPECT_EQ(Display()->ShownText(), " 0");
  // After closing, a new calculator starts with a display of 0 on row 0.
  EXPECT_EQ(Display()->y(), 0);
}

}  // namespace
}  // namespace velmo
