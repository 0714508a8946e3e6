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

TEST(Codepage, CharactersWithoutStoredFormAreDropped) {
  EXPECT_EQ(Cp850FromUtf8("a😀b\r\n"), "ab\r\n");
}

// Every byte shows as one character that is stored as that byte again; the
// euro sign has the place of code page 858, 0xD5.
TEST(Codepage, EveryByteComesBackFromItsCharacter) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  EXPECT_EQ(Cp850FromUtf8(Utf8FromCp850(all)), all);
  for (int byte = 0x20; byte < 256; ++byte) {
    if (byte == 0x7F) continue;  // shows ⌂, typed as Backspace
    uint8_t back = 0;
    EXPECT_TRUE(Cp850FromUnicode(GlyphOf(static_cast<uint8_t>(byte)), back)) << byte;
    EXPECT_EQ(back, byte);
  }
  EXPECT_EQ(GlyphOf(0xD5), U'€');
  EXPECT_EQ(Utf8FromCp850("5 \xD5"), "5 €");
  EXPECT_EQ(Cp850FromUtf8("5 €"), "5 \xD5");
  uint8_t dotless = 0;
  EXPECT_FALSE(Cp850FromUnicode(U'ı', dotless));  // its place went to the euro sign
}

// What a typed, pasted or imported character is stored as: its byte, its
// plain form, or nothing (refused).
TEST(Codepage, TypedCharactersAndTheirStoredBytes) {
  struct Case {
    char32_t typed;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {U'„', "\""}, {U'“', "\""}, {U'”', "\""}, {U'‟', "\""}, {U'″', "\""},
      {U'‚', "'"},  {U'‘', "'"},  {U'’', "'"},  {U'′', "'"},  {U'‹', "'"}, {U'›', "'"},
      {U'‐', "-"},  {U'‑', "-"},  {U'‒', "-"},  {U'–', "-"},  {U'—', "-"}, {U'−', "-"},
      {U'…', "..."},
      {0x202F, " "}, {0x2009, " "}, {0x2002, " "}, {0x3000, " "},  // narrow and typographic spaces
      {0x200B, ""},  {0xFEFF, ""},  // zero width: no text at all
      {0x00A0, "\xFF"},  // the no-break space is in the code page
      {U'«', "\xAE"}, {U'»', "\xAF"}, {U'é', "\x82"}, {U'ï', "\x8B"}, {U'ß', "\xE1"},
      {U'€', "\xD5"},
      {U'ı', "i"},
      {U'"', "\""}, {U'A', "A"}, {U'\r', "\r"},
      {0x1F600, nullptr}, {U'中', nullptr}, {U'Ł', nullptr}, {0xFFFD, nullptr},
  };
  for (const Case& test : cases) {
    std::string out = "x";
    const bool taken = AppendCp850Form(test.typed, out);
    EXPECT_EQ(taken, test.stored != nullptr) << std::hex << static_cast<unsigned>(test.typed);
    EXPECT_EQ(out, std::string("x") + (test.stored ? test.stored : ""))
        << std::hex << static_cast<unsigned>(test.typed);
  }
  EXPECT_EQ(Cp850FromUtf8("„Hallo“ kostet 5 € – «gut» café naïve…"),
            "\"Hallo\" kostet 5 \xD5 - \xAEgut\xAF caf\x82 na\x8Bve...");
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
