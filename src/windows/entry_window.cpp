#include "windows/entry_window.h"

#include <algorithm>

#include "store/store_format.h"
#include "store/text_crc.h"
#include "toolkit/editor/editor.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/widgets/static_text.h"
#include "codepage/codepage.h"
#include "windows/entry_texts.h"
#include "shared/journal_commands.h"
#include "shared/store_error_box.h"

namespace velmo {
namespace {

// Layout in window coordinates (right and bottom exclusive).
const tk::Rect kEditorBarBounds(70, 4, 71, 18);
const tk::Rect kEditorBounds(1, 4, 70, 18);
const tk::Rect kMoodBarBounds(47, 2, 70, 3);
const tk::Rect kMoodLabelBounds(36, 2, 46, 3);
const tk::Rect kMoodScaleBounds(48, 1, 69, 2);
const tk::Rect kDateHeaderBounds(1, 1, 31, 2);
const tk::Rect kLastEditBounds(1, 2, 31, 3);

constexpr char kMoodScale[] = "-10       0        10";

}  // namespace

MoodBar::MoodBar(const tk::Rect& bounds) : tk::ScrollBar(bounds) {
  setParameters(0, kLowest, kHighest, 1, 1);
}

EntryWindow::EntryWindow(tk::Program& program, int number, const store::Date& date,
                         store::JournalState& journal)
    : tk::Window(tk::Rect(kLeft, kTop, kLeft + kWidth, kTop + kHeight), std::string(), number,
                 tk::WindowScheme::Dialog),
      program_(program),
      journal_(journal) {
  setFlags(tk::window_flag::Move | tk::window_flag::Close);
  // The desktop offers unconsumed focused events to its post-process views:
  // that is how cmDoSaveAll reaches the entry windows behind the focused
  // one. handleEvent lets nothing else through in that pass.
  addOptions(tk::option::PostProcess);

  auto* editor_bar = new tk::ScrollBar(kEditorBarBounds);
  insert(editor_bar);
  editor_ = new tk::Editor(kEditorBounds, nullptr, editor_bar, store::kMaxEntryText);
  // In the dialog colours the editor's usual entries (static text and label)
  // are alike, which would hide a selection; the list's focused colour shows
  // it in every screen mode.
  editor_->setColourIndexes(tk::dialog_colour::StaticText, tk::dialog_colour::ListFocused);
  insert(editor_);
  mood_bar_ = new MoodBar(kMoodBarBounds);
  insert(mood_bar_);
  insert(new tk::Label(kMoodLabelBounds, "Stimmung:", mood_bar_));
  insert(new tk::StaticText(kMoodScaleBounds, kMoodScale));
  date_header_ = new tk::StaticText(kDateHeaderBounds, std::string());
  insert(date_header_);
  last_edit_line_ = new tk::StaticText(kLastEditBounds, std::string());
  insert(last_edit_line_);

  loadDay(date);
  refresh();
}

std::string EntryWindow::currentText() const { return editor_->text(); }

bool EntryWindow::modified() const {
  return store::TextCrc(currentText()) != entry_.text_crc || mood_bar_->value() != entry_.mood;
}

void EntryWindow::loadDay(const store::Date& date) {
  store::EntryRecord record;
  record.date = date;
  store::Status status = store::LoadEntry(journal_.Context(), record);
  if (status.ok()) {
    loaded_ = true;
  } else {
    // Shown empty, but never stored as such: see loaded().
    record = store::EntryRecord();
    record.date = date;
    loaded_ = false;
    const std::string day = "Der Eintrag vom " + TwoDigitDate(date);
    if (store::IsLockedEntry(status)) {
      // Without the key the text is unreadable bytes; saved back as a plain
      // text it could never be deciphered again.
      ShowErrorText(program_, tk::Cp850FromUtf8(
                                  day +
                                  " ist verschlüsselt,\raber es ist kein Passwort gesetzt.\r\r"
                                  "Bitte die VELMO.BIN, die zu diesem Tagebuch\r"
                                  "gehört, zurücklegen und VELMO neu starten."));
    } else if (store::IsDamagedBlock(status)) {
      // Its bytes may be another day's text: none of them is shown.
      ShowErrorText(program_, tk::Cp850FromUtf8(day + " ist beschädigt und wird leer gezeigt.\r" +
                                                status.file_name()));
    } else {
      ShowStoreError(program_, tk::Cp850FromUtf8(day + " konnte nicht gelesen werden."), status);
    }
  }
  record.mood = static_cast<int8_t>(std::clamp<int>(record.mood, MoodBar::kLowest, MoodBar::kHighest));
  entry_ = std::move(record);
  editor_->setText(entry_.text.data(), entry_.text.size());
  mood_bar_->setValue(entry_.mood);
}

store::Status EntryWindow::saveEntry() {
  if (!loaded_ && !modified()) return store::Status::Ok();
  // Saved from a copy, so that a failed save leaves the stored text's CRC
  // and mood as they were and the window counts as modified.
  store::EntryRecord record = entry_;
  record.text = currentText();
  record.mood = static_cast<int8_t>(mood_bar_->value());
  store::Status status = store::SaveEntry(journal_.Context(), record);
  if (!status.ok()) {
    ShowStoreError(program_, tk::Cp850FromUtf8("Der Eintrag vom " + TwoDigitDate(entry_.date) +
                                     " konnte nicht gespeichert werden."),
                   status);
    return status;
  }
  entry_ = std::move(record);
  loaded_ = true;
  return status;
}

bool EntryWindow::settleChanges(bool unattended) {
  if (unattended) {
    // Nobody may be there to answer, and the end must not wait or be
    // refused: what can be saved is saved (a failure has shown its error
    // box), and the rest cannot be helped. A window without changes writes
    // nothing: a second copy of its block and a new last-edit date would
    // claim an edit nobody made.
    if (modified()) (void)saveEntry();
    return true;
  }
  // Deliberately unchecked: a failed save has shown its error box and left
  // the record unchanged, so the comparison below still asks the user.
  if (journal_.settings.auto_save()) (void)saveEntry();
  if (!modified()) return true;
  select();
  tk::Command answer = tk::MessageBox(
      program_,
      tk::Cp850FromUtf8("Die Änderungen dieses Eintrags wurden noch nicht gesichert. Soll "
                        "jetzt gespeichert werden ?"),
      tk::message_box::Confirmation | tk::message_box::YesButton | tk::message_box::NoButton);
  // Only No throws the changes away: Esc and the close icon mean "not
  // now" elsewhere, and here that can only mean keeping the text.
  if (answer != tk::cm::No) {
    // The user wants the text kept: a failed save must not let it go.
    return saveEntry().ok();
  }
  entry_.text = currentText();
  entry_.text_crc = store::TextCrc(entry_.text);
  entry_.mood = static_cast<int8_t>(mood_bar_->value());
  return true;
}

bool EntryWindow::step(int days, int months) {
  std::optional<store::Date> target = store::StepDateIfStorable(entry_.date, days, months);
  if (!target) return false;
  if (!settleChanges()) return false;
  loadDay(*target);
  refresh();
  return true;
}

void EntryWindow::refresh() {
  setTitle(EntryTitle(entry_.date));
  date_header_->setText(DateHeaderText(entry_.date));
  last_edit_line_->setText(LastEditText(entry_.last_edit));
  drawView();
}

void EntryWindow::changeMood(int step) {
  int value = mood_bar_->value() + step;
  if (value >= MoodBar::kLowest && value <= MoodBar::kHighest) mood_bar_->setValue(value);
}

void EntryWindow::handleEvent(tk::Event& event) {
  if (owner() && owner()->phase() == tk::Phase::PostProcess) {
    // Not the focused window: only the save-all message is meant for it.
    // SaveEntry shows its own error box; the message has no one to answer.
    if (event.isProgramMessage() && event.message.command == cmDoSaveAll) (void)saveEntry();
    return;
  }
  if (event.isKey()) {
    switch (event.key.code) {
      case tk::key::KeypadPlus:
      case tk::key::AltPlus:  // for keyboards without a keypad
        changeMood(+1);
        clearEvent(event);
        return;
      case tk::key::KeypadMinus:
      case tk::key::AltMinus:
        changeMood(-1);
        clearEvent(event);
        return;
      case tk::key::Esc:
        // Nothing acts on cancel for an entry window: Esc neither closes it
        // nor reaches the editor.
        clearEvent(event);
        putEvent(tk::Event::Message(tk::ev::Command, tk::cm::Cancel));
        return;
      default:
        break;
    }
  } else if (event.isCommand(tk::cm::Close)) {
    // Whoever sent it, the toolkit closes the focused window on it.
    if (!settleChanges()) {
      clearEvent(event);
      return;
    }
    putEvent(tk::Event::Message(tk::ev::ProgramMessage, cmEntryWindowClosed, this));
    // The toolkit's window handling below closes the window.
  } else if (event.isProgramMessage()) {
    switch (event.message.command) {
      case cmDoSaveDay:
        (void)saveEntry();  // shows its own error box
        clearEvent(event);
        return;
      case cmDoSaveAll:
        // Not consumed: every other entry window saves too. A failure has
        // shown its own error box.
        (void)saveEntry();
        break;
      case cmPrevDay:
        clearEvent(event);
        step(-1, 0);
        return;
      case cmNextDay:
        clearEvent(event);
        step(+1, 0);
        return;
      case cmPrevMonth:
        clearEvent(event);
        step(0, -1);
        return;
      case cmNextMonth:
        clearEvent(event);
        step(0, +1);
        return;
      default:
        break;
    }
  }
  tk::Window::handleEvent(event);
}

bool EntryWindow::valid(tk::Command command) {
  // Asked right after construction: the window was built, nothing to settle.
  if (command == tk::cm::Valid) return tk::Window::valid(command);
  return settleChanges(command == cmUnattendedQuit);
}

}  // namespace velmo
