#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/journal_days.h"
#include "store/year_reader.h"
#include "store/store_check.h"
#include "store/term_matcher.h"
#include "store/year_files.h"
#include "codepage/codepage.h"

namespace velmo::cli {
namespace {

constexpr std::string_view kHighlightOn = "\x1b[7m";
constexpr std::string_view kHighlightOff = "\x1b[27m";
constexpr std::string_view kEllipsis = "…";

// The bytes as one line of single columns into `line`: every line break,
// tab and other control byte becomes a blank (a CR LF pair one blank).
// Code page 850 has one column per byte. `hit` moves with the bytes it
// stands behind.
void OneLine(std::string_view text, size_t& hit, std::string& line) {
  line.clear();
  const size_t old_hit = hit;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == old_hit) hit = line.size();
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line += byte < 0x20 || byte == 0x7F ? ' ' : text[i];
  }
}

void AppendAsUtf8(std::string& out, std::string_view cp850) {
  for (char c : cp850) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      tk::AppendUtf8(out, tk::GlyphOf(byte));
    }
  }
}

// Appends "Mi 28.02.1996 -10  " and the text around the hit, cut to
// `columns` (at least 40) with "…" where it goes on, the hit highlighted
// when asked. `line` is room the caller keeps between calls.
void AppendResultLine(std::string& out, const store::Date& date, int mood,
                      std::string_view cp850_text, size_t hit, size_t term_size, int columns,
                      bool highlight, std::string& line) {
  char head[32];
  const std::string_view weekday =
      store::WeekdayNames[static_cast<size_t>(store::WeekdayOf(date))].substr(0, 2);
  char signed_mood[8];
  std::snprintf(signed_mood, sizeof signed_mood, mood > 0 ? "+%d" : "%d", mood);
  const int head_size = std::snprintf(head, sizeof head, "%.*s %02d.%02d.%04d %3s  ",
                                      static_cast<int>(weekday.size()), weekday.data(), date.day,
                                      date.month, date.year, signed_mood);
  const size_t line_start = out.size();
  out.append(head, static_cast<size_t>(head_size));

  const size_t width =
      static_cast<size_t>(std::max(columns, 40)) - 1 - static_cast<size_t>(head_size);
  // Only the bytes around the hit are looked at: twice the width on each
  // side is more than a line can show, even where CR LF pairs shrink.
  const size_t raw_start = hit > 2 * width ? hit - 2 * width : 0;
  const size_t raw_end = std::min(cp850_text.size(), hit + term_size + 2 * width);
  hit -= raw_start;
  OneLine(cp850_text.substr(raw_start, raw_end - raw_start), hit, line);
  // The hit keeps its length: only CR LF pairs shrink, and a term never
  // spans a line break. Start a third of the width before the hit, or at
  // the text's start.
  size_t start = hit > width / 3 ? hit - width / 3 : 0;
  size_t end = std::min(line.size(), start + width);
  if (end - start < width) start = end > width ? end - width : 0;
  const bool cut_before = start > 0 || raw_start > 0;
  const bool cut_after = end < line.size() || raw_end < cp850_text.size();
  if (cut_before) ++start;
  if (cut_after) --end;
  if (start > hit) start = hit;  // a term longer than the width starts the line
  if (end < start) end = start;

  const std::string_view shown = line;
  const size_t hit_end = std::min(hit + term_size, end);
  if (cut_before) out += kEllipsis;
  AppendAsUtf8(out, shown.substr(start, hit - start));
  if (highlight) out += kHighlightOn;
  AppendAsUtf8(out, shown.substr(hit, hit_end > hit ? hit_end - hit : 0));
  if (highlight) out += kHighlightOff;
  AppendAsUtf8(out, shown.substr(hit_end, end > hit_end ? end - hit_end : 0));
  if (cut_after) out += kEllipsis;
  while (out.size() > line_start && out.back() == ' ') out.pop_back();
  out += '\n';
}

