// Reading the stored days of a year for the commands that show texts
// (search, on-this-day): the days with text that a command asks for,
// decoded, and the days that cannot be read, named.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/export_formats.h"
#include "store/calendar.h"
#include "store/file_system.h"
#include "store/status.h"
#include "store/store_check.h"
#include "store/store_format.h"

namespace velmo::cli {

struct StoredDay {
  store::Date date;
  const store::IndexRecord* record = nullptr;
  std::string_view text;  // decoded: code page 850, CR LF; valid during the visit
};

struct YearReading {
  std::string dir;         // the journal folder, ending in "/"
  std::string index_name;  // "VLM_1996.IDX"
  int year = 0;
  std::string key;  // the password the texts are deciphered with; empty: none set
  // Which days are read at all; a month file is read only for them.
  std::function<bool(const store::Date&)> wanted;
  std::function<void(const StoredDay&)> visit;
  // A wanted day whose text cannot be read: its block is not whole, its
  // month file is missing, or it is enciphered while no password is set.
  std::function<void(const store::Date&, store::DayFault)> unreadable;
};

// Visits the wanted days with text of the year in date order; each month
// file is read once, whole. A file that exists but cannot be read is an
// error naming it.
store::Status ReadYearDays(store::FileSystem& files, const YearReading& reading);

// Why a day was left out, as export says it.
std::string_view WhyUnreadable(store::DayFault fault);

// The JSON object of one day, as export writes it: "date" and "last_edit"
// as JJJJ-MM-TT, "weekday", "mood" and "text" (UTF-8, LF line ends).
std::string JsonDay(const store::Date& date, const store::IndexRecord& record,
                    std::string_view cp850_text);

// A JSON string of UTF-8 text: quotes, backslashes and every control
// character escaped.
std::string JsonString(std::string_view text);

}  // namespace velmo::cli
