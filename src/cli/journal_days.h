// What the commands that show texts (search, on-this-day, export) say of a
// stored day: why it was left out, and its JSON object. The days themselves
// come from the store's year reader (store/year_reader.h).
#pragma once

#include <string>
#include <string_view>

#include "cli/export_formats.h"
#include "store/calendar.h"
#include "store/file_system.h"
#include "store/status.h"
#include "store/store_check.h"
#include "store/store_format.h"

namespace velmo::cli {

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
