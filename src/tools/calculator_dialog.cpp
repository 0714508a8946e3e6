/*
 * Builds the calculator dialog and finds or opens it on the desktop. The constructor lays out a 5
 * by 6 grid of function keys, a 5 by 4 grid of number keys and two tall keys, and every key
 * broadcasts cmCalcKey. The display reads the pressed key's label, so the labels double as
 * commands. OpenCalculator reuses whatever FindCalculator returns, so a second call does not add
 * another calculator.
 */
#include "tools/calculator_dialog.h"

#include <string>

#include "toolkit/widgets/button.h"
#include "toolkit/core/desktop.h"
#include "toolkit/core/program.h"
#include "tools/calculator_display.h"
#include "tools/calculator_keys.h"
#include "shared/journal_commands.h"

namespace velmo {
namespace {

namespace symbol = calculator_key;

// A blank button does nothing.
// clang-format off
const char* const kFunctionKeys[5][6] = {
    {symbol::kSquare, symbol::kSquareRoot, symbol::kPower, symbol::kNthRoot, symbol::kExponential,
     "Ln"},
    {"Sin", "Cos", "Tan", " ", " ", " "},
    {" ", " ", " ", " ", " ", " "},
    {symbol::kPiLabel, "Int", "Fra", "1/X", " ", "X!"},
    {"Sto", "Rcl", "Exc", "Sum", "Dif", symbol::kSwap},
};
// The display upper-cases these labels before matching them, so "x" multiplies and the digit
// labels enter their own digits.
const char* const kNumberKeys[5][4] = {
    {symbol::kBackLabel, " ", " ", "%"},
    {"7", "8", "9", symbol::kDivideLabel},
    {"4", "5", "6", "x"},
    {"1", "2", "3", "-"},
    {"0", ".", symbol::kPlusMinusLabel, "+"},
};
// clang-format on

tk::Button* CalculatorKey(const tk::Rect& bounds, const char* label, uint8_t flags) {
  // Each key is drawn with the CP437 glyph set.
  auto* button = new tk::Button(bounds, label, cmCalcKey, flags);
  button->setGlyphs(tk::GlyphSet::Cp437);
  return button;
}

}  // namespace

CalculatorDialog::CalculatorDialog()
    : tk::Dialog(tk::Rect(3, 3, 77, 18), "Kalvus' Taschenrechner") {
  display_ = new CalculatorDisplay(tk::Rect(47, 2, 71, 3));
  insert(display_);
  // Grid keys never take the focus, so the focus stays on the display that receives typed keys.
  constexpr uint8_t kGridFlags = tk::button_flag::Broadcast | tk::button_flag::NoFocus;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 6; ++column) {
      // Function keys are 7 columns by 2 rows. For example, row 0, column 5 spans x 37 to 44 and y
      // 4 to 6.
      int x = 2 + 7 * column;
      int y = 4 + 2 * row;
      insert(CalculatorKey(tk::Rect(x, y, x + 7, y + 2), kFunctionKeys[row][column], kGridFlags));
    }
  }
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      int x = 46 + 5 * column;
      int y = 4 + 2 * row;
      insert(CalculatorKey(tk::Rect(x, y, x + 5, y + 2), kNumberKeys[row][column], kGridFlags));
    }
  }
  // The C and = keys are four and six rows tall, beside the number grid, and they do not have
  // NoFocus set.
  insert(CalculatorKey(tk::Rect(66, 4, 72, 8), "C", tk::button_flag::Broadcast));
  insert(CalculatorKey(tk::Rect(66, 8, 72, 14), "=", tk::button_flag::Broadcast));
  // The display is selected last, so typed keys reach it as soon as the dialog opens.
  display_->select();
}

CalculatorDialog* FindCalculator(tk::Program& program) {
  if (!program.desktop()) return nullptr;
  // Only direct subviews of the desktop are searched, and the first calculator found is returned.
  for (tk::View* view : program.desktop()->subviews()) {
    if (auto* calculator = dynamic_cast<CalculatorDialog*>(view)) return calculator;
  }
  return nullptr;
}

void OpenCalculator(tk::Program& program) {
  if (!program.desktop()) return;
  if (CalculatorDialog* open = FindCalculator(program)) {
    // Brings the existing calculator to the front with its values intact instead of creating a
    // second one.
    open->makeFirst();
    open->select();
    return;
  }
  program.insertWindow(new CalculatorDialog());
}

}  // namespace velmo
