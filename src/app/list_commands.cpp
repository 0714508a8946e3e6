#include "app/list_commands.h"

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/journal_app.h"
#include "app/notice_box.h"
#include "lists/day_list_window.h"
#include "lists/list_dialogs.h"
#include "lists/print_journal.h"
#include "lists/spooler_print_sink.h"
#include "lists/term_search.h"
#include "lists/year_lists.h"
#include "store/file_system.h"
#include "store/output_file.h"
#include "codepage/national_upper_case.h"
#include "store/store_format.h"
#include "toolkit/core/desktop.h"
#include "toolkit/widgets/message_box.h"
#include "codepage/codepage.h"
#include "shared/store_error_box.h"

namespace velmo {
namespace {

using tk::Cp;

void ErrorMessage(JournalApp& app, std::string_view utf8) {
  tk::MessageBox(app, tk::Cp850FromUtf8(utf8), tk::message_box::Error | tk::message_box::OKButton);
}

constexpr char kReadFailed[] = "Die Einträge konnten nicht gelesen werden.";

// Shown while the index or text files are read.
class ReadingNotice : public ShownNotice {
 public:
  explicit ReadingNotice(JournalApp& app)
      : ShownNotice(app, Cp("Bitte einen Moment."), "", Cp("Einträge werden gelesen.")) {}
};

// The index file name (without the directory) of a year the lists offer,
// each the four characters after "VLM_" of an index file's name.
std::string IndexFileNameOfYear(const std::string& year_text) {
  // A name that matched the pattern but holds no year (VLM_abcd.IDX) keeps
  // year 0, whose index nobody writes: that year lists no entry.
  int year = 0;
  std::from_chars(year_text.data(), year_text.data() + year_text.size(), year);
  return store::IndexFileName("", year);
}

// The stored years; false, with the error box shown, when the directory
// cannot be searched.
bool StoredYears(JournalApp& app, std::vector<std::string>& years) {
  store::Result<std::vector<std::string>> found = lists::ListStoredYears(app.journal().Context());
  if (!found.ok()) {
    ShowStoreError(app, Cp(kReadFailed), found.status());
    return false;
  }
  years = std::move(*found);
  return true;
}

// Reads day lines behind the reading notice, then shows them in a day list
// window titled `title`, or `when_empty`, or the read error.
template <typename ReadLines>
void ReadAndShowDayList(JournalApp& app, const char* title, const char* when_empty,
                        ReadLines read_lines) {
  store::Result<lists::DayLineCollection> lines = lists::DayLineCollection();
  {
    ReadingNotice notice(app);
    lines = read_lines(app.journal().Context());
  }
  if (!lines.ok()) {
    ShowStoreError(app, Cp(kReadFailed), lines.status());
  } else if (lines->empty()) {
    ErrorMessage(app, when_empty);
  } else {
    auto* window = new lists::DayListWindow(title, app.dayWindows().dayTextToOpen());
    window->setData(lists::DayListRecord(*lines));
    app.insertWindow(window);
  }
}

bool IsPrinter(const std::string& name) { return store::NationalUpperCase(name) == "PRN"; }

constexpr char kPrintFailed[] = "Beim Drucken ist ein Fehler aufgetreten.";

// Writes the print into the output file; remembers whether a write failed,
// so that a failure of the output is told from one of reading the entries.
class OutputPrintSink : public lists::PrintSink {
 public:
  explicit OutputPrintSink(store::OutputFile& output) : output_(output) {}
  store::Status Write(std::string_view bytes) override {
    store::Status written = output_.Append(bytes);
    if (!written.ok()) write_failed_ = true;
    return written;
  }
  bool writeFailed() const { return write_failed_; }

