// Helpers for the toolkit's texts: CP850 byte strings in which "~" brackets
// a hot-key letter ("~O~k").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/terminal/keys.h"

namespace tk {

// The number of cells a text with "~" marks takes.
int HotTextWidth(std::string_view text);
// The system menu's title is this one glyph (≡); its hot key is Alt-Space.
inline constexpr uint8_t kSystemMenuHotKey = 0xF0;

// The upper-cased hot-key letter of a text ("~O~k" gives 'O'), the glyph of
// a title that is the system menu's glyph alone, or 0.
uint8_t HotKeyOf(std::string_view text);
// Upper case of a CP850 byte: a-z and the German umlauts.
uint8_t UpperCaseOf(uint8_t character);
// The key code that Alt plus the character gives (letters, digits and the
// system menu's glyph), or 0.
KeyCode AltKeyOf(uint8_t character);
// True when `key` chooses the hot-key letter `hot`: Alt plus the letter, or
// (when `plain_letter_too`) the letter by itself in either case.
bool KeyMatchesHotKey(KeyCode key, uint8_t hot, bool plain_letter_too);

}  // namespace tk
