// The program: the root group that owns the terminal, the event loop, the
// command set and the application's three parts (menu bar, desktop, status
// line). Derive from it, override the init hooks to build the menu bar and
// the status line, call setUp() (run() does so when it was not called), and
// run().
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "toolkit/core/clipboard.h"
#include "toolkit/core/group.h"
#include "toolkit/terminal/terminal.h"

namespace tk {

class Desktop;
class MenuBar;
class StatusLine;

class Program : public Group {
 public:
  explicit Program(Terminal& terminal);
  ~Program() override;

  // Builds desktop, menu bar and status line through the init hooks; runs
  // only once.
  void setUp();
  // Draws everything and runs the event loop until quit; returns the
  // command that ended it.
  Command run();

  Terminal& terminal() { return terminal_; }
  ScreenMode screenMode() const { return screen_mode_; }
  Desktop* desktop() const { return desktop_; }
  MenuBar* menuBar() const { return menu_bar_; }
  StatusLine* statusLine() const { return status_line_; }

  // --- events ------------------------------------------------------------------
  // Takes the next event: queued events first, then the terminal (waiting up
  // to 50 ms; a timeout runs idle() and yields no event). Keys and clicks on
  // the status line are offered to it first.
  virtual void getEvent(Event& event);
  // Queues an event; it is taken before new input, in the order put.
  void putEvent(const Event& event) { pending_.push_back(event); }
  // Runs on every timeout of the wait for input.
  virtual void idle();
  // A typed or pasted character that no text can hold (no code page byte
  // and no plain form): the terminal beeps and the status line names it,
  // "Zeichen U+1F600 ist im Zeichensatz nicht vorhanden", for a few seconds
  // (a later one replaces it).
  virtual void refuseCharacter(char32_t character);
  // The command an interrupt (SIGINT, SIGTERM, SIGHUP, the terminal lost)
  // becomes at the top level; modal views in between end with cancel first.
  // From then on no input is read: every modal view, also one opened later,
  // ends with cancel at once, and a quit that is refused is forced.
  virtual Command interruptCommand() const { return cm::Quit; }
  // True once an interrupt asked the program to end.
  bool endRequested() const { return ending_; }
  // True once no more input will come: the terminal reported the end of
  // its input (scripted tests), or the program is ending.
  bool inputEnded() const { return input_ended_ || ending_; }

  void handleEvent(Event& event) override;
  bool valid(Command command) override;
  const Palette& palette() const override;
  uint16_t currentHelpContext() const override;
  void changeBounds(const Rect& bounds) override;

  // --- windows and dialogs -------------------------------------------------------
  // Inserts a window into the desktop when it is valid (built correctly);
  // otherwise deletes it and returns nullptr.
  View* insertWindow(View* window);
  // Runs a dialog modally on the desktop with a data record (loaded before,
  // read back unless the result is cancel) and deletes it; an invalid
  // dialog yields cancel.
  Command executeDialog(View* dialog, DataRecord* data = nullptr);
  template <typename T>
  Command executeDialog(std::unique_ptr<T> dialog, DataRecord* data = nullptr) {
    return executeDialog(static_cast<View*>(dialog.release()), data);
  }

  // --- commands ------------------------------------------------------------------
  const CommandSet& commands() const { return commands_; }
  bool commandEnabled(Command command) const { return commands_.has(command); }
  // Changes the command set; menu bar, status line and every view that
  // depends on it are redrawn at once.
  void setCommands(const CommandSet& commands);

  // The clipboard that every editor of this program shares.
  Clipboard& clipboard() { return clipboard_; }

  // --- drawing ---------------------------------------------------------------------
  // Redraws the whole screen.
  void redraw();
  uint8_t shadowAttribute() const { return ShadowAttribute(screen_mode_); }
  // Drawing that happens between lockDraw and unlockDraw reaches the
  // terminal in one flush.
  void lockDraw() { ++draw_lock_; }
  void unlockDraw();
  // Places the terminal cursor at the focused view's cursor and flushes.
  void flushScreen();
  // Flushes now, or when the drawing in progress is done.
  void requestFlush() {
    if (draw_lock_ == 0 && !first_frame_pending_) {
      flushScreen();
    } else {
      written_ = true;
    }
  }
  // The first screen is built before it is shown: from now on nothing drawn
  // is flushed until the first wait for input or showFirstFrame. For a
  // program's start, before its first views go in.
  void holdFirstFrame() { first_frame_pending_ = true; }
  // Shows what has been drawn so far (before work that shows its own
  // progress without waiting for input); no-op once the first frame is out.
  void showFirstFrame() {
    if (!first_frame_pending_) return;
    first_frame_pending_ = false;
    if (written_ && draw_lock_ == 0) flushScreen();
  }
  // Notes that cells were written; the next wait for input flushes them if
  // nothing else did (a view drawn directly, like a clock from idle()).
  void markWritten() { written_ = true; }

  // --- used by the toolkit's own views -------------------------------------------------
  // Deletes a removed view once the event that removed it is done.
  void deleteLater(View* view);
  // While a menu is open, its highlighted item's help context applies.
  void setMenuHelpContext(bool active, uint16_t context = 0) {
    menu_help_active_ = active;
    menu_help_context_ = context;
  }
  // The innermost modal view.
  View* topModal() const { return modal_stack_.empty() ? nullptr : modal_stack_.back(); }
  void pushModal(View* view) { modal_stack_.push_back(view); }
  void popModal() {
    if (!modal_stack_.empty()) modal_stack_.pop_back();
  }

 protected:
  // Hooks that build the parts; each gets the rectangle the part belongs in
  // and may return nullptr for none.
  virtual Desktop* initDesktop(const Rect& bounds);
  virtual MenuBar* initMenuBar(const Rect& bounds);
  virtual StatusLine* initStatusLine(const Rect& bounds);

 private:
  void readTerminal(Event& event);
  void layOutParts();
  void collectGarbage();

  Terminal& terminal_;
  ScreenMode screen_mode_;
  CommandSet commands_;
  Clipboard clipboard_;
  std::deque<Event> pending_;
  Desktop* desktop_ = nullptr;
  MenuBar* menu_bar_ = nullptr;
  StatusLine* status_line_ = nullptr;
  bool set_up_ = false;
  std::vector<View*> modal_stack_;
  struct Doomed {
    View* view;
    size_t depth;
  };
  std::vector<Doomed> doomed_;
  int draw_lock_ = 0;
  bool written_ = false;
  // Set by holdFirstFrame: everything drawn waits for the first wait for
  // input (or showFirstFrame), so that the first screen goes out as one
  // update instead of one for each view.
  bool first_frame_pending_ = false;
  bool menu_help_active_ = false;
  uint16_t menu_help_context_ = 0;
  // When the status line's note of a refused character goes (0: none shown).
  uint64_t note_until_ = 0;
  uint64_t input_time_ = 0;
  bool input_ended_ = false;
  int top_level_ends_ = 0;
  bool force_quit_ = false;
  bool ending_ = false;
  bool interrupt_delivered_ = false;
  // Mouse state for double clicks and auto-repeat.
  uint8_t buttons_held_ = 0;
  // When the held button next repeats: the first repeat waits for the hold
  // delay after the press, so that a click is one step.
  uint64_t next_auto_time_ = 0;
  Point last_mouse_;
  uint64_t last_press_time_ = 0;
  Point last_press_where_{-1, -1};
};

}  // namespace tk
