// A dialog: a window in the grey dialog colours that can be moved and
// closed. Tab and Shift-Tab move between its controls, Enter broadcasts
// cm::Default (the default button answers), Esc becomes cancel. Run modally,
// it ends on OK, cancel, yes or no and returns that command; OK first asks
// every control whether its contents are valid.
#pragma once

#include "toolkit/core/window.h"

namespace tk {

class Dialog : public Window {
 public:
  Dialog(const Rect& bounds, std::string title);

  void handleEvent(Event& event) override;
  bool valid(Command command) override;
};

}  // namespace tk
