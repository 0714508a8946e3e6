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

namespace velmo::lists {

// Looks for a term in texts, comparing the bytes through the national
// upper-case rule where they are read, without a folded copy of the text.
class TermMatcher {
 public:
  explicit TermMatcher(std::string_view term);

  // Whether the term occurs in the text as a contiguous run of bytes. The
  // text counts up to its first zero byte; blanks and line breaks are bytes
  // like any other, so a term never matches across a line break and a
  // trailing blank must be there. An empty term matches nothing.
  bool Matches(std::string_view text) const;

 private:
  bool FoldedEqualAt(const uint8_t* at) const;

  std::string upper_term_;
  // The term's first and last byte and the other byte (if any) that folds
  // to each: a place is worth comparing only where both stand.
  uint8_t first_ = 0;
  uint8_t first_other_ = 0;
  uint8_t last_ = 0;
  uint8_t last_other_ = 0;
};

// Decodes every entry of the year of `index_file_name` (without the
// directory, "VLM_1994.IDX") with context.password and lists the days whose
// text contains the term, one line per day, in date order; empty when none.
// Each month text file is read once. A missing text file holds no entry (as
// LoadEntry sees it); a file that cannot be read is an error naming it.
store::Result<DayLineCollection> FindTermInYear(const store::StoreContext& context,
                                                std::string_view term,
                                                std::string_view index_file_name);

}  // namespace velmo::lists
