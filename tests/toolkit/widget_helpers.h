// Helpers for the tests of list box, editor, terminal view and help window.
#pragma once

#include "toolkit/core/program.h"
#include "support/memory_terminal.h"

namespace tk::testing {

// A press at `where` delivered to the program, followed by moves already in
// the script and a release. A double click is the second press, marked as
// such by the program; views act on it without tracking the mouse.
inline void Click(Program& program, MemoryTerminal& terminal, Point where, bool double_click = false) {
  if (!double_click) terminal.pushMouse(MouseAction::Release, where.x, where.y);
  Event press;
  press.what = ev::MouseDown;
  press.mouse.where = where;
  press.mouse.buttons = mouse_button::Left;
  press.mouse.doubleClick = double_click;
  program.handleEvent(press);
}

}  // namespace tk::testing
