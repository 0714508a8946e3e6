// The peer of the start-up benchmark: a bare curses program that takes over
// the terminal the way the journal does (wide characters, keypad, no echo),
// draws one line and waits for a key. Its start-up is what any full-screen
// program pays before it can show anything.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  mvaddstr(0, 0, "BEREIT");
  refresh();
  getch();
  endwin();
  return 0;
}
