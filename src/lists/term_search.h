// The term search: the days of one year whose entry text contains a term,
// ignoring case by the national upper-case rule (a-z, ä, ö, ü; ß and the
// accented letters only match themselves).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lists/day_line.h"
#include "store/journal_store.h"
#include "store/status.h"
#include "store/term_matcher.h"

namespace velmo::lists {

// The matching rule, shared with the command line's search.
using TermMatcher = store::TermMatcher;


// Decodes every entry of the year of `index_file_name` (without the
// directory, "VLM_1994.IDX") with context.password and lists the days whose
// text contains the term, one line per day, in date order; empty when none.
// Each month text file is read once. A missing text file holds no entry (as
// LoadEntry sees it); a file that cannot be read is an error naming it.
store::Result<DayLineCollection> FindTermInYear(const store::StoreContext& context,
                                                std::string_view term,
                                                std::string_view index_file_name);

}  // namespace velmo::lists
