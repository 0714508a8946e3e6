// The input line of every dialog of the journal: Enter and Down move to the
// next control and Up to the previous one, instead of ending the dialog, so
// that a half-typed field is never confirmed by accident.
#pragma once

#include <memory>

#include "toolkit/input_line.h"

namespace velmo {

class NextFieldInputLine : public tk::InputLine {
 public:
  NextFieldInputLine(const tk::Rect& bounds, int max_length,
                     std::unique_ptr<tk::Validator> validator = nullptr);

  void handleEvent(tk::Event& event) override;
};

}  // namespace velmo
