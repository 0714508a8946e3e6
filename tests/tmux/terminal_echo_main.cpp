// A small program on the terminal layer alone, for the tmux scenarios: it
// draws a few cells in colour (umlauts, frame glyphs), then shows every
// decoded input as a numbered line ("0003 KEY 0084/00 'ä'") and the typed
// characters on a text line.
//
// Ctrl-Q ends it (exit code 0), an interrupt request ends it with exit code
// 3, Ctrl-E calls exit(4) with the terminal still open (as a fatal error
// would), Ctrl-K makes it crash (a real memory fault), and Ctrl-B keeps it
// busy for a minute without looking at its input (shown as "BUSY"), so
// that the restore on every way out can be watched.
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "toolkit/terminal/curses_terminal.h"

namespace {

constexpr tk::KeyCode kQuitKey = 0x1011;   // Ctrl-Q
constexpr tk::KeyCode kCrashKey = 0x250B;  // Ctrl-K
constexpr tk::KeyCode kExitKey = 0x1205;   // Ctrl-E
constexpr tk::KeyCode kBusyKey = 0x3002;   // Ctrl-B
constexpr int kInterruptedExitCode = 3;
constexpr int kFatalExitCode = 4;

void WriteText(tk::Terminal& terminal, int x, int y, const std::string& utf8, uint8_t attribute,
               int width = 0) {
  std::string cp850 = tk::Cp850FromUtf8(utf8);
  std::u32string glyphs;
  for (char ch : cp850) glyphs += tk::GlyphOf(static_cast<uint8_t>(ch));
  // Box-drawing glyphs have no CP850 byte in this text; put them in directly.
  std::vector<tk::Cell> cells;
  for (char32_t glyph : glyphs) cells.push_back({glyph, attribute});
  while (static_cast<int>(cells.size()) < width) cells.push_back({U' ', attribute});
  terminal.writeCells(x, y, cells.data(), static_cast<int>(cells.size()));
}

void WriteGlyphs(tk::Terminal& terminal, int x, int y, const std::u32string& glyphs, uint8_t attribute) {
  std::vector<tk::Cell> cells;
  for (char32_t glyph : glyphs) cells.push_back({glyph, attribute});
  terminal.writeCells(x, y, cells.data(), static_cast<int>(cells.size()));
}

std::string Describe(const tk::TerminalInput& input, int columns, int rows) {
  char line[96];
  switch (input.kind) {
    case tk::InputKind::Key: {
      std::snprintf(line, sizeof line, "KEY %04X/%02X", input.key.code, input.key.modifiers);
      std::string text = line;
      uint8_t character = tk::CharOf(input.key.code);
      if (character >= 0x20 && character != 0x7F) {
        text += " '";
        tk::AppendUtf8(text, tk::GlyphOf(character));
        text += "'";
      }
      return text;
    }
    case tk::InputKind::Mouse: {
      static const char* const kActions[] = {"press", "release", "move", "wheelup", "wheeldown"};
      std::snprintf(line, sizeof line, "MOUSE %s %d,%d B%X/%02X",
                    kActions[static_cast<int>(input.mouse.action)], input.mouse.x, input.mouse.y,
                    input.mouse.buttons, input.mouse.modifiers);
      return line;
    }
    case tk::InputKind::Resize:
      std::snprintf(line, sizeof line, "RESIZE %dx%d", columns, rows);
      return line;
    case tk::InputKind::Interrupt:
      return "INTERRUPT";
    case tk::InputKind::Refused:
      std::snprintf(line, sizeof line, "REFUSED U+%04X", static_cast<unsigned>(input.character));
      return line;
    default:
      return "OTHER";
  }
}

void Draw(tk::Terminal& terminal, const std::deque<std::string>& log, const std::string& typed) {
  int columns = terminal.columns();
  int rows = terminal.rows();
  for (int y = 0; y < rows; ++y) WriteText(terminal, 0, y, "", 0x07, columns);
  WriteText(terminal, 0, 0, " Tastencodes: Grüße, ÄÖÜ äöü ß ", 0x1F, columns);
  WriteGlyphs(terminal, 0, 1, U"╔══╗┌──┐░▒▓█", 0x4E);
  char colours[40];
  std::snprintf(colours, sizeof colours, " Farben: %d", terminal.colourCount());
  WriteText(terminal, 12, 1, colours, 0x0A);
  WriteText(terminal, 0, 2, "Text: " + typed, 0x70, columns);
  int first_row = 3;
  int room = rows - first_row - 1;
  int start = static_cast<int>(log.size()) > room ? static_cast<int>(log.size()) - room : 0;
  for (int i = start; i < static_cast<int>(log.size()); ++i) {
    WriteText(terminal, 0, first_row + i - start, log[i], 0x07);
  }
  WriteText(terminal, 0, rows - 1, " Ctrl-Q Ende ", 0x30, columns);
  // The bottom right corner, which terminals scroll on when written naively.
  WriteGlyphs(terminal, columns - 1, rows - 1, U"┘", 0x30);
  terminal.setCursor(6 + static_cast<int>(tk::Cp850FromUtf8(typed).size()), 2, tk::CursorShape::Underline);
  terminal.flush();
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<tk::Terminal> terminal = tk::OpenSystemTerminal(&error);
  if (!terminal) {
    std::fprintf(stderr, "terminal_echo: %s\n", error.c_str());
    return 2;
  }
  std::deque<std::string> log;
  std::string typed;
  int count = 0;
  int exit_code = 0;
  Draw(*terminal, log, typed);
  for (;;) {
    tk::TerminalInput input = terminal->waitInput(50);
    if (input.kind == tk::InputKind::None) continue;
    if (input.kind == tk::InputKind::EndOfInput) break;
    char number[16];
    std::snprintf(number, sizeof number, "%04d ", ++count);
    log.push_back(number + Describe(input, terminal->columns(), terminal->rows()));
    if (log.size() > 200) log.pop_front();
    if (input.kind == tk::InputKind::Interrupt) {
      exit_code = kInterruptedExitCode;
      break;
    }
    if (input.kind == tk::InputKind::Key) {
      if (input.key.code == kQuitKey) break;
      if (input.key.code == kExitKey) std::exit(kFatalExitCode);
      if (input.key.code == kBusyKey) {
        WriteText(*terminal, 0, 2, "BUSY", 0x4F, terminal->columns());
        terminal->flush();
        // Signals cut a sleep short; keep going until the minute is over.
        timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += 60;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
      }
      if (input.key.code == kCrashKey) {
        volatile uintptr_t unmapped_address = 16;  // opaque to the compiler
        *reinterpret_cast<volatile int*>(unmapped_address) = 1;
      }
      uint8_t character = tk::CharOf(input.key.code);
      if (character >= 0x20 && character != 0x7F && !(input.key.modifiers & tk::modifier::Alt)) {
        tk::AppendUtf8(typed, tk::GlyphOf(character));
      }
    }
    Draw(*terminal, log, typed);
  }
  terminal.reset();
  std::printf("terminal_echo: done after %d inputs\n", count);
  return exit_code;
}
