#include "lists/term_search.h"

#include "store/index_files.h"
#include "store/year_reader.h"

namespace velmo::lists {

using store::Result;
using store::Status;

Result<DayLineCollection> FindTermInYear(const store::StoreContext& context,
                                         std::string_view term,
                                         std::string_view index_file_name) {
  DayLineCollection found;
  const TermMatcher matcher(term);
  store::YearReading reading;
  reading.dir = context.journal_dir;
  reading.index_name = std::string(index_file_name);
  reading.year = store::YearOfIndexName(index_file_name);
  reading.key = context.password;
  reading.seal_key = context.seal_key.get();
  // A day that cannot be read holds nothing to find: without the key an
  // enciphered text is unreadable bytes, so a match in it would be chance.
  reading.visit = [&](const store::StoredDay& day) {
    if (matcher.Matches(day.text)) found.AddDay(day.date, store::WeekdayOf(day.date));
  };
  if (Status read = store::ReadYearDays(*context.files, reading); !read.ok()) return read;
  return found;
}

}  // namespace velmo::lists
