// The windows of the lists: the list window that shows days (a year, a
// search result, all years) beside the entry windows, and the small modal
// chooser of a stored year.
#pragma once

#include <string>
#include <vector>

#include "lists/day_line.h"
#include "toolkit/core/data_record.h"
#include "toolkit/core/dialog.h"

namespace velmo::lists {

class DayListBox;
class TypeAheadListBox;

// A modeless dialog at the left edge of the desktop, 28 by 23, titled
// "Jahresliste", "Suchergebnis" or "Gesamtliste". Enter or a double click
// on a line opens that day; Esc leaves the window open. Its data record is
// one list: the day lines and the focused index. On a desktop lower than 23
// rows (a 24-row terminal) it is as high as the desktop and its list
// shorter, also when the screen shrinks while it is open.
class DayListWindow : public tk::Dialog {
 public:
  static constexpr int kFullHeight = 23;

  // `day_text_to_open` is where the list keeps the text its cmOpenDayByText
  // carries (see DayListBox).
  DayListWindow(std::string title, std::string& day_text_to_open);

  DayListBox* list() const { return list_; }

  void handleEvent(tk::Event& event) override;
  void changeBounds(const tk::Rect& bounds) override;
  void awaken() override;

 private:
  DayListBox* list_;
};

// The record a DayListWindow shows: the lines, the first one focused.
tk::DataRecord DayListRecord(const DayLineCollection& lines);

// The modal chooser "Jahre": the stored years in three columns; Enter or a
// double click ends it with OK, Esc with cancel. Its data record is one
// list: the year texts and the focused index.
class YearChooserDialog : public tk::Dialog {
 public:
  YearChooserDialog();

  TypeAheadListBox* list() const { return list_; }

 private:
  TypeAheadListBox* list_;
};

}  // namespace velmo::lists
