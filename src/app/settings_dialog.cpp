/*
 * Builds the settings dialog and converts between store::Settings and its data record: field 0 is
 * the flag bits of the check boxes, field 1 is the page-lines text, in the order the two are
 * inserted. EditSettings fills a record from the settings, runs the dialog on it and writes the
 * record back afterwards.
 */
#include "app/settings_dialog.h"

#include "shared/next_field_input_line.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/check_boxes.h"
#include "toolkit/core/program.h"
#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"

namespace velmo {
namespace {

// Caps both what the input line accepts and what ApplySettingsRecord keeps, so a longer text such
// as "1234" is stored as "123".
constexpr int kLinesPerPageLength = 3;

}  // namespace

std::unique_ptr<tk::Dialog> SettingsDialog() {
  auto dialog = std::make_unique<tk::Dialog>(tk::Rect(22, 6, 57, 17),
                                             tk::Cp850FromUtf8("Tagebuch-Einstellungen"));
  dialog->addOptions(tk::option::Centred);
  auto* flags = new tk::CheckBoxes(tk::Rect(3, 2, 32, 5),
                                   {tk::Cp850FromUtf8("~K~ompression verwenden"),
                                    tk::Cp850FromUtf8("~R~eorganisation bei Ende"),
                                    tk::Cp850FromUtf8("~A~utomatisch speichern")});
  dialog->insert(flags);
  auto* lines = new NextFieldInputLine(tk::Rect(27, 6, 32, 7), kLinesPerPageLength);
  dialog->insert(lines);
  dialog->insert(
      new tk::Label(tk::Rect(3, 6, 26, 7), tk::Cp850FromUtf8("~Z~eilen pro Druckseite:"), lines));
  dialog->insert(new tk::Button(tk::Rect(4, 8, 16, 10), "~O~k", tk::cm::OK));
  dialog->insert(new tk::Button(tk::Rect(19, 8, 31, 10), "~C~ancel", tk::cm::Cancel));
  flags->select();
  return dialog;
}

tk::DataRecord SettingsRecord(const store::Settings& settings) {
  return tk::DataRecord{settings.Flags, settings.LinesPerPage};
}

void ApplySettingsRecord(const tk::DataRecord& record, store::Settings& settings) {
  // Masking keeps only the three known flag bits; any other bit in the record's number is dropped.
  settings.Flags = record.number(0) & (store::Settings::kUseCompression |
                                       store::Settings::kAutoReorg | store::Settings::kAutoSave);
  settings.LinesPerPage = record.text(1).substr(0, kLinesPerPageLength);
}

void EditSettings(tk::Program& program, store::Settings& settings) {
  tk::DataRecord record = SettingsRecord(settings);
  // Any ending command other than Cancel applies the edited record; Cancel leaves the settings
  // untouched.
  if (program.executeDialog(SettingsDialog(), &record) != tk::cm::Cancel) {
    ApplySettingsRecord(record, settings);
  }
}

}  // namespace velmo
