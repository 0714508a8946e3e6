#include "lists/print_journal.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "store/calendar.h"
#include "codepage/codepage.h"

namespace velmo::lists {

using store::Date;

std::string_view PrintOutcomeMessage(PrintOutcome outcome) {
  switch (outcome) {
    case PrintOutcome::kStartDateInvalid:
      return "Das Startdatum ist ungültig. Druckfunktion abgebrochen.";
    case PrintOutcome::kEndDateInvalid:
      return "Das Enddatum ist ungültig. Druckfunktion abgebrochen.";
    default:
      return {};
  }
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPageEnd = "\r\f";
constexpr size_t kFlushSize = 64 * 1024;

// The longest leading run of digits; none reads as 0.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min(value * 10 + (c - '0'), 1000000);
  }
  return value;
}

std::string Number(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// Collects the output and hands it to the sink in large pieces.
class Output {
 public:
  explicit Output(PrintSink& sink) : sink_(sink) {}
  void Add(std::string_view bytes) { buffer_ += bytes; }
  void Add(char byte) { buffer_ += byte; }
  store::Status FlushIfFull() { return buffer_.size() >= kFlushSize ? Flush() : store::Status::Ok(); }
  store::Status Flush() {
    store::Status status = buffer_.empty() ? store::Status::Ok() : sink_.Write(buffer_);
    buffer_.clear();
    return status;
  }

 private:
  PrintSink& sink_;
  std::string buffer_;
};

std::string HeaderLine(const std::string& margin, const Date& day, const Date& last_edit,
                       int mood) {
  static const std::string kTitle = tk::Cp850FromUtf8("Tagebuch-Eintrag für den ");
  return margin + kTitle + Number(day.day, 2) + "." + Number(day.month, 2) + "." +
         Number(day.year, 4) + " (Stand: " + Number(last_edit.day, 2) + "." +
         Number(last_edit.month, 2) + "." + Number(last_edit.year, 4) + "), Stimmung: " +
         Number(mood, 3) + std::string(kLineEnd);
}

}  // namespace

PrintResult PrintJournal(const store::StoreContext& context, std::string_view start_date,
                         std::string_view end_date, std::string_view left_margin,
                         std::string_view lines_per_page, PrintSink& sink) {
  const Date start = store::ParseDate(start_date);
  if (!store::IsValidDate(start)) return {PrintOutcome::kStartDateInvalid, {}};
  const Date end = store::ParseDate(end_date);
  if (!store::IsValidDate(end)) return {PrintOutcome::kEndDateInvalid, {}};
  const std::string margin(static_cast<size_t>(std::min(LeadingNumber(left_margin), 99)), ' ');
  const int page_length = LeadingNumber(lines_per_page);
  const std::string separator = margin + std::string(70, '=') + std::string(kLineEnd);
  const store::DayNumber last = store::DayNumberOf(end);

  Output out(sink);
  int line_count = 0;
  bool printed = false;
  Date current = start;
  do {
    store::EntryRecord entry;
    entry.date = current;
    // A locked entry (enciphered, no password set) is printed as stored:
    // the paper shows that there is an entry, and gives nothing away.
    if (store::Status loaded = store::LoadEntry(context, entry);
        !loaded.ok() && !store::IsLockedEntry(loaded)) {
      // Deliberately unchecked: the days printed so far still go out, and the
      // failed load is the error the user must see.
      (void)out.Flush();
      return {PrintOutcome::kIoError, loaded};
    }
    const std::string& text = entry.text;
    if (!text.empty()) {
      const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\r'));
      bool new_page = false;
      if (line_count > 0 && line_count + 5 + breaks > page_length) {
        out.Add(kPageEnd);
        line_count = 0;
        new_page = true;
      }
      // Behind a printed entry without a form feed here. A count of 0 then
      // means that entry's last line break started this page: its last line
      // still needs its end, and an empty line follows as on any page.
      if (printed && !new_page) {
        out.Add(kLineEnd);
        out.Add(kLineEnd);
      }
      out.Add(separator);
      out.Add(HeaderLine(margin, current, entry.last_edit, entry.mood));
      out.Add(separator);
      out.Add(margin);
      line_count += 3;
      for (size_t i = 0; i < text.size(); ++i) {
        char byte = text[i];
        if (byte != '\r') {
          out.Add(byte);
          continue;
        }
        ++line_count;
        if (line_count > page_length) {
          out.Add(kPageEnd);
          line_count = 0;
        } else {
          out.Add(kLineEnd);
        }
        out.Add(margin);
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      }
      printed = true;
      if (store::Status flushed = out.FlushIfFull(); !flushed.ok()) {
        return {PrintOutcome::kIoError, flushed};
      }
    }
    current = store::StepDate(current, 1, 0);
  } while (store::DayNumberOf(current) <= last);
  if (store::Status flushed = out.Flush(); !flushed.ok()) return {PrintOutcome::kIoError, flushed};
  return {PrintOutcome::kDone, {}};
}

}  // namespace velmo::lists
