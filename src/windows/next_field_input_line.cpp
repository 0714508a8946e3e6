/*
 * An input line that turns Enter and Down into Tab, and Up into Shift+Tab, before the toolkit's
 * input line sees them, so these keys move between fields.
 */
#include "windows/next_field_input_line.h"

namespace velmo {

NextFieldInputLine::NextFieldInputLine(const tk::Rect& bounds, int max_length,
                                       std::unique_ptr<tk::Validator> validator)
    : tk::InputLine(bounds, max_length, std::move(validator)) {}

void NextFieldInputLine::handleEvent(tk::Event& event) {
  if (event.isKey()) {
    switch (event.key.code) {
      case tk::key::Enter:
      case tk::key::Down:
        event.key.code = tk::key::Tab;
        break;
      case tk::key::Up:
        event.key.code = tk::key::ShiftTab;
        break;
      default:
        break;
    }
  }
  tk::InputLine::handleEvent(event);
}

}  // namespace velmo
