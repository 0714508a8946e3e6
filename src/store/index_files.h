// Finding the year index files of the store in the program directory, and
// what an index file's name and a record's place in it say.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"
#include "store/file_system.h"
#include "store/status.h"

namespace velmo::store {

// FindYearIndexFiles (year_files.h) without the directories so named: they
// are not index files, and a pass or list that opened one would fail.
Result<std::vector<std::string>> FindIndexFiles(FileSystem& files, const std::string& journal_dir,
                                                std::string_view pattern);

// The year text of an index file name: the four characters behind "VLM_".
std::string YearTextOfIndexName(std::string_view index_name);

// The year of an index file name when its year text is four digits.
std::optional<int32_t> YearOfIndexName(std::string_view index_name);

// The date of record `index` (0..365) of the year's index: day index + 1 of
// the year, so record 365 of a common year is 1 January of the next. No
// date (0, 0, 0) for an index outside the year's records. The
// records' day fields count 2100 (and every later year divisible by 4) as a
// leap year and name the day before from 1 March 2100 on; where a record's
// date matters, it comes from here.
Date DateOfIndexRecord(int32_t year, int index);
// The same for an index file whose name gave `year` (YearOfIndexName); for
// one whose name has no year, the record's day field is all there is.
Date DateOfIndexRecord(std::optional<int32_t> year, int index, uint16_t day_field);

}  // namespace velmo::store
