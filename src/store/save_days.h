// Saving many days at once, as one change of the store (the import): each
// month that gets days is written once, and the months of a year change
// together in one round under the redo record, the way a reorganisation
// rewrites them (month_rewrite.h). A kill or a power cut at any instant
// leaves every year of the batch as before or with all its days saved
// (after RecoverStore, which the next start runs), never a day half saved.
//
// A month's new file is its old bytes with the new blocks behind them, so
// every record not saved here still points at its own bytes, and so does
// every record of the month while the round is under way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/calendar.h"
#include "store/journal_store.h"
#include "store/status.h"

namespace velmo::store {

struct DayToSave {
  Date date;
  std::string text;  // code page 850, CR LF line breaks, at most 8191 bytes
  int8_t mood = 0;
  DayNumber last_edit = 0;  // recorded as the day's last-edit day
};

// Saves `days` (each date once, storable; any order) as SaveEntry would save
// each of them under `context` (its password, seal key and compression;
// context.today is not used), one round per year. Settles an interrupted
// earlier pass first. Stops at the first failure and returns it; the years
// done by then stay saved, the failing one is undone (or settled by the
// next start).
Status SaveDays(const StoreContext& context, const std::vector<DayToSave>& days);

}  // namespace velmo::store
