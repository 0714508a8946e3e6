// A check on what may be typed into an input line. isValidInput runs on
// every change (it may complete the text, unless told not to fill in);
// isValid runs when the dialog asks whether the input is acceptable, and
// error() tells the user why it is not.
#pragma once

#include <string>

namespace tk {

class View;

class Validator {
 public:
  virtual ~Validator() = default;
  // Whether `text` may stand as typed so far; may add literal characters
  // to it unless `no_auto_fill`.
  virtual bool isValidInput(std::string& text, bool no_auto_fill) {
    (void)text;
    (void)no_auto_fill;
    return true;
  }
  // Whether `text` is complete and acceptable.
  virtual bool isValid(const std::string& text) {
    (void)text;
    return true;
  }
  // Tells the user what is wrong (usually in a message box of the program
  // that `input`, the view being checked, belongs to).
  virtual void error(View& input) { (void)input; }
};

}  // namespace tk
