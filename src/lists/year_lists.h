// The year list and the total list: which days of the store hold an entry,
// read from the year index files alone (no text file is opened).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/day_line.h"
#include "store/journal_store.h"
#include "store/status.h"

namespace velmo::lists {

// The year texts of the index files VLM_*.IDX (the four characters behind
// "VLM_"), sorted as texts, without duplicates; empty when there is no year
// file. Directories named like index files are no year files.
store::Result<std::vector<std::string>> ListStoredYears(const store::StoreContext& context);

// A line for every record of the index file `index_file_name` (without the
// directory, "VLM_1994.IDX") whose length is not 0; empty when the year has
// no entry or its index cannot be opened. A short index is read as far as
// it goes.
store::Result<DayLineCollection> ListYearEntries(const store::StoreContext& context,
                                                 std::string_view index_file_name);

// The lines of every index file VLM_????.IDX in one list, sorted by date;
// empty when no year has an entry. An index that cannot be opened or read is
// an error naming the file.
store::Result<DayLineCollection> ListAllEntries(const store::StoreContext& context);

}  // namespace velmo::lists
