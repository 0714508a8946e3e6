// The one reader of a year's stored days: every place that needs the texts
// of a year (the search of the lists and of the command line, on-this-day)
// walks the year index through it, so that the choice of the month file,
// the judgement of the block, the sealed and the plain decoding and their
// length limits are written once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/calendar.h"
#include "store/file_system.h"
#include "store/sealing.h"
#include "store/status.h"
#include "store/store_check.h"
#include "store/store_format.h"

namespace velmo::store {

struct StoredDay {
  Date date;
  int number = 0;  // the record's place in the year index
  const IndexRecord* record = nullptr;
  std::string_view text;  // decoded: code page 850, CR LF; valid during the visit
};

struct YearReading {
  std::string dir;         // the journal folder, ending in "/"
  std::string index_name;  // "VLM_1996.IDX"
  // The year of the index name; without one (a name that is not four
  // digits) the records' day fields give the dates.
  std::optional<int32_t> year;
  std::string key;  // the password the texts are deciphered with; empty: none set
  // A sealed journal's data key; null: sealed days are locked.
  const DataKey* seal_key = nullptr;
  // Which days are read at all; a month file is read only for them. Null:
  // every day.
  std::function<bool(const Date&)> wanted;
  std::function<void(const StoredDay&)> visit;
  // A wanted day whose text cannot be read: its block is not whole, its
  // month file is missing, it is locked (enciphered while no password is
  // set, sealed without the data key) or its seal does not open. Null: such
  // days are passed over in silence, as loading shows none of their text.
  std::function<void(const Date&, DayFault)> unreadable;
};

// Visits the wanted days with text of the year in date order; each month
// file is read once, whole. Records that belong to no day of the year
// (record 365 of a common year) are not days. A file that exists but cannot
// be read is an error naming it.
Status ReadYearDays(FileSystem& files, const YearReading& reading);

}  // namespace velmo::store
