// The one place where code page 850 (and, for a few glyphs, code page 437)
// meets Unicode. Every text in memory and in files is CP850 bytes; the screen
// shows Unicode and the keyboard delivers UTF-8. Part of the code page
// module, which stands below the store and the toolkit; the functions keep
// the toolkit's namespace, by which the screens and their tests call them.
#pragma once

#include <cstdint>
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

// UTF-8 to CP850; characters that CP850 cannot hold are dropped. Control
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
