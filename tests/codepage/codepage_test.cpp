#include "codepage/codepage.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(Codepage, GermanLettersRoundTrip) {
  const std::string utf8 = "Größe, Übel, Straße, Ärger, é";
  const std::string cp850 = Cp850FromUtf8(utf8);
  EXPECT_EQ(cp850, "Gr\x94\xe1" "e, \x9a" "bel, Stra\xe1" "e, \x8e" "rger, \x82");
  EXPECT_EQ(Utf8FromCp850(cp850), utf8);
}

TEST(Codepage, CharactersWithoutCodeAreDropped) {
  EXPECT_EQ(Cp850FromUtf8("a€b\r\n"), "ab\r\n");
}

TEST(Codepage, CalculatorGlyphsComeFromCp437) {
  EXPECT_EQ(GlyphOf(0xE3, GlyphSet::Cp437), U'π');
  EXPECT_EQ(GlyphOf(0xFB, GlyphSet::Cp437), U'√');
  EXPECT_EQ(GlyphOf(0x18, GlyphSet::Cp437), U'↑');
  EXPECT_EQ(GlyphOf(0x1B, GlyphSet::Cp437), U'←');
  EXPECT_EQ(GlyphOf(0x1D, GlyphSet::Cp437), U'↔');
  EXPECT_EQ(GlyphOf(0xF0, GlyphSet::Cp437), U'≡');
  EXPECT_EQ(GlyphOf(0xE3), U'Ò');
}

}  // namespace
}  // namespace tk
