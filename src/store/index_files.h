// Finding the year index files of the store in the journal folder, and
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

// The date of a record (DateOfIndexRecord, calendar.h) of an index file
// whose name gave `year` (YearOfIndexName); for one whose name has no year,
// the record's day field is all there is.
std::optional<Date> DateOfIndexRecord(std::optional<int32_t> year, int index,
                                      uint16_t day_field);

}  // namespace velmo::store
