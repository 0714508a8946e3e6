#include "windows/date_dialog.h"

#include <memory>

#include "toolkit/button.h"
#include "toolkit/input_line.h"
#include "toolkit/picture_validator.h"
#include "toolkit/static_text.h"

namespace velmo {
namespace {

// The journal's input line behaviour (as every dialog's NextFieldInputLine):
// Enter and Down move to the next control, Up to the previous one, so
// Enter never confirms a half-typed date. Kept local to this file so that
// it cannot meet the application's own class of that name at link time.
class DateInputLine : public tk::InputLine {
 public:
  using tk::InputLine::InputLine;

  void handleEvent(tk::Event& event) override {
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
};

}  // namespace

DateDialog::DateDialog() : tk::Dialog(tk::Rect(24, 7, 56, 15), "Datumseingabe") {
  auto* input = new DateInputLine(
      tk::Rect(13, 2, 25, 3), kMaxDateText,
      std::make_unique<tk::PictureValidator>(kDatePicture, /*auto_fill=*/false));
  insert(input);
  insert(new tk::Label(tk::Rect(5, 2, 12, 3), "Datum:", input));
  insert(new tk::Button(tk::Rect(3, 4, 15, 6), "~O~k", tk::cm::OK, tk::button_flag::Normal));
  insert(new tk::Button(tk::Rect(17, 4, 29, 6), "~C~ancel", tk::cm::Cancel,
                        tk::button_flag::Normal));
  // The input line, inserted first, has the focus.
}

}  // namespace velmo
