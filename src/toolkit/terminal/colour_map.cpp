#include "toolkit/terminal/colour_map.h"

namespace tk {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the terminal's ANSI order (black, red, green, yellow, blue, magenta, cyan,
// white).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kWhite = 7;

// Pair numbers are background * colours + foreground in ANSI numbers, except
// that white on black, the terminal's default pair 0, swaps places with
// black on black.
int PairOf(int foreground, int background, int colours) {
  int pair = background * colours + foreground;
  if (pair == kWhite) return 0;
  if (pair == 0) return kWhite;
  return pair;
}

}  // namespace

int UsableColourCount(int terminal_colours, int terminal_pairs) {
  if (terminal_colours >= 16 && terminal_pairs >= 256) return 16;
  if (terminal_colours >= 8 && terminal_pairs >= 64) return 8;
  return 0;
}

int ColourPairCount(int colours) { return colours * colours; }

void ColoursOfPair(int pair, int colours, int& foreground, int& background) {
  if (colours == 0) {
    foreground = kWhite;
    background = 0;
    return;
  }
  if (pair == 0) pair = kWhite;
  else if (pair == kWhite) pair = 0;
  foreground = pair % colours;
  background = pair / colours;
}

CellStyle StyleOfAttribute(uint8_t attribute, int colours) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x0F;
  CellStyle style;
  if (colours >= 16) {
    int ansi_foreground = kAnsiOfPc[foreground & 7] + (foreground & 8);
    int ansi_background = kAnsiOfPc[background & 7] + (background & 8);
    style.pair = PairOf(ansi_foreground, ansi_background, 16);
  } else if (colours >= 8) {
    style.pair = PairOf(kAnsiOfPc[foreground & 7], kAnsiOfPc[background & 7], 8);
    style.bold = (foreground & 8) != 0;
  } else {
    style.bold = (foreground & 8) != 0;
    style.reverse = (background & 7) != 0;
    style.underline = !style.reverse && (foreground & 7) == 1;
  }
  return style;
}

}  // namespace tk
