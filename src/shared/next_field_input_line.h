// The input line of every dialog of the journal: Enter and Down move to the
// next control like Tab, Up to the previous one like Shift-Tab, so these
// keys never end a dialog from inside a field.
#pragma once

#include "toolkit/widgets/input_line.h"

namespace velmo {

class NextFieldInputLine : public tk::InputLine {
 public:
  using tk::InputLine::InputLine;

  void handleEvent(tk::Event& event) override;
};

}  // namespace velmo
