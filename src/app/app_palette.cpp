/*
 * Builds one palette per screen mode from the toolkit's standard application palette, with the
 * eight help-window entries overwritten by a fixed table; AppPalette builds all three on its first
 * call and hands out references to them afterwards.
 */
#include "app/app_palette.h"

namespace velmo {
namespace {

constexpr uint8_t kColourHelp[8] = {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E};
// Without colours the help window is drawn like a monochrome window.
constexpr uint8_t kPlainHelp[8] = {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70};

tk::Palette Build(tk::ScreenMode mode) {
  tk::Palette palette = tk::StandardApplicationPalette(mode);
  std::vector<uint8_t> entries = palette.entries();
  // Padding with zeros gives the help-window slots room when the standard palette is shorter.
  entries.resize(tk::app_colour::Count, 0);
  const uint8_t* help = mode == tk::ScreenMode::Colour ? kColourHelp : kPlainHelp;
  for (int i = 0; i < 8; ++i) entries[tk::app_colour::HelpWindow - 1 + i] = help[i];
  return tk::Palette(std::move(entries));
}

}  // namespace

const tk::Palette& AppPalette(tk::ScreenMode mode) {
  static const tk::Palette colour = Build(tk::ScreenMode::Colour);
  static const tk::Palette black_white = Build(tk::ScreenMode::BlackWhite);
  static const tk::Palette monochrome = Build(tk::ScreenMode::Monochrome);
  switch (mode) {
    case tk::ScreenMode::Colour: return colour;
    case tk::ScreenMode::BlackWhite: return black_white;
    case tk::ScreenMode::Monochrome: return monochrome;
  }
  // Reached only for a mode value outside the three enumerators.
  return colour;
}

}  // namespace velmo
