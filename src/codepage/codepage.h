// The one place where code page 850 (and, for a few glyphs, code page 437)
// meets Unicode. "CP850" here is code page 850 with the euro sign of its
// euro revision, code page 858: 0xD5 is € (it was the dotless i). Every text
// in memory and in files is CP850 bytes; the screen
// shows Unicode and the keyboard delivers UTF-8. Part of the code page
// module, which stands below the store and the toolkit; the functions keep
// the toolkit's namespace, by which the screens and their tests call them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

// Which glyph table a byte string is drawn with. Texts are CP850; a view may
// ask for CP437 to show the PC line-art and symbol glyphs (arrows, pi, root).
enum class GlyphSet : uint8_t { Cp850, Cp437 };

// The glyph a byte shows on screen. Bytes below 0x20 and 0x7F show the PC
// symbol glyphs (as the hardware did); 0x00 shows a blank.
char32_t GlyphOf(uint8_t byte, GlyphSet set = GlyphSet::Cp850);

// The CP850 byte of a Unicode character, or false when CP850 has none.
bool Cp850FromUnicode(char32_t code_point, uint8_t& byte);

// The plain form of a typographic character that CP850 lacks: „ “ ” → ",
// ‚ ‘ ’ → ', – — − → -, … → ..., narrow and typographic spaces → a space,
// zero width characters → nothing. Nothing for any other character. The
// one table of every way text comes in: typing, pasting, input lines, the
// import.
std::optional<std::string_view> PlainFormOf(char32_t code_point);

// Appends what a Unicode character is stored as: its CP850 byte, else its
// plain form. False, with nothing appended, when it has neither: the caller
// refuses it visibly.
bool AppendCp850Form(char32_t code_point, std::string& out);

// UTF-8 to CP850 through AppendCp850Form; characters that have no stored
// form are dropped. For the program's own texts, which hold none; text
// from outside goes through AppendCp850Form, which tells. Control
// characters (CR, LF, TAB, ...) pass through unchanged.
std::string Cp850FromUtf8(std::string_view utf8);

// The short form for texts written in readable UTF-8 in the source: the
// program's own German texts and the expected screens of the tests.
inline std::string Cp(std::string_view utf8) { return Cp850FromUtf8(utf8); }

// CP850 to UTF-8 for text (control characters pass through unchanged).
std::string Utf8FromCp850(std::string_view cp850);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t code_point);

// Decodes one UTF-8 character at `pos`, advancing it; malformed bytes yield
// U+FFFD and advance by one.
char32_t DecodeUtf8(std::string_view utf8, size_t& pos);

}  // namespace tk
