/*
 * Checks CP850 conversion in both directions and the CP437 glyph set against the default set. Also
 * checks how the MemoryTerminal decodes typed text into keys and clips cells written past its
 * edge.
 */
#include "toolkit/terminal/codepage.h"

#include <gtest/gtest.h>

#include "toolkit/terminal/keys.h"
#include "support/memory_terminal.h"

namespace tk {
namespace {

TEST(Codepage, GermanLettersRoundTrip) {
  const std::string utf8 = "Größe, Übel, Straße, Ärger, é";
  const std::string cp850 = Cp850FromUtf8(utf8);
  // ö→0x94, ß→0xE1, Ü→0x9A, Ä→0x8E, é→0x82. The literals are split so that a following "e" or "b"
  // is not read as part of the hex escape.
  EXPECT_EQ(cp850, "Gr\x94\xe1" "e, \x9a" "bel, Stra\xe1" "e, \x8e" "rger, \x82");
  EXPECT_EQ(Utf8FromCp850(cp850), utf8);
}

TEST(Codepage, CharactersWithoutCodeAreDropped) {
  // € has no CP850 byte and vanishes, while CR and LF pass through unchanged.
  EXPECT_EQ(Cp850FromUtf8("a€b\r\n"), "ab\r\n");
}

TEST(Codepage, CalculatorGlyphsComeFromCp437) {
  EXPECT_EQ(GlyphOf(0xE3, GlyphSet::Cp437), U'π');
  EXPECT_EQ(GlyphOf(0xFB, GlyphSet::Cp437), U'√');
  EXPECT_EQ(GlyphOf(0x18, GlyphSet::Cp437), U'↑');
  EXPECT_EQ(GlyphOf(0x1B, GlyphSet::Cp437), U'←');
  EXPECT_EQ(GlyphOf(0x1D, GlyphSet::Cp437), U'↔');
  EXPECT_EQ(GlyphOf(0xF0, GlyphSet::Cp437), U'≡');
  // Without the CP437 set, the same byte 0xE3 shows as Ò.
  EXPECT_EQ(GlyphOf(0xE3), U'Ò');
}

TEST(MemoryTerminal, MainKeyboardPlusDiffersFromKeypadPlus) {
  EXPECT_EQ(KeyCodeOfCharacter('+'), 0x0D2B);
  EXPECT_NE(KeyCodeOfCharacter('+'), key::KeypadPlus);
  MemoryTerminal terminal(20, 3);
  // "ä" decodes to key code 0x0084, its CP850 byte, and \r to Enter. After that the empty script
  // reports EndOfInput.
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
  // Only two of the three cells fit at columns 4..5 of a 6-column row, so ≡ is cut off.
  terminal.writeCells(4, 1, cells, 3);  // clipped at the right edge
  EXPECT_EQ(terminal.rowText(1), "    Äb");
  EXPECT_EQ(terminal.rowAttributes(1)[4], 0x1F);
}

}  // namespace
}  // namespace tk
