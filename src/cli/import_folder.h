// The folder sources of the import: day files as other journals and note
// programs leave them, and the month files of RedNotebook.
//
// Day files are found in the folder and every folder below it:
//   2024-01-10.md, 2024-01-10.txt (any case of the extension, .markdown too)
//   2024_01_05.md                  (Logseq's journals/)
//   2019-10-29_first-entry.md      (jrnl's export to a folder, one file an entry)
//   2020/08/29.txt                 (jrnl's folder journal: year/month/day)
// in UTF-8; a byte order mark and YAML front matter ("---" lines around it)
// are taken off, and the front matter's "mood:" is the day's mood when it is
// a whole number from -10 to 10. Several files of one day are joined in the
// order of their names with an empty line between them, so that nothing is
// lost. Every other entry of the folder is named with the reason it is left
// out: names without a date, dates that do not exist, hidden entries,
// symbolic links (never followed: no loop, nothing outside the folder), and
// what is no regular file (a FIFO is never opened, so it cannot block).
//
// RedNotebook keeps one YAML file a month, YYYY-MM.txt: a mapping of day
// numbers to the day's "text" and its categories ({Essen: {Käsespätzle: null}}).
// Each day becomes its text as written and a line per category entry
// ("Essen: Käsespätzle") after an empty line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/journal_import.h"
#include "store/calendar.h"
#include "store/file_system.h"

namespace velmo::cli {

// What a file's path inside the folder says: its day, or why it is none.
struct DayFileName {
  std::optional<store::Date> date;  // a day of the calendar
  std::string reason;               // when there is no date: why, in German
};
// `relative` is the path below the imported folder, "/" between folders.
DayFileName ClassifyDayFileName(std::string_view relative);

// Whether the name is one of RedNotebook's month files, YYYY-MM.txt.
bool IsRedNotebookMonthName(std::string_view name);

// A day file's bytes made a day's text: BOM, line ends (CR LF and a lone CR
// become LF), the last line end and front matter taken off. `mood` is set
// when the front matter gives one; `notes` receives what of the front
// matter was not taken, each a line without the file name.
struct DayFileText {
  std::string text;
  std::optional<int> mood;
  std::vector<std::string> notes;
};
DayFileText ReadDayFileText(std::string_view bytes);

// A RedNotebook month file's YAML made days; false with `error` on a file
// that is no month of RedNotebook. `take` gets each day in date order.
bool ReadRedNotebookMonth(std::string_view yaml, int year, int month,
                          const std::function<bool(SourceDay&)>& take, std::string& error);

// Opens a folder: kFiles reads day files, kRedNotebook month files, and
// kDetect takes RedNotebook when the folder itself holds month files and no
// day file. Nothing and `error` set when the folder cannot be read.
std::unique_ptr<ImportSource> OpenFolderSource(store::FileSystem& files, const std::string& folder,
                                               ImportFormat format, std::string& error);

}  // namespace velmo::cli
