// The pocket calculator: a dialog beside the windows (never run modally)
// with the display and 52 buttons. The buttons broadcast cmCalcKey to the
// dialog and the display works off their labels.
#pragma once

#include "toolkit/core/dialog.h"

namespace tk {
class Program;
}  // namespace tk

namespace velmo {

class CalculatorDisplay;

class CalculatorDialog : public tk::Dialog {
 public:
  CalculatorDialog();

  CalculatorDisplay* display() const { return display_; }

 private:
  CalculatorDisplay* display_;
};

// The calculator on the desktop, or nullptr.
CalculatorDialog* FindCalculator(tk::Program& program);

// The work of cmCalculator: brings the open calculator forward with its
// state, or opens a new one.
void OpenCalculator(tk::Program& program);

}  // namespace velmo
