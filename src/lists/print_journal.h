// Printing a range of entries as plain code page 850 text: for each day with
// text a separator line, a header line and another separator line, then the
// text, with a left margin on every line and form feeds by the page length.
#pragma once

#include <string_view>

#include "lists/print_sink.h"
#include "store/journal_store.h"
#include "store/status.h"

namespace velmo::lists {

enum class PrintOutcome {
  kDone,
  kStartDateInvalid,  // nothing written
  kEndDateInvalid,    // nothing written
  kIoError,           // loading an entry or writing failed; see the status
};

struct PrintResult {
  PrintOutcome outcome = PrintOutcome::kDone;
  store::Status status;  // the failure of kIoError: file name and errno
};

// The message the print command shows for an outcome other than kDone and
// kIoError, as UTF-8 text (empty for those two).
std::string_view PrintOutcomeMessage(PrintOutcome outcome);

// Prints every day from the start date to the end date (both typed as
// d.m.yyyy; the start day is always processed, so a start after the end
// prints the start day alone) that has text, loaded with LoadEntry under
// `context`. The margin and the page length are the leading digits of
// their texts (none: 0). Output goes to `sink` in pieces; after the last
// entry nothing more is written. An entry whose text's last line break
// caused a page break is followed, on that new page, by a line end and an
// empty line before the next entry, as on any page.
PrintResult PrintJournal(const store::StoreContext& context, std::string_view start_date,
                         std::string_view end_date, std::string_view left_margin,
                         std::string_view lines_per_page, PrintSink& sink);

}  // namespace velmo::lists
