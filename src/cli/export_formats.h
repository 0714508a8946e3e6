// The open formats of the export. Each takes the days in date order, their
// texts already in UTF-8 with LF line ends, and ends with a line feed.
#pragma once

#include <string>
#include <vector>

#include "store/calendar.h"

namespace velmo::cli {

struct ExportDay {
  store::Date date;
  int mood = 0;
  store::Date last_edit;  // (0, 0, 0): never saved
  std::string text;       // UTF-8, LF line ends
};

// One JSON array of objects {"date", "weekday", "mood", "last_edit", "text"};
// "last_edit" is null for a day never saved. Valid JSON whatever the texts
// hold: quotes, backslashes and every control character are escaped.
std::string ExportJson(const std::vector<ExportDay>& days);

// A heading per day ("## Samstag, 5. März 1994"), a line with the mood and
// the last-edit date, then the text.
std::string ExportMarkdown(const std::vector<ExportDay>& days);

// The printed form without margins, page breaks or form feeds: a separator
// line, the header line, a separator line, the text; an empty line between
// two days.
std::string ExportText(const std::vector<ExportDay>& days);

// The entry text of the store (code page 850, CR LF) as UTF-8 with LF.
std::string ExportedText(const std::string& cp850_text);

// "Samstag, 5. März 1994".
std::string DateInWords(const store::Date& date);

}  // namespace velmo::cli
