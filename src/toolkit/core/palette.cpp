#include "toolkit/core/palette.h"

#include <vector>

namespace tk {
namespace {

// Builds a 135-entry palette from its blocks; entries 64..127 are kept for
// views that later parts of the program add and default to the dialog's
// static text colour.
Palette Assemble(std::initializer_list<uint8_t> head, std::initializer_list<uint8_t> blue,
                 std::initializer_list<uint8_t> cyan, std::initializer_list<uint8_t> grey,
                 std::initializer_list<uint8_t> dialog, uint8_t reserved,
                 std::initializer_list<uint8_t> help) {
  std::vector<uint8_t> entries;
  entries.reserve(135);
  entries.insert(entries.end(), head);
  entries.insert(entries.end(), blue);
  entries.insert(entries.end(), cyan);
  entries.insert(entries.end(), grey);
  entries.insert(entries.end(), dialog);
  while (entries.size() < 127) entries.push_back(reserved);
  entries.insert(entries.end(), help);
  return Palette(std::move(entries));
}

const Palette& ColourPalette() {
  static const Palette palette = Assemble(
      // desktop, menu: normal, disabled, hot key, selected, selected disabled, selected hot key
      {0x71, 0x70, 0x78, 0x74, 0x20, 0x28, 0x24},
      // blue window: frame inactive, active, icons, bar page, bar controls, text, selected, reserved
      {0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x1F},
      {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x3F},
      {0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x7F},
      // dialog
      {0x70, 0x7F, 0x7A, 0x13, 0x13,         // frame, bar
       0x70, 0x70, 0x7F, 0x7E,               // static text, label normal, lit, hot key
       0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,   // button normal, default, focused, disabled, hot key, shadow
       0x30, 0x3F, 0x3E,                     // cluster normal, focused, hot key
       0x1F, 0x2F, 0x1A,                     // input normal, selected, arrows
       0x31, 0x13, 0x13, 0x13,               // history
       0x30, 0x2F, 0x3E, 0x31,               // list normal, focused, selected, divider
       0x13, 0x38, 0x70},                    // info pane, cluster disabled, reserved
      0x70,
      {0x37, 0x3F, 0x3A, 0x13, 0x13, 0x30, 0x3E, 0x1E});
  return palette;
}

const Palette& BlackWhitePalette() {
  static const Palette palette = Assemble(
      {0x70, 0x70, 0x78, 0x7F, 0x07, 0x07, 0x0F},
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F},
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F},
      {0x70, 0x7F, 0x7F, 0x70, 0x07, 0x70, 0x07, 0x7F},
      {0x70, 0x7F, 0x7F, 0x70, 0x07,
       0x70, 0x70, 0x7F, 0x7F,
       0x07, 0x0F, 0x0F, 0x78, 0x0F, 0x78,
       0x07, 0x0F, 0x0F,
       0x07, 0x70, 0x07,
       0x70, 0x07, 0x70, 0x07,
       0x07, 0x70, 0x0F, 0x07,
       0x07, 0x78, 0x70},
      0x70,
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70});
  return palette;
}

const Palette& MonochromePalette() {
  static const Palette palette = Assemble(
      {0x70, 0x07, 0x07, 0x0F, 0x70, 0x70, 0x70},
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F},
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F},
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x70, 0x0F},
      {0x07, 0x0F, 0x0F, 0x70, 0x07,
       0x07, 0x07, 0x0F, 0x0F,
       0x70, 0x70, 0x0F, 0x07, 0x0F, 0x07,
       0x07, 0x0F, 0x0F,
       0x70, 0x07, 0x0F,
       0x07, 0x70, 0x70, 0x07,
       0x07, 0x70, 0x0F, 0x07,
       0x07, 0x07, 0x07},
      0x07,
      {0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x0F, 0x70});
  return palette;
}

Palette Block(int first, int count) {
  std::vector<uint8_t> entries;
  for (int i = 0; i < count; ++i) entries.push_back(static_cast<uint8_t>(first + i));
  return Palette(std::move(entries));
}

}  // namespace

ScreenMode ScreenModeFor(int colour_count) {
  // Eight colours still show the colour palette: the backend draws the
  // bright foregrounds in bold.
  if (colour_count >= 8) return ScreenMode::Colour;
  return ScreenMode::Monochrome;
}

const Palette& StandardApplicationPalette(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Colour: return ColourPalette();
    case ScreenMode::BlackWhite: return BlackWhitePalette();
    case ScreenMode::Monochrome: break;
  }
  return MonochromePalette();
}

uint8_t ShadowAttribute(ScreenMode mode) { return mode == ScreenMode::Colour ? 0x08 : 0x07; }

const Palette& WindowPaletteOf(WindowScheme scheme) {
  static const Palette blue = Block(app_colour::BlueWindow, 8);
  static const Palette cyan = Block(app_colour::CyanWindow, 8);
  static const Palette grey = Block(app_colour::GreyWindow, 8);
  static const Palette dialog = Block(app_colour::Dialog, 32);
  static const Palette help = Block(app_colour::HelpWindow, 8);
  switch (scheme) {
    case WindowScheme::Blue: return blue;
    case WindowScheme::Cyan: return cyan;
    case WindowScheme::Grey: return grey;
    case WindowScheme::Help: return help;
    case WindowScheme::Dialog: break;
  }
  return dialog;
}

}  // namespace tk
