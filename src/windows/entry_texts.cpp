/*
 * Builds the texts an entry window shows about its date: the weekday title, the "Eintrag für"
 * header and the last-edit line, the latter two formatted through TwoDigitDate.
 */
#include "windows/entry_texts.h"

#include <cstdio>

#include "codepage/codepage.h"

namespace velmo {

std::string EntryTitle(const store::Date& date) {
  int weekday = store::WeekdayOf(date);
  std::string name;
  // A weekday outside 1..7 leaves the name empty, so the title then begins with ", ".
  if (weekday >= 1 && weekday <= 7) name = std::string(store::WeekdayNames[weekday]);
  return name + ", " + std::to_string(date.day) + "." + std::to_string(date.month) + "." +
         std::to_string(date.year);
}

std::string TwoDigitDate(const store::Date& date) {
  char text[40];
  // The %02d fields pad: day 7, month 3, year 1994 give 07.03.1994.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", static_cast<int>(date.day),
                static_cast<int>(date.month), static_cast<int>(date.year));
  return text;
}

std::string DateHeaderText(const store::Date& date) {
  static const std::string kHeader = tk::Cp850FromUtf8("Eintrag für       : ");
  return kHeader + TwoDigitDate(date);
}

std::string LastEditText(const store::Date& last_edit) {
  static const std::string kHeader = "Letzte Bearbeitung: ";
  // A date without month and year was never set: the entry was never saved.
  if (last_edit.month == 0 && last_edit.year == 0) return kHeader + "--.--.----";
  return kHeader + TwoDigitDate(last_edit);
}

}  // namespace velmo
