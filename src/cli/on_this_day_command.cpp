#include <algorithm>
#include <vector>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/export_formats.h"
#include "cli/journal_days.h"
#include "store/year_reader.h"
#include "store/store_check.h"
#include "store/year_files.h"
#include "codepage/codepage.h"

namespace velmo::cli {
namespace {

struct FoundDay {
  store::Date date;
  store::IndexRecord record;
  std::string text;  // code page 850, CR LF
};

// The text's lines (code page 850) that hold more than blanks, without
// their line ends: a text that begins with an empty line shows its first
// words all the same, and no row of the screen goes to an empty line.
std::vector<std::string> LinesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  auto end_line = [&] {
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    line.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end_line();
    } else {
      line += c == '\t' || static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
  end_line();
  return lines;
}

// Each day: a heading, then as many lines of its text as let every day fit
// the screen together (at least one), each cut to the width; "…" marks
// what is left out. When not even a heading and a line of each day fit,
// only the newest days that do are shown, and a last line says how many
// years are left out.
std::string DaysOnScreen(const std::vector<FoundDay>& days, int columns, int rows) {
  const int room = std::max(rows - 1, 3);  // one row for the prompt that follows
  // A day takes its heading, a line of text when it has one, and an empty
  // line before it unless it is the first.
  std::vector<std::vector<std::string>> texts;
  texts.reserve(days.size());
  for (const FoundDay& day : days) texts.push_back(LinesOf(day.text));
  int shown_days = 0, used = 0;
  const int count = static_cast<int>(days.size());
  while (shown_days < count) {
    const int need = (shown_days > 0 ? 1 : 0) + 1 + (texts[static_cast<size_t>(shown_days)].empty() ? 0 : 1);
    const int note = shown_days + 1 < count ? 1 : 0;  // the line on the years left out
    if (shown_days > 0 && used + need + note > room) break;
    used += need;
    ++shown_days;
  }
  const int left_out = count - shown_days;
  const int free_rows = room - (left_out > 0 ? 1 : 0) - shown_days - (shown_days - 1);
  const int text_rows = std::max(1, free_rows / std::max(shown_days, 1));
  const size_t width = static_cast<size_t>(std::max(columns, 20)) - 1;
  std::string out;
  for (int index = 0; index < shown_days; ++index) {
    const FoundDay& day = days[static_cast<size_t>(index)];
    if (!out.empty()) out += "\n";
    const int mood = day.record.mood;
    out += DateInWords(day.date) + ", Stimmung " + (mood > 0 ? "+" : "") +
           std::to_string(mood) + "\n";
    const std::vector<std::string>& lines = texts[static_cast<size_t>(index)];
    const size_t shown = std::min(lines.size(), static_cast<size_t>(text_rows));
    for (size_t i = 0; i < shown; ++i) {
      std::string text = lines[i];
      const bool more = i + 1 == shown && shown < lines.size();
      const size_t width_left = more ? width - 1 : width;
      bool cut = text.size() > width_left;
      if (cut) text.resize(width_left - 1);
      out += tk::Utf8FromCp850(text);
      if (cut || more) out += "…";
      out += "\n";
    }
  }
  if (left_out > 0) {
    out += "… und " + std::to_string(left_out) +
           (left_out == 1 ? " früheres Jahr" : " frühere Jahre") + " (--json zeigt alle)\n";
  }
  return out;
}

}  // namespace

int RunOnThisDay(const CommandLine& line, const CommandEnvironment& environment) {
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/true);
  if (start.exit_code >= 0) return start.exit_code;
  ReadingKeys keys = UnlockJournal(environment, /*ask_for_password=*/true);
  if (keys.exit_code >= 0) return keys.exit_code;

  const store::Date today = environment.today();
  const store::Date day = line.day_of_year.value_or(today);
  std::vector<FoundDay> days;
  std::string skipped;
  // Newest first: the index names come sorted.
  for (auto name = start.index_names.rbegin(); name != start.index_names.rend(); ++name) {
    std::optional<int> year = store::YearOfIndexName(*name);
    if (!year || *year >= today.year) continue;
    store::YearReading reading;
    reading.dir = environment.journal_dir;
    reading.index_name = *name;
    reading.year = *year;
    reading.key = keys.password;
    reading.seal_key = keys.seal_key.get();
    reading.wanted = [&](const store::Date& date) {
      return date.day == day.day && date.month == day.month;
    };
    reading.visit = [&](const store::StoredDay& stored) {
      days.push_back(FoundDay{stored.date, *stored.record, std::string(stored.text)});
    };
    reading.unreadable = [&](const store::Date& date, store::DayFault fault) {
      skipped += "velmo: " + DayText(date) + " ausgelassen: " + std::string(WhyUnreadable(fault)) +
                 " (" + store::TextFileName("", date.month, date.year) + ")\n";
    };
    if (store::Status read = store::ReadYearDays(*environment.files, reading); !read.ok()) {
      return FileFailed(environment, read);
    }
  }
  start.wait.reset();

  std::string out;
  if (line.json) {
    out = "{\"day\": " + std::to_string(day.day) + ", \"month\": " + std::to_string(day.month) +
          ", \"entries\": [";
    for (size_t i = 0; i < days.size(); ++i) {
      out += i == 0 ? "\n  " : ",\n  ";
      out += JsonDay(days[i].date, days[i].record, days[i].text);
    }
    out += days.empty() ? "]}\n" : "\n]}\n";
  } else if (days.empty()) {
    out = "Am " + std::to_string(day.day) + "." + std::to_string(day.month) +
          ". gibt es in keinem früheren Jahr einen Eintrag.\n";
  } else {
    out = DaysOnScreen(days, environment.columns, environment.rows);
  }
  *environment.err << skipped << std::flush;
  if (int error = 0; !WriteOutput(environment, out, /*flush=*/true, error)) {
    return OutputFailed(environment, error);
  }
  return skipped.empty() ? kExitDone : kExitDaysLeftOut;
}

}  // namespace velmo::cli
