/*
 * Checks a whole journal store without changing it and reports every problem it finds as one line
 * of text. StartReading gives the store's index names and any unfinished passes. UnlockJournal
 * supplies the password and seal key without asking for them. Each year is run through
 * store::CheckYear, and Describe and FileOf turn each day fault into a line. A scan of the journal
 * folder then finds leftover temporary files and month files whose year has no index. All lines
 * and the closing totals are gathered in one string and written at the end. The exit code depends
 * only on whether any problem line was produced.
 */
#include <algorithm>
#include <set>

#include "cli/command_prologue.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "store/password_file.h"
#include "store/redo_record.h"
#include "store/store_check.h"
#include "store/store_recovery.h"
#include "store/store_format.h"
#include "store/year_files.h"
#include "store/year_files.h"

namespace velmo::cli {
namespace {

// Gives the reason of one day fault as a German sentence. The record's offset and length are
// quoted so that the faulty block can be found in its file. A fault value outside the listed cases
// gets an empty reason.
std::string Describe(store::DayFault fault, const store::CheckedDay& day) {
  switch (fault) {
    case store::DayFault::kWrongPosition:
      return "der Satz steht an der falschen Stelle (er gehört zu " +
             DayText(store::DateOfDayNumber(day.record.day)) + ")";
    case store::DayFault::kTextFileMissing:
      return "die Monatsdatei fehlt, der Satz verweist auf " +
             std::to_string(day.record.length) + " Bytes darin";
    case store::DayFault::kPastEnd:
      return "der Block reicht über das Ende der Datei hinaus (Position " +
             std::to_string(day.record.offset) + ", " + std::to_string(day.record.length) +
             " Bytes)";
    case store::DayFault::kRunsIntoLater:
      return "der Block läuft in den Block eines später gespeicherten Tages (Position " +
             std::to_string(day.record.offset) + ", " + std::to_string(day.record.length) +
             " Bytes)";
    case store::DayFault::kContainerBroken:
      return "der komprimierte Block lässt sich nicht entpacken";
    case store::DayFault::kTextTooLong:
      return "der Text ist länger als " + std::to_string(store::kMaxEntryText) + " Bytes";
    case store::DayFault::kLocked:
      return "der Eintrag ist verschlüsselt, aber es ist kein Passwort gesetzt";
    case store::DayFault::kSealBroken:
      return "der versiegelte Block oder sein Eintrag im Index ist nicht echt (verändert, "
             "von einem anderen Tag oder nicht versiegelt)";
  }
  return {};
}

// The file a fault is in: the index for a misplaced record, else the
// month file.
std::string FileOf(store::DayFault fault, const store::CheckedDay& day,
                   const std::string& index_name) {
  if (fault == store::DayFault::kWrongPosition) return index_name;
  // The empty folder argument is passed here, as with IndexFileName further down, for the name
  // that goes into the report.
  return store::TextFileName("", day.date.month, day.date.year);
}

}  // namespace

int RunCheck(const CommandEnvironment& environment) {
  store::FileSystem& files = *environment.files;
  const std::string& dir = environment.journal_dir;
  // Everything goes out at the end in one piece, so that a failed write
  // is seen together with its reason.
  std::string out;
  // With refuse_unfinished false, an interrupted pass does not stop the check; its names come back
  // in start.unfinished and are reported as problems below. A non-negative exit_code means the
  // command ends with that code at once.
  ReadingStart start = StartReading(environment, /*refuse_unfinished=*/false);
  if (start.exit_code >= 0) return start.exit_code;

  // Counts every reported line, whatever its kind, and alone decides the exit code at the end.
  int problems = 0;
  auto report = [&](const std::string& line) {
    out += line + "\n";
    ++problems;
  };
  for (const std::string& name : start.unfinished) {
    report(name + ": ein Durchgang über das Tagebuch wurde nicht abgeschlossen; "
                  "VELMO muss einmal gestartet werden, um ihn abzuschließen");
  }

  // The password only tells whether enciphered entries have a key; the
  // check itself needs none, but a sealed journal's tags are verified with
  // its data key, which its password opens.
  ReadingKeys keys = UnlockJournal(environment, /*ask_for_password=*/false);
  // The same convention as StartReading: a non-negative code ends the command. Because
  // ask_for_password is false, the check never prompts.
  if (keys.exit_code >= 0) return keys.exit_code;
  const std::string& password = keys.password;

  // Days with a text, and every day the store holds (a mood or a last-edit
  // date alone included), which stats and import count.
  uint64_t entries = 0, held = 0, live = 0, freed = 0;
  // Only index names that yield a year are counted and checked. The years seen go into
  // indexed_years so that the folder scan can recognise month files that have an index.
  int years = 0;
  std::set<int> indexed_years;
  for (const std::string& index_name : start.index_names) {
    std::optional<int> year = store::YearOfIndexName(index_name);
    if (!year) {
      report(index_name + ": der Name nennt kein Jahr");
      continue;
    }
    indexed_years.insert(*year);
    ++years;
    store::Result<store::CheckedYear> checked =
        store::CheckYear(files, dir, index_name, *year, password, /*decode_texts=*/true,
                         keys.seal_key.get());
    // A read failure ends the whole command through FileFailed, and the lines gathered so far are
    // not written.
    if (!checked.ok()) return FileFailed(environment, checked.status());
    if (checked->index_short) {
      report(index_name + ": die Indexdatei ist kürzer als " +
             std::to_string(store::kIndexFileSize) + " Bytes");
    }
    for (const store::CheckedDay& day : checked->days) {
      // A record with a non-zero length has a text block, so only such days count as entries.
      if (day.record.length > 0) ++entries;
      for (store::DayFault fault : day.faults) {
        report(DayText(day.date) + ": " + FileOf(fault, day, index_name) + ": " +
               Describe(fault, day));
      }
    }
    // The days without a block (a mood or a last-edit date alone) are only
    // in the index.
    store::Result<std::vector<store::IndexRecord>> records =
        store::ReadYearIndex(files, dir + index_name);
    if (!records.ok()) return FileFailed(environment, records.status());
    for (const store::IndexRecord& record : *records) {
      if (store::RecordIsHeld(record)) ++held;
    }
    // The per-month arrays are indexed by month number 1 to 12. freed is the part of a month file
    // that no valid block uses. For example, a file of 5000 bytes with 3800 live bytes adds 1200.
    // A file smaller than its live bytes adds 0, so the unsigned subtraction cannot wrap.
    for (int month = 1; month <= 12; ++month) {
      live += checked->live_bytes[month];
      const uint64_t size = checked->text_sizes[month];
      freed += size > checked->live_bytes[month] ? size - checked->live_bytes[month] : 0;
    }
  }

  store::Result<std::vector<std::string>> names = files.ListDirectory(dir);
  if (!names.ok()) return FileFailed(environment, names.status());
  for (const std::string& name : *names) {
    // A round's month files are named above, as an unfinished pass.
    if (store::IsStoreTemporaryName(name) && !store::IsTemporaryFileName(name)) {
      // Only a name that exists as a file is reported; a name that is not a file is passed over
      // silently.
      store::Result<bool> is_file = store::FileExistsChecked(files, dir + name);
      if (!is_file.ok()) return FileFailed(environment, is_file.status());
      if (*is_file) {
        report(name + ": eine Zwischendatei, die ein abgebrochener Schreibvorgang "
                      "zurückgelassen hat; der nächste Start von VELMO entfernt sie");
      }
      // Any store temporary name is skipped after this point, so it is never also examined as a
      // month file.
      continue;
    }
    if (!IsMonthFileName(name)) continue;
    // The year is read from the four characters that follow the first three of a name
    // IsMonthFileName accepted. Month files of years that have an index were already checked with
    // that index.
    const int month_year = std::stoi(name.substr(3, 4));
    if (indexed_years.count(month_year)) continue;
    store::Result<bool> is_file = store::FileExistsChecked(files, dir + name);
    if (!is_file.ok()) return FileFailed(environment, is_file.status());
    if (*is_file) {
      report(name + ": Monatsdatei ohne die Indexdatei ihres Jahres (" +
             store::IndexFileName("", month_year) + ")");
    }
  }
  // start.wait is reset once every file has been read and before the report is built and written.
  start.wait.reset();

  // The totals come after all problem lines and are written even when problems were found.
  out += "Tage mit Text: " + std::to_string(entries) + " in " + std::to_string(years) +
         (years == 1 ? " Jahr" : " Jahren") + "\n" +
         "Tage insgesamt, auch nur mit Stimmung: " + std::to_string(held) + "\n" +
         "Bytes in gültigen Blöcken: " + std::to_string(live) + "\n" +
         "Bytes, die eine Reorganisation frei machen würde: " + std::to_string(freed) + "\n";
  if (problems == 0) {
    out += "Keine Probleme gefunden.\n";
  } else {
    out += std::to_string(problems) +
           (problems == 1 ? " Problem gefunden.\n" : " Probleme gefunden.\n");
  }
  // Everything is written in a single call with a flush. On failure, error holds the reason that
  // OutputFailed reports.
  if (int error = 0; !WriteOutput(environment, out, /*flush=*/true, error)) {
    return OutputFailed(environment, error);
  }
  // Any problem gives kExitRefused, which the check help describes as ending with 1.
  return problems == 0 ? kExitDone : kExitRefused;
}

}  // namespace velmo::cli
