/*
 * Lays out the date dialog: a 10-character input line checked by a picture validator, its "Datum:"
 * label, and Ok and Cancel buttons.
 */
#include "windows/date_dialog.h"

#include <memory>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/picture_validator.h"
#include "toolkit/widgets/static_text.h"
#include "shared/next_field_input_line.h"

namespace velmo {

DateDialog::DateDialog() : tk::Dialog(tk::Rect(24, 7, 56, 15), "Datumseingabe") {
  // The picture takes one or two digits each for day and month, then a four-digit year that begins
  // with 19, 20 or 21.
  auto* input = new NextFieldInputLine(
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
