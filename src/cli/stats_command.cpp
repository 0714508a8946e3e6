/*
 * Prints mood figures taken from the year index files alone. RunStats reads each index file, or
 * only the one for the requested year, and collects a date and mood for every held record. It then
 * writes either one year's picture, a table of per-year summaries, or a message that nothing is
 * stored. The two Output helpers decide, from whether output is a terminal and from the given
 * environment values, whether colours or highlighting may be used.
 */
#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/mood_statistics.h"
#include "store/store_check.h"
#include "store/year_files.h"

namespace velmo::cli {

// A non-empty no_color turns colour off before anything else. Any non-empty colorterm is enough to
// turn it on. Otherwise term must contain "256color": "xterm-256color" passes and "xterm" does
// not.
bool OutputHas256Colours(bool output_is_terminal, const char* term, const char* colorterm,
                         const char* no_color) {
  if (!output_is_terminal) return false;
  if (no_color && *no_color) return false;
  if (colorterm && *colorterm) return true;
  return term && std::string_view(term).find("256color") != std::string_view::npos;
}

// Highlighting asks less than colour: any terminal qualifies unless term is exactly "dumb", and a
// null term is allowed.
bool OutputTakesHighlighting(bool output_is_terminal, const char* term, const char* no_color) {
  if (!output_is_terminal) return false;
  if (no_color && *no_color) return false;
  return !(term && std::string_view(term) == "dumb");
}

int RunStats(const CommandLine& line, const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/true);
  // A non-negative exit code means StartReading has already ended the command, so that code is
  // returned unchanged.
  if (start.exit_code >= 0) return start.exit_code;

  // Only the index files: the figures need no text and no password.
  std::vector<MoodDay> days;
  for (const std::string& index_name : start.index_names) {
    std::optional<int> year = store::YearOfIndexName(index_name);
    // Index names that yield no year are skipped, and so are other years when a year was
    // requested.
    if (!year || (line.stats_year && *year != *line.stats_year)) continue;
    store::Result<std::vector<store::IndexRecord>> records =
        store::ReadYearIndex(files, environment.journal_dir + index_name);
    // One unreadable index file ends the command, and nothing gathered so far is printed.
    if (!records.ok()) return FileFailed(environment, records.status());
    for (int number = 0; number < store::kRecordsPerYear; ++number) {
      const store::IndexRecord& record = (*records)[static_cast<size_t>(number)];
      std::optional<store::Date> date = store::DateOfIndexRecord(*year, number);
      // Records that are not held are skipped, and so are numbers that name no date of that year.
      if (!store::RecordIsHeld(record) || !date) continue;
      days.push_back(MoodDay{*date, record.mood});
    }
  }
  start.wait.reset();

  std::string out;
  // A requested year gets its picture even when days is empty; the no-entries message is only for
  // the all-years view.
  if (line.stats_year) {
    out = YearPicture(*line.stats_year, days, environment.colours);
  } else if (days.empty()) {
    out = "Es sind noch keine Einträge gespeichert.\n";
  } else {
    out = YearsTable(SummariseMoods(days));
  }
  if (int error = 0; !WriteOutput(environment, out, /*flush=*/true, error)) {
    return OutputFailed(environment, error);
  }
  return kExitDone;
}

}  // namespace velmo::cli
