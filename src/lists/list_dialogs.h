// The modal dialogs of the term search and of printing. Their data records
// are laid out by the order of their controls; the helpers below build and
// read them.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/data_record.h"
#include "toolkit/core/dialog.h"

namespace velmo::lists {

class TypeAheadListBox;

// "Finde Begriff": the year to search (a type-ahead list whose Enter ends
// the dialog with OK at once) and the term (at most 255 characters).
class SearchDialog : public tk::Dialog {
 public:
  static constexpr int kMaxTerm = 255;

  SearchDialog();

  TypeAheadListBox* years() const { return years_; }

 private:
  TypeAheadListBox* years_;
};

// The search record: the year texts with the first focused, and the term.
struct SearchRecord {
  std::vector<std::string> years;
  int focused = 0;
  std::string term;

  tk::DataRecord ToData() const;
  static SearchRecord FromData(const tk::DataRecord& data);
};

// "Druck-Einstellungen": first and last day, left margin and output file.
class PrintDialog : public tk::Dialog {
 public:
  static constexpr int kMaxDate = 10;
  static constexpr int kMaxMargin = 2;
  static constexpr int kMaxFileName = 12;
  static constexpr char kDatePicture[] = "#[#].#[#].{19,20,21}##";
  static constexpr char kMarginPicture[] = "[#[#]]";

  PrintDialog();
};

// The print record, reset before every print: empty dates and margin, the
// printer as the output file.
struct PrintRecord {
  std::string start_date;
  std::string end_date;
  std::string left_margin;
  std::string output_file = "PRN";

  tk::DataRecord ToData() const;
  static PrintRecord FromData(const tk::DataRecord& data);
};

}  // namespace velmo::lists
