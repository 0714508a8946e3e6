/*
 * Root group of the application. It sizes itself to the terminal, builds desktop, status line and
 * menu bar through overridable hooks, and runs the top modal loop. getEvent takes queued events
 * before terminal input, which readTerminal turns into key and mouse events with double-click and
 * auto-repeat timing. An interrupt or the end of input cancels the inner modal loops one per call,
 * then asks the top level to quit, and forces the quit if it is refused. Drawing is flushed at
 * waits or at unlock, and removed views are deleted later, according to the modal depth at which
 * they were removed.
 */
#include "toolkit/core/program.h"

#include <algorithm>
#include <cstdio>

#include "toolkit/core/desktop.h"
#include "toolkit/core/menu_bar.h"
#include "toolkit/core/status_line.h"

namespace tk {
namespace {

constexpr int kWaitMilliseconds = 50;
// Measured from press to press, as desktop systems do by default.
constexpr uint64_t kDoubleClickMilliseconds = 500;
// A held mouse button repeats only after this delay, then at every wait.
constexpr uint64_t kAutoRepeatDelayMilliseconds = 400;
constexpr uint64_t kAutoRepeatMilliseconds = 50;
// After the input ended, a top-level quit that the windows refuse this many
// times is forced, so a scripted run always ends.
constexpr int kEndsBeforeForcedQuit = 3;
// How long the status line names a refused character: long enough to read
// it, also when it came in the middle of a pasted text.
constexpr uint64_t kNoteMilliseconds = 4000;

}  // namespace

Program::Program(Terminal& terminal)
    : Group(Rect(0, 0, terminal.columns(), terminal.rows())),
      terminal_(terminal),
      screen_mode_(ScreenModeFor(terminal.colourCount())) {
  state_ = state::Visible | state::Selected | state::Focused | state::Active;
  options_ = 0;
}

Program::~Program() {
  // Deletes what is due at the current depth, then the rest unconditionally.
  collectGarbage();
  for (const Doomed& doomed : doomed_) delete doomed.view;
  doomed_.clear();
}

void Program::setUp() {
  if (set_up_) return;
  set_up_ = true;
  Rect whole = extent();
  Rect desk = whole;
  // setUp always leaves a row for a bar and a status line, even when the hooks return none;
  // layOutParts later shrinks only for parts that exist.
  desk.a.y += 1;
  desk.b.y -= 1;
  Rect bar(0, 0, whole.b.x, 1);
  Rect status(0, whole.b.y - 1, whole.b.x, whole.b.y);
  desktop_ = initDesktop(desk);
  if (desktop_) insert(desktop_);
  status_line_ = initStatusLine(status);
  if (status_line_) insert(status_line_);
  menu_bar_ = initMenuBar(bar);
  if (menu_bar_) insert(menu_bar_);
}

Desktop* Program::initDesktop(const Rect& bounds) { return new Desktop(bounds); }
// By default there is no menu bar and no status line; a derived program overrides these hooks.
MenuBar* Program::initMenuBar(const Rect& bounds) {
  (void)bounds;
  return nullptr;
}
StatusLine* Program::initStatusLine(const Rect& bounds) {
  (void)bounds;
  return nullptr;
}

Command Program::run() {
  setUp();
  setState(state::Modal, true);
  // The program is the bottom of the modal stack, so topModal() == this means no dialog is
  // running.
  pushModal(this);
  redraw();
  Command result = execute();
  popModal();
  setState(state::Modal, false);
  return result;
}

// --- events -------------------------------------------------------------------------

void Program::getEvent(Event& event) {
  // Reset first, so every path that returns without filling it yields an empty event.
  event = Event();
  // Runs at each fetch, when the handlers of the previous event have returned.
  collectGarbage();
  if (ending_) {
    // Nobody may be there to answer: whatever asks ends with cancel, and the
    // loops below the top end one after the other without a wait.
    View* modal = topModal();
    // Ends one inner modal view per call; each returns to its caller's loop, which asks again.
    if (modal && modal != this) {
      modal->endModal(cm::Cancel);
      return;
    }
    // The top level already got the interrupt command once and is still running, so it refused the
    // quit.
    if (interrupt_delivered_) {
      // The top level asks again: the quit was refused. It must not be, or
      // the program would run on without its terminal.
      force_quit_ = true;
      endModal(cm::Quit);
      return;
    }
    interrupt_delivered_ = true;
    event = Event::Message(ev::Command, interruptCommand());
  } else if (!pending_.empty()) {
    event = pending_.front();
    pending_.pop_front();
  } else {
    readTerminal(event);
  }
  // Converts the click to local coordinates to test whether it lies on the status line.
  if (status_line_ && status_line_->visible() &&
      (event.isKey() || (event.what == ev::MouseDown &&
                         status_line_->bounds().contains(makeLocal(event.mouse.where))))) {
    status_line_->handleEvent(event);
  }
}

void Program::readTerminal(Event& event) {
  // Any wait for input ends the first-frame hold, so the flush below can happen.
  first_frame_pending_ = false;
  if (written_) flushScreen();
  TerminalInput input = terminal_.waitInput(kWaitMilliseconds);
  input_time_ = input.milliseconds;
  // Checked on every read, timeouts included, so the note goes within about one wait after its
  // deadline.
  if (note_until_ != 0 && input.milliseconds >= note_until_) {
    note_until_ = 0;
    if (status_line_) status_line_->clearNote();
  }
  switch (input.kind) {
    case InputKind::Refused:
      refuseCharacter(input.character);
      return;
    case InputKind::None:
      if (buttons_held_) {
        // Press at 1000 ms sets the first repeat to 1400; timeouts before then yield nothing,
        // later ones yield MouseAuto every 50 ms.
        if (input.milliseconds < next_auto_time_) return;
        next_auto_time_ = input.milliseconds + kAutoRepeatMilliseconds;
        event.what = ev::MouseAuto;
        event.mouse.where = last_mouse_;
        event.mouse.buttons = buttons_held_;
      } else {
        idle();
      }
      return;
    case InputKind::Key:
      event.what = ev::KeyDown;
      event.key = {input.key.code, input.key.modifiers};
      return;
    case InputKind::Mouse: {
      const MouseInput& m = input.mouse;
      event.mouse.where = {m.x, m.y};
      event.mouse.modifiers = m.modifiers;
      last_mouse_ = {m.x, m.y};
      switch (m.action) {
        case MouseAction::Press:
          event.what = ev::MouseDown;
          buttons_held_ |= m.buttons;
          next_auto_time_ = input.milliseconds + kAutoRepeatDelayMilliseconds;
          event.mouse.buttons = m.buttons;
          // Presses at 1000 and 1300 ms on the same cell make a double click; the time is reset,
          // so a third press starts a new pair.
          if (last_press_time_ != 0 && input.milliseconds - last_press_time_ <= kDoubleClickMilliseconds &&
              last_press_where_ == event.mouse.where) {
            event.mouse.doubleClick = true;
            last_press_time_ = 0;
          } else {
            last_press_time_ = input.milliseconds;
            last_press_where_ = event.mouse.where;
          }
          break;
        case MouseAction::Release:
          event.what = ev::MouseUp;
          event.mouse.buttons = m.buttons;
          // A release clears every held button, not only the released one.
          buttons_held_ = 0;
          break;
        case MouseAction::Move:
          event.what = ev::MouseMove;
          // Reports the held buttons, so a move with a button down is a drag.
          event.mouse.buttons = buttons_held_;
          break;
        case MouseAction::WheelUp:
        case MouseAction::WheelDown:
          event.what = ev::MouseWheel;
          event.mouse.wheel = m.action == MouseAction::WheelUp ? Wheel::Up : Wheel::Down;
          break;
      }
      return;
    }
    case InputKind::Resize:
      // Goes through the changeBounds override, so the parts are laid out again before the full
      // redraw.
      changeBounds(Rect(0, 0, terminal_.columns(), terminal_.rows()));
      redraw();
      return;
    case InputKind::Interrupt:
      // From now on getEvent no longer reads the terminal.
      ending_ = true;
      buttons_held_ = 0;
      return;
    case InputKind::EndOfInput: {
      input_ended_ = true;
      buttons_held_ = 0;
      View* modal = topModal();
      if (modal && modal != this) {
        modal->endModal(cm::Cancel);
        return;
      }
      // The first three top-level ends send a quit that windows may refuse; the fourth forces it.
      if (++top_level_ends_ > kEndsBeforeForcedQuit) {
        force_quit_ = true;
        endModal(cm::Quit);
        return;
      }
      event = Event::Message(ev::Command, cm::Quit);
      return;
    }
  }
}

void Program::refuseCharacter(char32_t character) {
  terminal_.beep();
  if (!status_line_) return;
  char code[16];
  // At least four hex digits, e.g. U+00E9 or U+1F600; 16 bytes hold any 32-bit value.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  status_line_->showNote(std::string("Zeichen ") + code + " ist im Zeichensatz nicht vorhanden");
  note_until_ = input_time_ + kNoteMilliseconds;
  // 0 means no note, so a deadline that wrapped to 0 becomes 1.
  if (note_until_ == 0) note_until_ = 1;
}

void Program::idle() {
  if (status_line_) status_line_->update();
}

void Program::handleEvent(Event& event) {
  if (event.isKey() && desktop_) {
    for (int number = 1; number <= 9; ++number) {
      if (event.key.code == key::AltDigit(number)) {
        // Alt+1..9 goes only to the desktop's windows; the event is consumed if one answers, and
        // is never passed on to the group either way.
        if (Message(desktop_, ev::Broadcast, cm::SelectWindowNumber, nullptr, number)) {
          clearEvent(event);
        }
        return;
      }
    }
  }
  Group::handleEvent(event);
  // A quit that no child consumed ends the top loop.
  if (event.isCommand(cm::Quit)) {
    endModal(cm::Quit);
    clearEvent(event);
  }
}

bool Program::valid(Command command) {
  // A forced quit ignores the windows' refusal.
  if (force_quit_) return true;
  return Group::valid(command);
}

const Palette& Program::palette() const { return StandardApplicationPalette(screen_mode_); }

uint16_t Program::currentHelpContext() const {
  if (menu_help_active_) return menu_help_context_;
  return Group::currentHelpContext();
}

void Program::changeBounds(const Rect& bounds) {
  Group::changeBounds(bounds);
  layOutParts();
}

void Program::layOutParts() {
  Rect whole = extent();
  // Unlike setUp, the desktop shrinks only for the parts that exist.
  if (menu_bar_) menu_bar_->changeBounds(Rect(0, 0, whole.b.x, 1));
  if (status_line_) status_line_->changeBounds(Rect(0, whole.b.y - 1, whole.b.x, whole.b.y));
  if (desktop_) {
    Rect desk = whole;
    if (menu_bar_) desk.a.y += 1;
    if (status_line_) desk.b.y -= 1;
    desktop_->changeBounds(desk);
  }
}

// --- windows and dialogs -----------------------------------------------------------------

View* Program::insertWindow(View* window) {
  if (!window) return nullptr;
  // Takes ownership: an invalid window, or one with no desktop to hold it, is deleted.
  if (!window->valid(cm::Valid) || !desktop_) {
    delete window;
    return nullptr;
  }
  desktop_->insert(window);
  return window;
}

Command Program::executeDialog(View* dialog, DataRecord* data) {
  if (!dialog) return cm::Cancel;
  if (!dialog->valid(cm::Valid)) {
    delete dialog;
    return cm::Cancel;
  }
  if (data) dialog->setData(*data);
  Group* host = desktop_ ? static_cast<Group*>(desktop_) : this;
  Command result = host->execView(dialog);
  // The record is read back before the dialog is deleted, unless the dialog was cancelled.
  if (data && result != cm::Cancel) dialog->getData(*data);
  delete dialog;
  return result;
}

// --- commands --------------------------------------------------------------------------

void Program::setCommands(const CommandSet& commands) {
  if (commands == commands_) return;
  commands_ = commands;
  // The redraws and the broadcast go to the terminal in one flush at unlockDraw.
  lockDraw();
  if (menu_bar_) menu_bar_->drawView();
  if (status_line_) status_line_->drawView();
  Message(this, ev::Broadcast, cm::CommandSetChanged);
  unlockDraw();
}

// --- drawing --------------------------------------------------------------------------

void Program::redraw() { drawView(); }

void Program::unlockDraw() {
  // An unbalanced unlock does not go below 0; reaching 0 requests the flush.
  if (draw_lock_ > 0) --draw_lock_;
  if (draw_lock_ == 0) requestFlush();
}

void Program::flushScreen() {
  // The cursor belongs to the innermost current view.
  View* view = this;
  while (Group* group = dynamic_cast<Group*>(view)) {
    if (!group->current()) break;
    view = group->current();
  }
  CursorShape shape = CursorShape::Hidden;
  Point where{0, 0};
  // Otherwise the cursor is hidden at (0, 0).
  if (view != this && view->getState(state::CursorVisible) && view->exposed()) {
    Point c = view->cursor();
    if (view->extent().contains(c)) {
      where = view->makeGlobal(c);
      shape = view->getState(state::CursorBlock) ? CursorShape::Block : CursorShape::Underline;
    }
  }
  terminal_.setCursor(where.x, where.y, shape);
  terminal_.flush();
  written_ = false;
}

void Program::deleteLater(View* view) {
  // Records the modal depth at which the view was removed.
  if (view) doomed_.push_back({view, modal_stack_.size()});
}

void Program::collectGarbage() {
  // A view is deleted only from a loop at the modal depth where it was
  // destroyed or outside it: deeper loops may run while its handler is
  // still on the stack.
  size_t depth = modal_stack_.size();
  // Entries removed at a shallower depth stay; one removed inside a dialog at depth 2 is deleted
  // once the loop runs at depth 2 or less, not while a nested dialog at depth 3 runs.
  auto keep = std::stable_partition(doomed_.begin(), doomed_.end(),
                                    [depth](const Doomed& d) { return d.depth < depth; });
  // Taken out of doomed_ before any destructor runs.
  std::vector<Doomed> ready(keep, doomed_.end());
  doomed_.erase(keep, doomed_.end());
  for (const Doomed& d : ready) delete d.view;
}

}  // namespace tk
