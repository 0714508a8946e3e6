// How a PC attribute byte (background in the high nibble, foreground in the
// low nibble) is shown on a terminal with 16, 8 or no colours. Kept apart
// from the curses backend so that it can be checked without a terminal.
#pragma once

#include <cstdint>

namespace tk {

struct CellStyle {
  int pair = 0;  // colour pair number (0 is white on black)
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// 16 when the terminal has at least 16 colours and enough pairs for every
// combination, 8 with at least 8 colours and 64 pairs, otherwise 0.
int UsableColourCount(int terminal_colours, int terminal_pairs);

// The style of an attribute byte for the usable colour count. With 8
// colours bright foregrounds become bold and bright backgrounds their dark
// twin; without colours light backgrounds become reverse video, bright
// foregrounds bold and blue on black (the monochrome adapter's underline
// attribute) underlined.
CellStyle StyleOfAttribute(uint8_t attribute, int colours);

// The pairs to set up for a colour count: pairs 1..ColourPairCount()-1.
int ColourPairCount(int colours);
// The terminal colour numbers (ANSI order, 8..15 bright) of a pair.
void ColoursOfPair(int pair, int colours, int& foreground, int& background);

}  // namespace tk
