#include "toolkit/terminal/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "toolkit/terminal/colour_map.h"
#include "toolkit/terminal/key_decoder.h"
#include "toolkit/terminal/terminal_signals.h"

namespace tk {
namespace {

// How long the rest of an escape sequence may take to arrive before a lone
// ESC counts as the Esc key. Terminals send a sequence in one write, so a
// short wait keeps Esc snappy.
constexpr int kEscapeDelayMilliseconds = 50;

// xterm mouse reporting: presses and releases, motion while a button is
// held, coordinates in the SGR form (no limit at column 223).
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

uint64_t NowMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

// A terminfo string capability, or empty when the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Stand-ins from the terminal's line-drawing set for glyphs that the
// locale cannot show (a terminal without UTF-8).
struct LineDrawing {
  char32_t glyph;
  char alternate;
};

constexpr LineDrawing kLineDrawing[] = {
    {U'─', 'q'}, {U'│', 'x'}, {U'┌', 'l'}, {U'┐', 'k'}, {U'└', 'm'}, {U'┘', 'j'},
    {U'├', 't'}, {U'┤', 'u'}, {U'┬', 'w'}, {U'┴', 'v'}, {U'┼', 'n'}, {U'═', 'q'},
    {U'║', 'x'}, {U'╔', 'l'}, {U'╗', 'k'}, {U'╚', 'm'}, {U'╝', 'j'}, {U'╟', 't'},
    {U'╢', 'u'}, {U'╤', 'w'}, {U'╧', 'v'}, {U'░', 'a'}, {U'▒', 'a'}, {U'▓', 'a'},
    {U'█', '0'}, {U'·', '~'}, {U'■', '0'},
};

class CursesTerminal final : public Terminal {
 public:
  ~CursesTerminal() override { close(); }

  bool open(std::string* error);
  void close();

  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  int colourCount() const override { return colours_; }
  void writeCells(int x, int y, const Cell* cells, int count) override;
  void setCursor(int x, int y, CursorShape shape) override;
  void flush() override;
  TerminalInput waitInput(int timeout_ms) override;
  void suspend() override;
  void beep() override;

 private:
  void enterModes();
  void leaveModes();
  void takeSize();
  void takeBack();
  bool signalInput(TerminalInput& input);
  void lose();
  bool outputFailed();

