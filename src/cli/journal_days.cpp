/*
 * Turns a stored day into what the text-showing commands print: a German reason for each store
 * fault, and a one-line JSON object built by appending strings in a fixed key order. The day's
 * code page 850 text goes through ExportedText and is then escaped and quoted by JsonString.
 */
#include "cli/journal_days.h"


#include "cli/export_formats.h"

namespace velmo::cli {

std::string_view WhyUnreadable(store::DayFault fault) {
  switch (fault) {
    case store::DayFault::kTextFileMissing:
      return "die Monatsdatei fehlt";
    case store::DayFault::kPastEnd:
      return "der Text reicht über das Ende der Monatsdatei hinaus";
    case store::DayFault::kRunsIntoLater:
      return "der Text läuft in den Text eines später gespeicherten Tages";
    case store::DayFault::kLocked:
      return "der Eintrag ist verschlüsselt, aber es ist kein Passwort gesetzt";
    case store::DayFault::kSealBroken:
      return "der versiegelte Block oder sein Eintrag im Index ist nicht echt (verändert, "
             "von einem anderen Tag oder nicht versiegelt)";
    // Every fault without a case of its own gets this general reason.
    default:
      return "der Eintrag ist beschädigt";
  }
}

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

std::string JsonDay(const store::Date& date, const store::IndexRecord& record,
                    std::string_view cp850_text) {
  std::string out = "{\"date\": \"";
  out += IsoDate(date);
  out += "\", \"weekday\": \"";
  out += store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(date))];
  out += "\", \"mood\": ";
  out += std::to_string(record.mood);
  out += ", \"last_edit\": ";
  // A last_edit of 0 stands for no edit day and is written as JSON null, not as a date.
  if (record.last_edit == 0) {
    out += "null";
  } else {
    out += '"';
    out += IsoDate(store::DateOfDayNumber(record.last_edit));
    out += '"';
  }
  out += ", \"text\": ";
  out += JsonString(ExportedText(std::string(cp850_text)));
  out += '}';
  return out;
}

}  // namespace velmo::cli
