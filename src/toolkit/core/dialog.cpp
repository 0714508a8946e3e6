#include "toolkit/core/dialog.h"

namespace tk {

Dialog::Dialog(const Rect& bounds, std::string title)
    : Window(bounds, std::move(title), kNoWindowNumber, WindowScheme::Dialog) {
  setFlags(window_flag::Move | window_flag::Close);
}

void Dialog::handleEvent(Event& event) {
  Window::handleEvent(event);
  if (event.isKey()) {
    if (event.key.code == key::Esc) {
      clearEvent(event);
      putEvent(Event::Message(ev::Command, cm::Cancel));
    } else if (event.key.code == key::Enter) {
      clearEvent(event);
      Message(this, ev::Broadcast, cm::Default, this);
    }
  } else if (event.isCommand()) {
    switch (event.message.command) {
      case cm::OK:
      case cm::Cancel:
      case cm::Yes:
      case cm::No:
        // A dialog that stays open beside the windows ignores them, cancel
        // (Esc) included, as windows do: only its close icon or the close
        // key ends it.
        if (getState(state::Modal)) {
          endModal(event.message.command);
          clearEvent(event);
        }
        break;
      default:
        break;
    }
  }
}

bool Dialog::valid(Command command) {
  // Leaving with cancel never needs the controls' consent.
  if (command == cm::Cancel) return true;
  return Window::valid(command);
}

}  // namespace tk