 private:
  store::OutputFile& output_;
  bool write_failed_ = false;
};

// Prints into a file named relative to the current folder, through the
// rule of every output: never over a file of the journal (the current
// folder often is the journal folder), a symbolic link, a device or a
// folder. The print is written beside the file and put in its place when
// it is complete, so a failed print leaves the file as it was. False, with
// the reason shown, when the file may not or cannot be written.
bool PrintToFile(JournalApp& app, const lists::PrintRecord& record, lists::PrintResult& result,
                 store::Status& closed) {
  store::OutputFile output =
      store::OutputFile::Open(*app.journal().files, record.output_file, app.journal().journal_dir,
                              store::OutputPlace::kBesideJournalFiles);
  if (!output.ok()) {
    ShowErrorText(app, tk::Cp850FromUtf8(
                           output.refused_by_rule()
                               ? "Die Ausgabe nach " + record.output_file + " wird verweigert:\r" +
                                     output.reason() + "."
                               : "Beim Öffnen der Druckdatei ist ein Fehler aufgetreten !\r" +
                                     record.output_file + ": " + output.reason()));
    return false;
  }
  OutputPrintSink sink(output);
  result = lists::PrintJournal(app.journal().Context(), record.start_date, record.end_date,
                               record.left_margin, app.journal().settings.LinesPerPage, sink);
  // Invalid dates leave the file created and empty; an entry that could not
  // be read leaves the days printed before it. A failed write keeps the old
  // file.
  if (!sink.writeFailed()) closed = output.Commit();
  return true;
}

// Runs the print into the spooler; false, with the open error shown, when
// the spooler cannot be started.
bool PrintToPrinter(JournalApp& app, const lists::PrintRecord& record, lists::PrintResult& result,
                    store::Status& closed) {
  lists::SpoolerPrintSink sink;
  result = lists::PrintJournal(app.journal().Context(), record.start_date, record.end_date,
                               record.left_margin, app.journal().settings.LinesPerPage, sink);
  closed = sink.Finish();
  if (sink.startFailed()) {
    ErrorMessage(app, "Beim Öffnen der Druckdatei ist ein Fehler aufgetreten !");
    return false;
  }
  return true;
}

}  // namespace

void YearListCommand(JournalApp& app) {
  // The list shows the entries as the windows show them.
  if (!app.dayWindows().SaveAll().ok()) return;
  std::vector<std::string> years;
  if (!StoredYears(app, years)) return;
  if (years.empty()) {
    ErrorMessage(app, "Es sind noch keine Einträge gespeichert.");
    return;
  }
  tk::DataRecord chooser{tk::ListData{std::move(years), 0}};
  if (app.executeDialog(std::make_unique<lists::YearChooserDialog>(), &chooser) != tk::cm::OK) {
    return;
  }
  tk::ListData chosen = chooser.list(0);
  if (chosen.focused < 0 || chosen.focused >= static_cast<int>(chosen.items.size())) return;
  std::string name = IndexFileNameOfYear(chosen.items[static_cast<size_t>(chosen.focused)]);
  ReadAndShowDayList(app, "Jahresliste", "Alle Einträge dieses Jahres sind leer.",
                     [&](const store::StoreContext& context) {
                       return lists::ListYearEntries(context, name);
                     });
}

void TotalListCommand(JournalApp& app) {
  if (!app.dayWindows().SaveAll().ok()) return;
  ReadAndShowDayList(app, "Gesamtliste", "Es wurden keine Einträge gefunden.",
                     [](const store::StoreContext& context) {
                       return lists::ListAllEntries(context);
                     });
}

void FindTermCommand(JournalApp& app) {
  // The search sees the texts as the windows show them.
  if (!app.dayWindows().SaveAll().ok()) return;
  std::vector<std::string> years;
  if (!StoredYears(app, years) || years.empty()) return;
  lists::SearchRecord record;
  record.years = std::move(years);
  tk::DataRecord data = record.ToData();
  if (app.executeDialog(std::make_unique<lists::SearchDialog>(), &data) != tk::cm::OK) return;
  record = lists::SearchRecord::FromData(data);
  if (record.term.empty()) return;
  if (record.focused < 0 || record.focused >= static_cast<int>(record.years.size())) return;
  std::string name = IndexFileNameOfYear(record.years[static_cast<size_t>(record.focused)]);
  ReadAndShowDayList(app, "Suchergebnis", "Der Suchbegriff konnte nicht gefunden werden.",
                     [&](const store::StoreContext& context) {
                       return lists::FindTermInYear(context, record.term, name);
                     });
}

void PrintCommand(JournalApp& app) {
  // Unsaved changes in the entry windows are not printed: the print reads
  // the store as it is.
  lists::PrintRecord record;
  tk::DataRecord data = record.ToData();
  if (app.executeDialog(std::make_unique<lists::PrintDialog>(), &data) != tk::cm::OK) return;
  record = lists::PrintRecord::FromData(data);

  ShownNotice notice(*app.desktop(), Cp("Bitte einen Moment warten."), "",
                     Cp("Das Tagebuch wird gedruckt."));
  lists::PrintResult result;
  store::Status closed;
  bool opened = IsPrinter(record.output_file) ? PrintToPrinter(app, record, result, closed)
                                              : PrintToFile(app, record, result, closed);
  if (!opened) return;
  switch (result.outcome) {
    case lists::PrintOutcome::kDone:
      break;
    case lists::PrintOutcome::kStartDateInvalid:
    case lists::PrintOutcome::kEndDateInvalid:
      ErrorMessage(app, lists::PrintOutcomeMessage(result.outcome));
      break;
    case lists::PrintOutcome::kIoError:
      ShowStoreError(app, Cp(kPrintFailed), result.status);
      return;
  }
  if (!closed.ok()) ShowStoreError(app, Cp(kPrintFailed), closed);
}

}  // namespace velmo
