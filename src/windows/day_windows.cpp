/*
 * Tracks the day entry windows in numbered slots 1 to kSlots, and opens, finds, saves and brings
 * them forward for the journal's commands. A slot's pointer can outlast its window, so LiveSlot
 * uses it only while the window is still among the desktop's subviews; WindowClosed clears a slot
 * when it is told. OpenDayByText, Today, Yesterday and LoadDay enable the save commands once a
 * window is open or brought forward, and the last close disables them. The remote control dialog
 * is tracked the same way, through a pointer checked against the live views.
 */
#include "windows/day_windows.h"

#include "toolkit/core/data_record.h"
#include "toolkit/core/desktop.h"
#include "toolkit/widgets/message_box.h"
#include "toolkit/core/program.h"
#include "codepage/codepage.h"
#include "windows/date_dialog.h"
#include "windows/entry_window.h"
#include "shared/free_memory.h"
#include "shared/journal_commands.h"
#include "windows/remote_control_dialog.h"

namespace velmo {
namespace {

void ErrorBox(tk::Program& program, const char* utf8) {
  tk::MessageBox(program, tk::Cp850FromUtf8(utf8),
                 tk::message_box::Error | tk::message_box::OKButton);
}

}  // namespace

DayWindows::DayWindows(tk::Program& program, store::JournalState& journal,
                       FreeMemorySource free_memory)
    : program_(program), journal_(journal), free_memory_(std::move(free_memory)) {}

bool DayWindows::OpenDay(const store::Date& date) { return OpenWindow(date) != nullptr; }

EntryWindow* DayWindows::OpenWindow(const store::Date& date) {
  int slot = 0;
  // Picks the lowest free slot number; 0 is left when all kSlots slots are taken.
  for (int number = 1; number < kSlots && slot == 0; ++number) {
    if (!slots_[number]) slot = number;
  }
  if (slot == 0 && !slots_[kSlots]) slot = kSlots;
  if (slot == 0) {
    ErrorBox(program_, "Bitte zuerst ein Tagebuch-Fenster schließen.");
    return nullptr;
  }
  // The reserve plus one window's bytes must be free, or no window is built.
  if (free_memory_() < kMemoryReserve + kWindowBytes) {
    ErrorBox(program_, "Leider ist kein Speicher für ein weiteres Fenster vorhanden.");
    return nullptr;
  }
  if (!program_.desktop()) return nullptr;
  auto* window = new EntryWindow(program_, slot, date, journal_);
  // The slot is filled before insertion; WindowClosed empties it again.
  slots_[slot] = window;
  // Inserted directly: the toolkit's insertWindow would ask valid(), which
  // for an entry window means nothing more than that it was built.
  program_.desktop()->insert(window);
  return window;
}

EntryWindow* DayWindows::LiveSlot(int number) const {
  EntryWindow* window = slots_[number];
  if (!window || !program_.desktop()) return nullptr;
  // A slot's pointer is used only while the window is still a desktop subview, since a window can
  // be gone while its slot still holds it.
  for (tk::View* view : program_.desktop()->subviews()) {
    if (view == window) return window;
  }
  return nullptr;
}

EntryWindow* DayWindows::FindOpenDay(store::DayNumber day) const {
  EntryWindow* found = nullptr;
  for (int number = 1; number <= kSlots; ++number) {
    EntryWindow* window = LiveSlot(number);
    // If two slots show the same day, the higher-numbered one is returned, because later matches
    // overwrite found.
    if (window && window->dayNumber() == day) found = window;
  }
  return found;
}

void DayWindows::BringForward(tk::View* view) {
  if (!view) return;
  view->makeFirst();
  view->select();
}

void DayWindows::EnableSaveCommands(bool enable) {
  // The command set is copied, changed and then set back as a whole.
  tk::CommandSet commands = program_.commands();
  if (enable) {
    commands.enable(cmSaveDay);
    commands.enable(cmSaveAll);
  } else {
    commands.disable(cmSaveDay);
    commands.disable(cmSaveAll);
  }
  program_.setCommands(commands);
}

int DayWindows::OpenCount() const {
  int count = 0;
  for (int number = 1; number <= kSlots; ++number) {
    // Counts filled slots without the LiveSlot check.
    if (slots_[number]) ++count;
  }
  return count;
}

EntryWindow* DayWindows::Slot(int number) const {
  if (number < 1 || number > kSlots) return nullptr;
  return LiveSlot(number);
}

store::Status DayWindows::SaveAll() {
  for (int number = 1; number <= kSlots; ++number) {
    EntryWindow* window = LiveSlot(number);
    if (!window) continue;
    // Stops at the first failure and returns it, leaving windows in later slots unsaved.
    store::Status status = window->saveEntry();
    if (!status.ok()) return status;
  }
  return store::Status::Ok();
}

void DayWindows::WindowClosed(EntryWindow* window) {
  for (int number = 1; number <= kSlots; ++number) {
    if (slots_[number] == window) slots_[number] = nullptr;
  }
  // Closing the last window disables both save commands.
  if (OpenCount() == 0) EnableSaveCommands(false);
}

void DayWindows::OpenDayByText(const std::string& text) {
  // An open window for the same day is reused instead of opening a second one.
  store::Date date = store::ParseDate(text);
  if (EntryWindow* open = FindOpenDay(store::DayNumberOf(date))) {
    BringForward(open);
    EnableSaveCommands(true);
  } else if (OpenDay(date)) {
    EnableSaveCommands(true);
  }
}

void DayWindows::Today() {
  const store::Date& today = journal_.today;
  if (EntryWindow* open = FindOpenDay(store::DayNumberOf(today))) {
    BringForward(open);
    EnableSaveCommands(true);
  } else if (OpenDay(today)) {
    EnableSaveCommands(true);
  }
}

void DayWindows::Yesterday() {
  const store::Date& today = journal_.today;
  // A step, not "day number - 1": on 1 March 2100 that would name a 29
  // February the calendar does not have.
  const store::Date yesterday = store::StepDate(today, -1, 0);
  if (EntryWindow* open = FindOpenDay(store::DayNumberOf(yesterday))) {
    BringForward(open);
    EnableSaveCommands(true);
  } else if (EntryWindow* opened = OpenWindow(today)) {
    // Through today's window, so that its changes are settled on the way.
    opened->step(-1, 0);
    EnableSaveCommands(true);
  }
}

void DayWindows::LoadDay() {
  tk::DataRecord record{std::string()};
  // The record starts with an empty text, so the date field opens empty.
  if (program_.executeDialog(new DateDialog(), &record) != tk::cm::OK) return;
  store::Date date = store::ParseDate(record.text(0));
  // A day past what the year files can record counts as invalid too.
  if (!store::IsStorableDate(date)) {
    ErrorBox(program_, "Das Datum ist ungültig !");
    return;
  }
  // No open window for this date is looked up here; OpenDay always tries to build a new one.
  if (OpenDay(date)) EnableSaveCommands(true);
}

RemoteControlDialog* DayWindows::remote_control() const {
  if (!program_.desktop()) return nullptr;
  // Looked up among the live views only: a closed one has been deleted.
  for (tk::View* view : program_.desktop()->subviews()) {
    // The kept pointer is used only when it still matches a live subview.
    if (view == remote_control_) return dynamic_cast<RemoteControlDialog*>(view);
  }
  return nullptr;
}

void DayWindows::RemoteControl() {
  if (RemoteControlDialog* open = remote_control()) {
    BringForward(open);
    return;
  }
  if (!program_.desktop()) return;
  // Inserted directly, and its pointer kept so that remote_control() can find it later.
  remote_control_ = new RemoteControlDialog();
  program_.desktop()->insert(remote_control_);
}

}  // namespace velmo
