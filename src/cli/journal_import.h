// Bringing days into the journal from elsewhere: the JSON of our own
// export, the JSON export of another journal program (an object with
// "entries", each with "date", "time", "title" and "body"), or a folder of
// day files or of RedNotebook's months (import_folder.h).
//
// A source is read twice, a piece at a time: once to see that every day
// fits the journal (a text in code page 850 of at most 8191 bytes, a day
// the year files can hold) and once to save. Nothing is written unless
// every day fits or the caller allows the lossy fit. The days are saved a
// year at a time as one change of the store (store/save_days.h), which
// leaves each year as before or with all its days saved whatever happens,
// so a cut-off import only needs running again.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "store/calendar.h"
#include "store/file_system.h"
#include "store/journal_store.h"

namespace velmo::cli {

// The longest text a source hands out; a longer one cannot fit anyway and
// is only cut (or refused).
inline constexpr size_t kKeptSourceText = 64 * 1024;

// The most entries of a jrnl file out of date order that one pass over it
// holds the places of (tests make it small).
inline size_t jrnl_pass_entries = 64 * 1024;

// Where an entry of another journal begins in a day's text, and its name
// in messages ("08:00 Titel").
struct SourcePart {
  size_t start = 0;
  std::string label;
};

struct SourceDay {
  store::Date date;
  int mood = 0;
  bool mood_given = false;  // the source says the mood; else a kept day keeps its own
  store::Date last_edit;  // empty: the source has none
  std::string text;       // UTF-8, LF line ends, at most kKeptSourceText bytes
  bool longer = false;    // the source's text went on beyond kKeptSourceText
  std::vector<SourcePart> parts;  // the entries joined into the text, if any
};

class ImportSource {
 public:
  virtual ~ImportSource() = default;
  // Calls `take` with each day, in date order, each date once. False on a
  // fault of the source (error() says what and where) or when `take`
  // returns false. Can be called again and starts afresh.
  virtual bool ForEachDay(const std::function<bool(SourceDay&)>& take) = 0;
  const std::string& error() const { return error_; }
  // What the source leaves out and why, each a line without "velmo: " and
  // line end (the files of a folder that are no days); known once opened.
  const std::vector<std::string>& left_out() const { return left_out_; }

 protected:
  std::string error_;
  std::vector<std::string> left_out_;
};

// What the import needs of the outside world to read a source that cannot
// be read twice (standard input, a pipe): that source is first copied into a
// temporary file in `temporary_folder`.
struct SourceStreams {
  std::istream* standard_input = nullptr;  // for "-"; null: refused
  // Opens a file that reads only once (a pipe, `<(…)`) as a stream; unset:
  // such a source is refused.
  std::function<std::unique_ptr<std::istream>(const std::string& path)> open_stream;
  std::string temporary_folder = "/tmp";
};

// Opens the source at `path` ("-": standard input); with kDetect a folder
// is read as day files and a file by what its JSON says. Nothing and
// `error` set when it cannot be read or is of no known kind.
std::unique_ptr<ImportSource> OpenImportSource(store::FileSystem& files, const std::string& path,
                                               ImportFormat format, std::string& error,
                                               const SourceStreams& streams = {});

// A text made fit for the store.
struct FittedText {
  std::string text;               // code page 850, CR LF line breaks
  std::vector<char32_t> missing;  // characters code page 850 cannot hold, each once
  size_t needed = 0;              // bytes the whole text needs in code page 850
  bool fits = true;               // nothing missing and at most 8191 bytes
  int replaced = 0;               // (lossy) characters written as "?"
  bool cut = false;               // (lossy) cut after its last whole line that fits
  size_t kept_source = 0;         // (cut) bytes of the UTF-8 text that were kept
  size_t bad_at = SIZE_MAX;       // where the first byte that is no UTF-8 stands
};
// `longer`: the source's text went on beyond what was handed out.
FittedText FitText(std::string_view utf8, bool longer, bool lossy);

struct ImportOptions {
  bool lossy = false;
  bool replace = false;
  bool dry_run = false;
};

struct ImportCounts {
  int imported = 0;
  int replaced = 0;
  int skipped = 0;  // already in the journal as they are in the source
  int refused = 0;  // left as they were: kept days, days the journal cannot hold
  friend bool operator==(const ImportCounts&, const ImportCounts&) = default;
};

enum class ImportEnd { kDone, kNothingFits, kSourceFault, kStoreFailed };

struct ImportResult {
  ImportEnd end = ImportEnd::kDone;
  ImportCounts counts;
};

struct ImportRun {
  // The journal: folder, file layer, password (enciphers what is saved),
  // compression, and today (the last-edit day of a day whose source has none).
  store::StoreContext context;
  ImportOptions options;
  std::ostream* err = nullptr;  // every day refused, kept or changed is named here
  // Called after each day of the saving pass; may be empty.
  std::function<void(int done, int total)> progress;
};

// The first pass: whether every day fits (or, lossy, how it is fitted);
// each day that does not is named on `err`. Reads only the source.
struct ImportCheck {
  ImportEnd end = ImportEnd::kDone;
  int total = 0;  // days in the source
};
ImportCheck CheckImport(ImportSource& source, const ImportOptions& options, std::ostream& err);

// The second pass over a checked source: each day compared with the
// journal and saved (or, for a dry run, counted).
ImportResult SaveImport(ImportSource& source, const ImportRun& run, int total);

// Both passes.
ImportResult ImportDays(ImportSource& source, const ImportRun& run);

// The line that ends an import: "3 Tage importiert, 1 ersetzt, ..." and
// for a dry run what would have been done.
std::string ImportSummary(const ImportCounts& counts, bool dry_run);

// "2024-02-29" as a date of the calendar (the journal may not hold it);
// nothing for anything else.
std::optional<store::Date> ParseIsoDate(std::string_view text);

}  // namespace velmo::cli
