/*
 * Turns Enter and Down into Tab and Up into Shift-Tab, then lets the ordinary input line handle
 * the event.
 */
#include "shared/next_field_input_line.h"

namespace velmo {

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