  SCREEN* screen_ = nullptr;
  bool open_ = false;
  int in_fd_ = STDIN_FILENO;
  int out_fd_ = STDOUT_FILENO;
  termios original_{};
  int columns_ = 80;
  int rows_ = 25;
  int colours_ = 0;
  bool mouse_ = false;
  std::string keypad_on_;
  std::string keypad_off_;
  std::string cursor_style_;        // Ss: cursor shape by number, if the terminal has it
  std::string cursor_style_reset_;  // Se
  bool cursor_styled_ = false;
  int cursor_x_ = 0;
  int cursor_y_ = 0;
  CursorShape cursor_shape_ = CursorShape::Hidden;
  int shown_shape_ = -1;  // what curs_set was last told
  KeyDecoder decoder_;
  uint64_t held_since_ = 0;  // when the decoder began holding an unfinished sequence
  // The terminal is gone (a read or write failed for good, a hang-up):
  // nothing is written to it any more and every wait reports Interrupt.
  bool lost_ = false;
};

void CloseAtExit(void* terminal) { static_cast<CursesTerminal*>(terminal)->close(); }

bool CursesTerminal::open(std::string* error) {
  auto fail = [&](const char* reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  if (terminal_signals::TerminalClosedAtExit() != nullptr) {
    return fail("the terminal is in use already");
  }
  if (!isatty(in_fd_) || !isatty(out_fd_)) return fail("standard input and output must be a terminal");
  if (tcgetattr(in_fd_, &original_) != 0) return fail("cannot read the terminal settings");
  std::setlocale(LC_ALL, "");

  // Our handlers first: curses installs its own only where none is set, and
  // its handlers would end the process without the program having a say.
  if (!terminal_signals::Install(out_fd_, original_)) return fail("cannot set up the signal handlers");
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    terminal_signals::Uninstall();
    return fail("unknown terminal type (TERM)");
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    // Without cursor addressing the desktop would stay blank.
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    tcsetattr(in_fd_, TCSANOW, &original_);
    terminal_signals::Uninstall();
    return fail("the terminal cannot place the cursor (TERM)");
  }
  open_ = true;
  terminal_signals::CloseAtExit(CloseAtExit, this);

  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the bytes are decoded by KeyDecoder
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  typeahead(-1);  // never cut a screen update short because a key is waiting
  // Ctrl-C and Ctrl-Z stay signals (SIGINT ends the program in order, SIGTSTP
  // suspends), but Ctrl-\ must not dump core with the terminal left raw.
  termios settings;
  if (tcgetattr(in_fd_, &settings) == 0) {
    settings.c_lflag |= ISIG;
#ifdef _POSIX_VDISABLE
    settings.c_cc[VQUIT] = _POSIX_VDISABLE;
#endif
    tcsetattr(in_fd_, TCSANOW, &settings);
    def_prog_mode();
  }

  if (has_colors() && start_color() == OK) {
    colours_ = UsableColourCount(COLORS, COLOR_PAIRS);
    if (colours_ > 0) {
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      for (int pair = 1; pair < ColourPairCount(colours_); ++pair) {
        int foreground = 0;
        int background = 0;
        ColoursOfPair(pair, colours_, foreground, background);
        init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
      }
    }
  }

  keypad_on_ = Capability("smkx");
  keypad_off_ = Capability("rmkx");
  mouse_ = !Capability("kmous").empty();
  cursor_style_ = Capability("Ss");
  cursor_style_reset_ = Capability("Se");
  std::string restore;
  if (mouse_) restore += kMouseOff;
  restore += keypad_off_ + cursor_style_reset_ + Capability("sgr0") + Capability("cnorm") +
             Capability("rmcup");
  terminal_signals::SetRestoreSequence(restore);

  curs_set(0);
  shown_shape_ = 0;
  columns_ = COLS;
  rows_ = LINES;
  // Until the screen has been left once and taken back, curses sends its
  // output after every cursor movement (some hundred writes of a line or
  // less for a full screen); afterwards a screen update goes out in pieces
  // of its buffer, a few for the whole screen. Leaving and taking back the
  // screen before the first update costs a few bytes and nothing visible.
  endwin();
  clearok(curscr, TRUE);
  refresh();
  enterModes();
  terminal_signals::ArmRestore(true);
  return true;
}

void CursesTerminal::close() {
  if (!open_) return;
  open_ = false;
  terminal_signals::ArmRestore(false);
  leaveModes();
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  tcsetattr(in_fd_, TCSANOW, &original_);
  terminal_signals::Uninstall();
  terminal_signals::CloseAtExit(nullptr, nullptr);
}

void CursesTerminal::enterModes() {
  WriteAll(out_fd_, keypad_on_);
  if (mouse_) WriteAll(out_fd_, kMouseOn);
}

void CursesTerminal::leaveModes() {
  if (mouse_) WriteAll(out_fd_, kMouseOff);
  WriteAll(out_fd_, keypad_off_);
  if (cursor_styled_) {
    WriteAll(out_fd_, cursor_style_reset_);
    cursor_styled_ = false;
  }
  shown_shape_ = -1;  // the shell may change the cursor: set it again afterwards
}

void CursesTerminal::takeSize() {
  winsize size;
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  columns_ = COLS;
  rows_ = LINES;
  clearok(curscr, TRUE);
}

// After the shell had the terminal: our settings, the whole screen and our
// modes again.
void CursesTerminal::takeBack() {
  reset_prog_mode();
  takeSize();
  refresh();
  enterModes();
  terminal_signals::ArmRestore(true);
}

void CursesTerminal::writeCells(int x, int y, const Cell* cells, int count) {
  if (!open_ || lost_ || y < 0 || y >= rows_) return;
  for (int i = 0; i < count; ++i) {
    int column = x + i;
    if (column < 0 || column >= columns_) continue;
    CellStyle style = StyleOfAttribute(cells[i].attribute, colours_);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.reverse) attributes |= A_REVERSE;
    if (style.underline) attributes |= A_UNDERLINE;
    wchar_t text[CCHARW_MAX + 1] = {static_cast<wchar_t>(cells[i].glyph), L'\0'};
    if (text[0] == 0) text[0] = L' ';
    if (wcwidth(text[0]) != 1) {
      // The grid has one glyph per column: anything else would shift the row.
      text[0] = L'?';
      for (const LineDrawing& entry : kLineDrawing) {
        if (entry.glyph != cells[i].glyph) continue;
        // Curses knows how this terminal draws the line-drawing set.
        attr_t drawing_attributes = 0;
        short drawing_pair = 0;
        getcchar(NCURSES_WACS(entry.alternate), text, &drawing_attributes, &drawing_pair, nullptr);
        attributes |= drawing_attributes & A_ALTCHARSET;
      }
    }
    cchar_t cell;
    setcchar(&cell, text, attributes, static_cast<short>(style.pair), nullptr);
    mvwadd_wch(stdscr, y, column, &cell);
  }
}

void CursesTerminal::setCursor(int x, int y, CursorShape shape) {
  cursor_x_ = x;
  cursor_y_ = y;
  cursor_shape_ = shape;
}

void CursesTerminal::lose() {
  if (lost_) return;
  lost_ = true;
  terminal_signals::TerminalLost();
}

// A terminal whose other end is gone shows it on the descriptor: a hang-up,
// an error, or no open file at all. Asked before each screen update, so
// that a dead terminal is not written to again and again.
bool CursesTerminal::outputFailed() {
  pollfd output = {out_fd_, POLLOUT, 0};
  if (poll(&output, 1, 0) < 0) return false;
  return (output.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void CursesTerminal::flush() {
  if (!open_ || lost_) return;
  if (outputFailed()) {
    lose();
    return;
  }
  bool visible = cursor_shape_ != CursorShape::Hidden && cursor_x_ >= 0 && cursor_x_ < columns_ &&
                 cursor_y_ >= 0 && cursor_y_ < rows_;
  int shape = !visible ? 0 : cursor_shape_ == CursorShape::Block ? 2 : 1;
  if (visible) wmove(stdscr, cursor_y_, cursor_x_);
  leaveok(stdscr, visible ? FALSE : TRUE);
  wnoutrefresh(stdscr);
  bool restyle = shape != shown_shape_ && shape != 0 && !cursor_style_.empty();
  if (shape != shown_shape_) {
    if (restyle) {
      curs_set(1);
    } else if (curs_set(shape) == ERR && shape == 2) {
      curs_set(1);  // no "very visible" cursor: the normal one will do
    }
    shown_shape_ = shape;
  }
  if (doupdate() == ERR && outputFailed()) {
    lose();
    return;
  }
  if (restyle) {
    // Steady block for overwrite, steady underline for insert.
    const char* sequence = tiparm(cursor_style_.c_str(), shape == 2 ? 2 : 4);
    if (sequence != nullptr) WriteAll(out_fd_, sequence);
    cursor_styled_ = true;
  }
}

void CursesTerminal::beep() {
  if (!open_ || lost_) return;
  ::beep();
}

void CursesTerminal::suspend() {
  if (!open_) return;
  terminal_signals::ArmRestore(false);
  leaveModes();
  endwin();
  terminal_signals::StopProcess();
  takeBack();
}

bool CursesTerminal::signalInput(TerminalInput& input) {
  terminal_signals::Pending pending = terminal_signals::TakePending();
  if (pending.interrupt) {
    input.kind = InputKind::Interrupt;
    return true;
  }
  if (pending.suspend) {
    suspend();
    input.kind = InputKind::Resize;
    return true;
  }
  if (pending.continued) {
    takeBack();
    input.kind = InputKind::Resize;
    return true;
  }
  if (pending.resize) {
    takeSize();
    input.kind = InputKind::Resize;
    return true;
  }
  return false;
}

TerminalInput CursesTerminal::waitInput(int timeout_ms) {
  TerminalInput input;
  if (!open_) {
    input.kind = InputKind::EndOfInput;
    return input;
  }
  uint64_t start = NowMilliseconds();
  for (;;) {
    if (signalInput(input) || decoder_.hasInput()) break;
    if (lost_) {
      // The terminal is gone: the program should end, and nothing is
      // waited for that can no longer come.
      input.kind = InputKind::Interrupt;
      break;
    }
    uint64_t now = NowMilliseconds();
    int wait = -1;
    if (timeout_ms >= 0) {
      uint64_t elapsed = now - start;
      wait = elapsed >= static_cast<uint64_t>(timeout_ms) ? 0 : static_cast<int>(timeout_ms - elapsed);
    }
    if (decoder_.waitingForMore()) {
      uint64_t due = held_since_ + kEscapeDelayMilliseconds;
      if (now >= due) {
        decoder_.inputPaused();
        continue;
      }
      int until_due = static_cast<int>(due - now);
      if (wait < 0 || until_due < wait) wait = until_due;
    } else if (wait == 0) {
      input.kind = InputKind::None;
      break;
    }

    pollfd watched[2] = {{in_fd_, POLLIN, 0}, {terminal_signals::WakeUpFd(), POLLIN, 0}};
    int ready = poll(watched, 2, wait);
    if (ready < 0) {
      // EINTR: a signal; its flag is looked at above. Anything else would
      // fail again at once.
      if (errno != EINTR) lose();
      continue;
    }
    if (ready == 0) {
      if (timeout_ms >= 0 && !decoder_.waitingForMore() &&
          NowMilliseconds() - start >= static_cast<uint64_t>(timeout_ms)) {
        input.kind = InputKind::None;
        break;
      }
      continue;
    }
    if (watched[1].revents & POLLIN) terminal_signals::DrainWakeUp();
    if (watched[0].revents & POLLIN) {
      char buffer[512];
      ssize_t n = read(in_fd_, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)));
        if (decoder_.waitingForMore()) held_since_ = NowMilliseconds();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        lose();
      }
    } else if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      lose();
    }
  }
  if (input.kind == InputKind::None && decoder_.hasInput()) input = decoder_.takeInput();
  input.milliseconds = NowMilliseconds();
  return input;
}

}  // namespace

std::unique_ptr<Terminal> OpenSystemTerminal(std::string* error) {
  auto terminal = std::make_unique<CursesTerminal>();
  if (!terminal->open(error)) return nullptr;
  return terminal;
}

}  // namespace tk
