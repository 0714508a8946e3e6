/*
 * Lays out the search prompt: a line of text, one input line of at most kManualSearchTextLength
 * characters with its "Text=" label, and Ok and Cancel buttons. The input line is the only data
 * field, so it fills the record's one text.
 */
#include "tools/manual_search_dialog.h"

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"
#include "shared/next_field_input_line.h"

namespace velmo {

ManualSearchDialog::ManualSearchDialog()
    : tk::Dialog(tk::Rect(0, 0, 63, 9), tk::Cp850FromUtf8("Suchtext eingeben")) {
  addOptions(tk::option::Centred);
  insert(new tk::StaticText(
      tk::Rect(2, 2, 61, 3),
      tk::Cp850FromUtf8("Geben Sie bitte den Text ein, nach dem gesucht werden soll:")));
  auto* input = new NextFieldInputLine(tk::Rect(8, 4, 48, 5), kManualSearchTextLength);
  insert(input);
  insert(new tk::Label(tk::Rect(1, 4, 7, 5), "Text=", input));
  insert(new tk::Button(tk::Rect(49, 4, 61, 6), "~O~k", tk::cm::OK));
  insert(new tk::Button(tk::Rect(49, 6, 61, 8), "~C~ancel", tk::cm::Cancel));
  // Selected last, so the input line rather than a button has the focus when the dialog opens.
  input->select();
}

}  // namespace velmo
