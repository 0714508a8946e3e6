// The open entry windows: nine numbered slots, opening a day, finding an
// open day, the save commands' enabled state, and the commands that move
// between days. The application owns one DayWindows and passes the journal's
// commands and program messages to it; the entry windows themselves are
// owned by the desktop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "store/calendar.h"
#include "store/journal_state.h"
#include "shared/free_memory.h"
#include "store/status.h"

namespace tk {
class Program;
class View;
}  // namespace tk

namespace velmo {

class EntryWindow;
class RemoteControlDialog;

class DayWindows {
 public:
  static constexpr int kSlots = 9;

  // `program` provides the desktop, message boxes and the command set.
  // `free_memory` gives the figure OpenDay keeps its reserve against.
  DayWindows(tk::Program& program, store::JournalState& journal, FreeMemorySource free_memory);

  // Opens an entry window for the date in the first free slot (1..8, then
  // 9) and brings it to the front. Refuses, with its error box, when all
  // nine slots are in use or memory is short. Does not look for an open
  // window and does not enable the save commands.
  bool OpenDay(const store::Date& date);
  // The window showing the day; with several, the one in the highest slot.
  EntryWindow* FindOpenDay(store::DayNumber day) const;
  // Puts a desktop view in front of all others and focuses it.
  void BringForward(tk::View* view);
  // cmSaveDay and cmSaveAll are enabled and disabled together.
  void EnableSaveCommands(bool enable);
  int OpenCount() const;
  // 1..9; nullptr when empty or when its window has closed.
  EntryWindow* Slot(int number) const;

  // Every open window saves its entry, in slot order (before the lists, the
  // search, the password change and the reorganisation). A failing save
  // shows its error box and stops; its window keeps its text.
  store::Status SaveAll();

  // Program messages the application passes on.
  void WindowClosed(EntryWindow* window);         // cmEntryWindowClosed
  void OpenDayByText(const std::string& text);    // cmOpenDayByText

  // Commands of moving between days.
  void Today();
  void Yesterday();
  void LoadDay();
  void RemoteControl();

  // Where a day list keeps the text of the day it asks to open (the
  // cmOpenDayByText message carries a pointer to it); it lives as long as
  // the application.
  std::string& dayTextToOpen() { return day_text_to_open_; }

  // The remote control while it is on the desktop, else nullptr.
  RemoteControlDialog* remote_control() const;

  // OpenDay refuses a window when FreeMemory() less this reserve is below
  // kWindowBytes (one window with its text buffer).
  static constexpr uint64_t kMemoryReserve = 32767;
  static constexpr uint64_t kWindowBytes = 8359;
  // Replaces the free-memory probe (tests make memory short).
  void SetFreeMemoryProbe(std::function<uint64_t()> probe) { free_memory_ = std::move(probe); }

 private:
  // OpenDay's work; the window opened or nullptr.
  EntryWindow* OpenWindow(const store::Date& date);
  // The slot's window while it is on the desktop. A closed window keeps its
  // slot until cmEntryWindowClosed arrives, but it may already be deleted
  // by then, so nothing is asked of it in between.
  EntryWindow* LiveSlot(int number) const;

  tk::Program& program_;
  store::JournalState& journal_;
  std::array<EntryWindow*, kSlots + 1> slots_{};  // slot 0 unused
  RemoteControlDialog* remote_control_ = nullptr;
  FreeMemorySource free_memory_;
  std::string day_text_to_open_;
};

}  // namespace velmo
