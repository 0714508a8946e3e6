/*
 * Builds the modal search and print dialogs and converts their records to and from the toolkit's
 * data records. The constructors insert the controls in a fixed order, and ToData and FromData
 * read and write the record fields in that same order. Each label is tied to the control it names,
 * so its highlighted letter moves the focus there.
 */
#include "lists/list_dialogs.h"

#include <memory>

#include "lists/type_ahead_list_box.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/picture_validator.h"
#include "toolkit/core/scroll_bar.h"
#include "toolkit/widgets/static_text.h"
#include "shared/next_field_input_line.h"

namespace velmo::lists {

SearchDialog::SearchDialog() : tk::Dialog(tk::Rect(9, 4, 70, 18), "Finde Begriff") {
  // The scroll bar is created and inserted first because the year list takes it in its
  // constructor.
  auto* scroll_bar = new tk::ScrollBar(tk::Rect(57, 2, 58, 8));
  insert(scroll_bar);
  // Three columns of years, matched from column kListSkip on, so the leading blank of each year
  // text is passed over when typing.
  years_ = new TypeAheadListBox(tk::Rect(31, 2, 57, 8), 3, scroll_bar, kListSkip);
  insert(years_);
  insert(new tk::Label(tk::Rect(2, 2, 29, 3), "~J~ahr, in dem gesucht wird:", years_));
  auto* term = new NextFieldInputLine(tk::Rect(16, 9, 58, 10), kMaxTerm);
  insert(term);
  insert(new tk::Label(tk::Rect(2, 9, 15, 10), "~S~uchbegriff:", term));
  insert(new tk::Button(tk::Rect(15, 11, 31, 13), "~O~k", tk::cm::OK, tk::button_flag::Normal));
  insert(new tk::Button(tk::Rect(33, 11, 49, 13), "~C~ancel", tk::cm::Cancel,
                        tk::button_flag::Normal));
  // The scroll bar cannot take the focus, so the year list, the first
  // control that can, has it when the dialog opens.
  years_->select();
}

tk::DataRecord SearchRecord::ToData() const {
  // The list goes first and the term second, as the year list is inserted before the term line;
  // FromData reads fields 0 and 1 in the same way.
  return tk::DataRecord{tk::ListData{years, focused}, term};
}

SearchRecord SearchRecord::FromData(const tk::DataRecord& data) {
  SearchRecord record;
  // list(0) returns a value, so its items can be moved out without touching `data`.
  tk::ListData list = data.list(0);
  record.years = std::move(list.items);
  record.focused = list.focused;
  record.term = data.text(1);
  return record;
}

PrintDialog::PrintDialog() : tk::Dialog(tk::Rect(23, 6, 56, 17), "Druck-Einstellungen") {
  // The two date lines differ only in their row; their picture does not fill in characters while
  // typing, unlike the margin's.
  auto date_field = [](int row) {
    return new NextFieldInputLine(
        tk::Rect(18, row, 30, row + 1), kMaxDate,
        std::make_unique<tk::PictureValidator>(kDatePicture, /*auto_fill=*/false));
  };
  auto* start = date_field(2);
  insert(start);
  insert(new tk::Label(tk::Rect(3, 2, 16, 3), "Drucken ~v~on:", start));
  auto* end = date_field(3);
  insert(end);
  insert(new tk::Label(tk::Rect(3, 3, 16, 4), "Drucken ~b~is:", end));
  auto* margin = new NextFieldInputLine(
      tk::Rect(18, 5, 22, 6), kMaxMargin,
      std::make_unique<tk::PictureValidator>(kMarginPicture, /*auto_fill=*/true));
  insert(margin);
  insert(new tk::Label(tk::Rect(3, 5, 16, 6), "Linker ~R~and:", margin));
  auto* output = new NextFieldInputLine(tk::Rect(18, 6, 30, 7), kMaxFileName);
  insert(output);
  insert(new tk::Label(tk::Rect(3, 6, 17, 7), "~A~usgabedatei:", output));
  insert(new tk::Button(tk::Rect(3, 8, 15, 10), "~O~k", tk::cm::OK, tk::button_flag::Normal));
  insert(new tk::Button(tk::Rect(18, 8, 30, 10), "~C~ancel", tk::cm::Cancel,
                        tk::button_flag::Normal));
  // Start date first, so typing begins with the range.
  start->select();
}

tk::DataRecord PrintRecord::ToData() const {
  // Same order as the four input lines are inserted: start, end, margin, output file.
  return tk::DataRecord{start_date, end_date, left_margin, output_file};
}

PrintRecord PrintRecord::FromData(const tk::DataRecord& data) {
  PrintRecord record;
  record.start_date = data.text(0);
  record.end_date = data.text(1);
  record.left_margin = data.text(2);
  record.output_file = data.text(3);
  return record;
}

}  // namespace velmo::lists