// The term in code page 850, the code of the stored texts, in the form a
// typed text is stored in („gut“ is "gut"); nothing when a character of it
// has no place there, since no entry can hold it then.
std::optional<std::string> TermInCp850(std::string_view utf8) {
  std::string term;
  for (size_t pos = 0; pos < utf8.size();) {
    if (!tk::AppendCp850Form(tk::DecodeUtf8(utf8, pos), term)) return std::nullopt;
  }
  return term;
}

}  // namespace

int RunSearch(const CommandLine& line, const CommandEnvironment& environment) {
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/true);
  if (start.exit_code >= 0) return start.exit_code;
  ReadingKeys keys = UnlockJournal(environment, /*ask_for_password=*/true);
  if (keys.exit_code >= 0) return keys.exit_code;

  // An empty matcher finds nothing.
  const store::TermMatcher matcher(TermInCp850(line.term).value_or(std::string()));
  const store::DayNumber first = line.from ? store::DayNumberOf(*line.from) : 0;
  const store::DayNumber last = line.to ? store::DayNumberOf(*line.to) : INT32_MAX;
  std::string out;
  std::string scratch;
  std::string skipped;
  int found = 0;
  for (const std::string& index_name : start.index_names) {
    std::optional<int> year = store::YearOfIndexName(index_name);
    if (!year) continue;
    if (store::DayNumberOf(31, 12, *year) < first || store::DayNumberOf(1, 1, *year) > last) {
      continue;
    }
    store::YearReading reading;
    reading.dir = environment.journal_dir;
    reading.index_name = index_name;
    reading.year = *year;
    reading.key = keys.password;
    reading.seal_key = keys.seal_key.get();
    reading.wanted = [&](const store::Date& date) {
      const store::DayNumber number = store::DayNumberOf(date);
      return number >= first && number <= last;
    };
    reading.visit = [&](const store::StoredDay& day) {
      const size_t hit = matcher.Find(day.text);
      if (hit == std::string_view::npos) return;
      if (line.json) {
        out += found == 0 ? "\n  " : ",\n  ";
        out += JsonDay(day.date, *day.record, day.text);
      } else {
        AppendResultLine(out, day.date, day.record->mood, day.text, hit, matcher.size(),
                         environment.columns, environment.highlight, scratch);
      }
      ++found;
    };
    reading.unreadable = [&](const store::Date& date, store::DayFault fault) {
      skipped += "velmo: " + DayText(date) + " ausgelassen: " + std::string(WhyUnreadable(fault)) +
                 " (" + store::TextFileName("", date.month, date.year) + ")\n";
    };
    if (store::Status read = store::ReadYearDays(*environment.files, reading); !read.ok()) {
      return FileFailed(environment, read);
    }
  }
  // The program may start a pass again while the result is written out.
  start.wait.reset();

  if (line.json) {
    auto date_or_null = [](const std::optional<store::Date>& date) {
      if (!date) return std::string("null");
      std::string quoted(1, '"');
      quoted += IsoDate(*date);
      quoted += '"';
      return quoted;
    };
    std::string head = "{\"term\": ";
    head += JsonString(line.term);
    head += ", \"from\": ";
    head += date_or_null(line.from);
    head += ", \"to\": ";
    head += date_or_null(line.to);
    head += ", \"entries\": [";
    out = head + out + (found ? "\n]}\n" : "]}\n");
  }
  *environment.err << skipped;
  if (found == 0 && !line.json) {
    *environment.err << "Der Suchbegriff konnte nicht gefunden werden.\n";
  }
  environment.err->flush();
  if (int error = 0; !WriteOutput(environment, out, /*flush=*/true, error)) {
    return OutputFailed(environment, error);
  }
  // Days left out weigh more than no hit: one of them may hold the term.
  if (!skipped.empty()) return kExitDaysLeftOut;
  return found == 0 ? kExitNothingFound : kExitDone;
}

}  // namespace velmo::cli
