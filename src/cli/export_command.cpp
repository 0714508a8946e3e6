/*
 * Runs the export command. After the shared reading start and unlock, it goes through the year
 * indexes in range twice: first to find the first and last held day for the header, then to check
 * and decode the texts one year at a time. Each held day becomes an ExportDay for the writer of
 * the chosen format, which appends to the ExportSink's buffer. The sink passes that buffer on in
 * pieces to an output file or to standard output. Days with a fault that makes them unreadable are
 * skipped with a message and give exit code 5, and a file is committed only after everything has
 * been written.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <cerrno>
#include <cstdint>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/export_formats.h"
#include "cli/exit_codes.h"
#include "cli/journal_days.h"
#include "cli/output_file.h"
#include "store/password_file.h"
#include "store/program_files.h"
#include "store/store_check.h"
#include "store/year_files.h"

namespace velmo::cli {
namespace {

// Collects the bytes of the writers and hands them on in pieces: to the
// output file, or to standard output.
class ExportSink {
 public:
  ExportSink(std::ostream& out, OutputFile* file) : out_(out), file_(file) {}
  std::string& buffer() { return buffer_; }
  // Hands the buffer on once it holds enough, or always when `all`.
  store::Status Pass(bool all) {
    // With 10 000 bytes buffered and all false, nothing is written. At 65 536 bytes or more, or
    // with all and a non-empty buffer, the whole buffer goes out. An empty buffer with all returns
    // Ok without flushing standard output.
    if (buffer_.size() < kPiece && !(all && !buffer_.empty())) return store::Status::Ok();
    store::Status status;
    if (file_) {
      // A file takes the whole buffer through Append. Standard output is flushed here only on the
      // final pass.
      status = file_->Append(buffer_);
    } else {
      // The reason is what errno holds right after the write that failed.
      errno = 0;
      out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
      if (all) out_.flush();
      if (!out_) status = store::Status::Error("write", "Standardausgabe", errno ? errno : EIO);
    }
    // The buffer is cleared even after a failure; the caller ends the export on any status that is
    // not ok.
    buffer_.clear();
    return status;
  }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  std::ostream& out_;
  OutputFile* file_;
  std::string buffer_;
};

// Gives the last component of the journal folder, resolved where ResolvePath succeeds, otherwise
// as given. "/a/b/journal/" gives "journal", which the Markdown writer puts into its heading.
std::string JournalName(store::FileSystem& files, const std::string& dir) {
  store::Result<std::string> resolved = files.ResolvePath(dir);
  std::string path = resolved.ok() ? *resolved : dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int RunExport(const CommandLine& line, const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  const std::string& dir = environment.journal_dir;
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/true);
  if (start.exit_code >= 0) return start.exit_code;

  ReadingKeys keys = UnlockJournal(environment, /*ask_for_password=*/true);
  if (keys.exit_code >= 0) return keys.exit_code;
  const std::string& password = keys.password;

  // A missing --from gives day number 0 and a missing --to gives INT32_MAX, so an open end lets
  // every day through the comparisons below.
  const store::DayNumber first = line.from ? store::DayNumberOf(*line.from) : 0;
  const store::DayNumber last = line.to ? store::DayNumberOf(*line.to) : INT32_MAX;
  // A year counts when any of its days falls in the range: its 31 December is not before first,
  // and its 1 January is not after last.
  auto year_in_range = [&](int year) {
    return store::DayNumberOf(31, 12, year) >= first && store::DayNumberOf(1, 1, year) <= last;
  };

  // The range first, from the indexes alone: the JSON and the Markdown name
  // it before the first day.
  ExportRange range;
  if (line.from) range.from = *line.from;
  if (line.to) range.to = *line.to;
  std::optional<store::Date> first_held, last_held;
  for (const std::string& index_name : start.index_names) {
    std::optional<int> year = store::YearOfIndexName(index_name);
    if (!year || !year_in_range(*year)) continue;
    store::Result<std::vector<store::IndexRecord>> records =
        store::ReadYearIndex(files, dir + index_name);
    if (!records.ok()) return FileFailed(environment, records.status());
    // Every record slot of the year is tried. Slots for which DateOfIndexRecord gives no date are
    // skipped, as are days not held.
    for (int number = 0; number < store::kRecordsPerYear; ++number) {
      std::optional<store::Date> date = store::DateOfIndexRecord(*year, number);
      if (!date || !store::RecordIsHeld((*records)[static_cast<size_t>(number)])) continue;
      const store::DayNumber day = store::DayNumberOf(*date);
      if (day < first || day > last) continue;
      if (!first_held) first_held = date;
      last_held = date;
    }
  }
  // A bound given on the command line is kept as typed. Only a missing bound is narrowed to the
  // first or last held day, and it stays empty when no day is held.
  if (!line.from && first_held) range.from = *first_held;
  if (!line.to && last_held) range.to = *last_held;

  const bool to_stdout = line.output.empty() || line.output == "-";
  std::optional<OutputFile> file;
  if (!to_stdout) {
    // The output file is opened before any year is checked and decoded, so a refused path ends the
    // command with exit code 2 before any text is read.
    file.emplace(
        OutputFile::Open(files, line.output, dir, store::OutputPlace::kOutsideJournalFolder));
    if (!file->ok()) {
      *environment.err << "velmo: " << file->refusal() << "\n" << std::flush;
      return kExitFileFailed;
    }
  }
  auto failed = [&](const store::Status& status) {
    *environment.err << "velmo: " << FailureText(status) << "\n" << std::flush;
    return kExitFileFailed;
  };

  // A text may hold escape sequences; read on a terminal they would act
  // (clear the screen, retitle the window), so there, as search does, every
  // control character but the line end and the tab shows as a blank. JSON
  // escapes them itself, and a file keeps the text as it is.
  const bool clean_for_terminal =
      to_stdout && environment.out_is_terminal && line.format != ExportFormat::kJson;
  ExportSink sink(*environment.out, file ? &*file : nullptr);
  std::unique_ptr<ExportWriter> writer = MakeExportWriter(line.format, JournalName(files, dir));
  writer->Begin(range, sink.buffer());
  bool left_out = false;
  // One year at a time: the texts of a year, then nothing of it is kept.
  for (const std::string& index_name : start.index_names) {
    std::optional<int> year = store::YearOfIndexName(index_name);
    if (!year || !year_in_range(*year)) continue;
    store::Result<store::CheckedYear> checked =
        store::CheckYear(files, dir, index_name, *year, password, /*decode_texts=*/true,
                         keys.seal_key.get());
    if (!checked.ok()) return FileFailed(environment, checked.status());
    store::Result<std::vector<store::IndexRecord>> records =
        store::ReadYearIndex(files, dir + index_name);
    if (!records.ok()) return FileFailed(environment, records.status());
    // Maps record numbers to checked days that have a text block. Numbers outside the year's slots
    // are ignored, and every other slot stays null.
    std::array<const store::CheckedDay*, store::kRecordsPerYear> with_block{};
    for (const store::CheckedDay& day : checked->days) {
      if (day.number >= 0 && day.number < store::kRecordsPerYear && day.record.length > 0) {
        with_block[static_cast<size_t>(day.number)] = &day;
      }
    }
    for (int number = 0; number < store::kRecordsPerYear; ++number) {
      std::optional<store::Date> date = store::DateOfIndexRecord(*year, number);
      if (!date) continue;
      const store::DayNumber day_number = store::DayNumberOf(*date);
      if (day_number < first || day_number > last) continue;
      const store::CheckedDay* day = with_block[static_cast<size_t>(number)];
      // A day without a block is taken from the plain index. A held day with only a mood and an
      // edit date is still exported, with an empty text.
      const store::IndexRecord& record =
          day ? day->record : (*records)[static_cast<size_t>(number)];
      if (!day && !store::RecordIsHeld(record)) continue;
      if (day) {
        auto unreadable = std::find_if(day->faults.begin(), day->faults.end(),
                                       store::MakesDayUnreadable);
        // A day with a fault that makes it unreadable is named on standard error with its month
        // file and left out. The export goes on and ends with exit code 5.
        if (unreadable != day->faults.end()) {
          *environment.err << "velmo: " << DayText(*date) << " ausgelassen: "
                           << WhyUnreadable(*unreadable) << " ("
                           << store::TextFileName("", date->month, date->year) << ")\n";
          left_out = true;
          continue;
        }
      }
      ExportDay exported;
      exported.date = *date;
      exported.mood = record.mood;
      exported.last_edit = store::DateOfDayNumber(record.last_edit);
      if (day) exported.text = ExportedText(day->text);
      if (clean_for_terminal) BlankControlCharacters(exported.text);
      writer->Day(exported, sink.buffer());
      // The sink is passed after each day, so memory holds about one piece plus one day; a failed
      // write ends the export with exit code 2.
      if (store::Status passed = sink.Pass(false); !passed.ok()) return failed(passed);
    }
  }
  // Every year has been read by now, so the wait lock is released before the closing part is
  // written.
  start.wait.reset();
  writer->End(sink.buffer());
  if (store::Status passed = sink.Pass(true); !passed.ok()) return failed(passed);
  // Commit comes only after the final piece was handed on; any earlier failure returns before it.
  if (file) {
    if (store::Status committed = file->Commit(); !committed.ok()) return failed(committed);
  }
  environment.err->flush();
  return left_out ? kExitDaysLeftOut : kExitDone;
}

}  // namespace velmo::cli
