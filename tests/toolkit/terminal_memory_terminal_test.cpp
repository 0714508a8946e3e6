/*
 * Checks the in-memory terminal that the program tests run on. Raw terminal bytes and typed text
 * come out of waitInput one decoded input per call, followed by EndOfInput once the script is used
 * up. Cells written to the screen read back as text and attributes.
 */
#include "support/memory_terminal.h"

#include <gtest/gtest.h>

#include "toolkit/terminal/keys.h"

namespace tk {
namespace {

TEST(MemoryTerminal, TerminalBytesArriveDecodedInOrder) {
  MemoryTerminal terminal(20, 3);
  // The trailing lone ESC can only become Esc because no more bytes follow it.
  terminal.pushTerminalBytes("\x1b[1;2A\xc3\xa4\x1b[<0;3;2M\x1b");
  TerminalInput up = terminal.waitInput(0);
  ASSERT_EQ(up.kind, InputKind::Key);
  EXPECT_EQ(up.key.code, key::Up);
  EXPECT_EQ(up.key.modifiers, modifier::Shift);
  TerminalInput umlaut = terminal.waitInput(0);
  EXPECT_EQ(umlaut.key.code, 0x0084);
  TerminalInput press = terminal.waitInput(0);
  ASSERT_EQ(press.kind, InputKind::Mouse);
  EXPECT_EQ(press.mouse.action, MouseAction::Press);
  // The report's 3;2 is 1-based, so the cell is 2,1.
  EXPECT_EQ(press.mouse.x, 2);
  EXPECT_EQ(press.mouse.y, 1);
  // Each input carries a time that grows from one input to the next.
  EXPECT_GT(press.milliseconds, umlaut.milliseconds);
  EXPECT_EQ(terminal.waitInput(0).key.code, key::Esc);
  EXPECT_EQ(terminal.waitInput(0).kind, InputKind::EndOfInput);
}

TEST(MemoryTerminal, MainKeyboardPlusDiffersFromKeypadPlus) {
  // Typed '+' is the main keyboard's key, so text never produces KeypadPlus.
  EXPECT_EQ(KeyCodeOfCharacter('+'), 0x0D2B);
  EXPECT_NE(KeyCodeOfCharacter('+'), key::KeypadPlus);
  MemoryTerminal terminal(20, 3);
  terminal.typeText("ä\r");
  TerminalInput first = terminal.waitInput(0);
  ASSERT_EQ(first.kind, InputKind::Key);
  EXPECT_EQ(first.key.code, 0x0084);
  EXPECT_EQ(terminal.waitInput(0).key.code, key::Enter);
  EXPECT_EQ(terminal.waitInput(0).kind, InputKind::EndOfInput);
}

TEST(MemoryTerminal, CellsReadBackAsText) {
  MemoryTerminal terminal(6, 2);
  Cell cells[3] = {{U'Ä', 0x1F}, {U'b', 0x1F}, {U'≡', 0x70}};
  // Only columns 4 and 5 of the 6-wide row exist, so the third cell is dropped.
  terminal.writeCells(4, 1, cells, 3);  // clipped at the right edge
  EXPECT_EQ(terminal.rowText(1), "    Äb");
  EXPECT_EQ(terminal.rowAttributes(1)[4], 0x1F);
}

}  // namespace
}  // namespace tk
