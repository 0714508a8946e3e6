// The peer of the start-up benchmark: a bare curses program that takes over
// the terminal the way the journal does (wide characters, raw keys, no
// echo, colours), fills the whole screen as a desktop does (a menu line, a
// shaded background, a framed window of text, a status line; every cell
// written, in several colours) in one update and waits for a key. Its
// start-up is what any full-screen program pays before it can show a
// screen like the journal's first one.
#include <curses.h>

#include <clocale>
#include <cstdio>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_BLACK, COLOR_WHITE);
    init_pair(2, COLOR_BLUE, COLOR_WHITE);
    init_pair(3, COLOR_YELLOW, COLOR_BLUE);
    init_pair(4, COLOR_RED, COLOR_WHITE);
  }
  // The menu line.
  attrset(COLOR_PAIR(1));
  mvhline(0, 0, ' ', COLS);
  mvaddstr(0, 2, "BEREIT  Datei  Bearbeiten  Suchen  Fenster  Hilfe");
  // The background.
  attrset(COLOR_PAIR(2));
  for (int y = 1; y < LINES - 1; ++y) mvhline(y, 0, ACS_CKBOARD, COLS);
  // A window of text with a frame.
  const int top = 2, left = 4, height = LINES - 5, width = COLS - 10;
  attrset(COLOR_PAIR(3));
  for (int y = top; y < top + height; ++y) mvhline(y, left, ' ', width);
  mvaddch(top, left, ACS_ULCORNER);
  mvhline(top, left + 1, ACS_HLINE, width - 2);
  mvaddch(top, left + width - 1, ACS_URCORNER);
  mvaddch(top + height - 1, left, ACS_LLCORNER);
  mvhline(top + height - 1, left + 1, ACS_HLINE, width - 2);
  mvaddch(top + height - 1, left + width - 1, ACS_LRCORNER);
  mvvline(top + 1, left, ACS_VLINE, height - 2);
  mvvline(top + 1, left + width - 1, ACS_VLINE, height - 2);
  mvaddstr(top, left + 3, " Donnerstag, 17.12.2026 ");
  for (int line = 0; line + 3 < height; ++line) {
    char text[80];
    std::snprintf(text, sizeof text, "Zeile %2d: Heute war ein langer Tag im Garten, abends Regen.",
                  line + 1);
    mvaddnstr(top + 1 + line, left + 2, text, width - 4);
  }
  // The status line.
  attrset(COLOR_PAIR(1));
  mvhline(LINES - 1, 0, ' ', COLS);
  mvaddstr(LINES - 1, 1, "Alt-X Ende  F1 Hilfe  F2 Speichern");
  attrset(COLOR_PAIR(4));
  mvaddstr(LINES - 1, COLS - 6, "ENDE");
  refresh();
  getch();
  endwin();
  return 0;
}
