// The window that shows and edits one day: a date header, the date of the
// last change, the mood control and the entry's text. It loads and stores
// its entry itself, decides by itself whether the entry has unsaved changes
// (by the text's CRC and the mood, never by the editor's own records), and
// settles them before it closes, moves to another day or the program ends.
//
// A window whose load failed shows an empty day but is marked as not
// loaded: it never writes that empty day over the stored entry on its own
// (no auto-save, no save command) until the user has typed or moved the
// mood; then what the user made is saved like any other change.
#pragma once

#include <string>

#include "store/calendar.h"
#include "store/journal_state.h"
#include "store/journal_store.h"
#include "store/status.h"
#include "store/store_format.h"
#include "toolkit/core/scroll_bar.h"
#include "toolkit/core/window.h"

namespace tk {
class Editor;
class Program;
class StaticText;
}  // namespace tk

namespace velmo {

// The mood control: a horizontal scroll bar from -10 to 10 that never takes
// the focus (the arrow keys stay with the editor).
class MoodBar : public tk::ScrollBar {
 public:
  static constexpr int kLowest = store::kMinMood;
  static constexpr int kHighest = store::kMaxMood;
  explicit MoodBar(const tk::Rect& bounds);
};

class EntryWindow : public tk::Window {
 public:
  static constexpr int kWidth = 72;
  static constexpr int kHeight = 19;
  static constexpr int kLeft = 4;
  static constexpr int kTop = 1;

  // Builds the window for slot `number` and loads the day. A failed load is
  // shown in an error box; the window then holds an empty, not loaded day.
  // `program` shows the window's error boxes and questions, also those of
  // the first load, which runs before the window is inserted.
  EntryWindow(tk::Program& program, int number, const store::Date& date,
              store::JournalState& journal);

  const store::Date& date() const { return entry_.date; }
  store::DayNumber dayNumber() const { return store::DayNumberOf(entry_.date); }
  const store::EntryRecord& entry() const { return entry_; }
  tk::Editor* editor() const { return editor_; }
  MoodBar* moodBar() const { return mood_bar_; }
  // False after a load that failed, until the user changes something or a
  // save succeeds.
  bool loaded() const { return loaded_; }

  // Text or mood differ from what was last loaded or saved.
  bool modified() const;
  // Stores the editor's text and the mood. A failure is shown in an error
  // box and changes nothing: the window keeps its text and stays modified.
  // A not loaded, unchanged window stores nothing (and reports success).
  store::Status saveEntry();
  // Saves (auto-save, or an unattended end) or asks about unsaved changes.
  // True when the window may go on (close, step, end); false only when a
  // save that the user wanted failed, so that nothing typed is lost.
  bool settleChanges(bool unattended = false);
  // Settles the changes and shows the day `days` and `months` away. A step
  // whose result could not be stored (before 1978, past day 65535) does not
  // happen; nor does one whose settling failed. True when it moved.
  bool step(int days, int months);
  // Rebuilds the title and both header lines from the entry and redraws.
  void refresh();

  void handleEvent(tk::Event& event) override;
  // The toolkit asks before the window closes and before the program ends.
  bool valid(tk::Command command) override;

 private:
  void loadDay(const store::Date& date);
  std::string currentText() const;
  void changeMood(int step);

  tk::Program& program_;
  store::JournalState& journal_;
  store::EntryRecord entry_;
  bool loaded_ = true;
  tk::Editor* editor_ = nullptr;
  MoodBar* mood_bar_ = nullptr;
  tk::StaticText* date_header_ = nullptr;
  tk::StaticText* last_edit_line_ = nullptr;
};

}  // namespace velmo
