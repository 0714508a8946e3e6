// The open formats of the export. A writer gets the days one at a time, in
// date order, their texts already in UTF-8 with LF line ends, and appends
// its bytes to a buffer that the caller empties as it likes: so an export
// never holds more than one day and the bytes not yet written. Every format
// ends with a line feed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "store/calendar.h"

namespace velmo::cli {

struct ExportDay {
  store::Date date;
  int mood = 0;
  store::Date last_edit;  // (0, 0, 0): never saved
  std::string text;       // UTF-8, LF line ends; empty for a day with a mood only
};

// What an export covers: the --from and --to days, or else the first and
// the last day the journal holds. An empty date: not known (no day).
struct ExportRange {
  store::Date from;
  store::Date to;
};

class ExportWriter {
 public:
  virtual ~ExportWriter() = default;
  virtual void Begin(const ExportRange& range, std::string& out) = 0;
  virtual void Day(const ExportDay& day, std::string& out) = 0;
  virtual void End(std::string& out) = 0;
};

// `journal_name` names the journal in the Markdown title line.
std::unique_ptr<ExportWriter> MakeExportWriter(ExportFormat format, std::string journal_name);

// One day as the JSON object {"date", "weekday", "mood", "last_edit",
// "text"}: ISO dates, "last_edit" null for a day never saved. Valid JSON
// whatever the text holds: quotes, backslashes and every control character
// are escaped. Every command that gives days out as JSON writes them here.
void AppendJsonEntry(std::string& out, const ExportDay& day);

// A JSON string literal of the (UTF-8) text.
void AppendJsonString(std::string& out, std::string_view text);

// "1996-02-29".
std::string IsoDate(const store::Date& date);

// The whole export of a list of days, for callers that hold them anyway.
std::string ExportAll(ExportFormat format, const ExportRange& range,
                      const std::vector<ExportDay>& days, const std::string& journal_name = "");

// The text as a Markdown paragraph that a CommonMark renderer turns back
// into exactly these characters: everything Markdown would read as markup
// is escaped, each line break becomes a hard break, and the spaces and tabs
// a renderer would strip at a line's start or end are written as character
// references. Empty for an empty text.
std::string MarkdownParagraph(std::string_view text);

// The entry text of the store (code page 850, CR LF) as UTF-8 with LF.
std::string ExportedText(const std::string& cp850_text);

// "Samstag, 5. März 1994".
std::string DateInWords(const store::Date& date);

// Every control character of a UTF-8 text but LF and tab (C0, DEL and the
// C1 controls U+0080..U+009F) made a blank, for a terminal to show.
void BlankControlCharacters(std::string& utf8);

}  // namespace velmo::cli
