// Palettes: how a view's colour index becomes a screen attribute. A view's
// palette maps its colour index to an index in its owner's palette, and so on
// up to the application, whose palette holds attribute bytes (background in
// the high nibble, foreground in the low nibble). A view without a palette
// passes its indexes through unchanged. Indexes start at 1.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tk {

class Palette {
 public:
  Palette() = default;
  Palette(std::initializer_list<uint8_t> entries) : entries_(entries) {}
  explicit Palette(std::vector<uint8_t> entries) : entries_(std::move(entries)) {}

  bool empty() const { return entries_.empty(); }
  int size() const { return static_cast<int>(entries_.size()); }
  // Entry `index` (1-based), or 0 when the palette has no such entry.
  uint8_t operator[](int index) const {
    return index >= 1 && index <= size() ? entries_[index - 1] : 0;
  }
  void set(int index, uint8_t value) {
    if (index >= 1 && index <= size()) entries_[index - 1] = value;
  }
  const std::vector<uint8_t>& entries() const { return entries_; }

 private:
  std::vector<uint8_t> entries_;
};

// The attribute shown for a colour index that no palette maps: blinking
// bright red on red cannot be missed.
inline constexpr uint8_t kErrorAttribute = 0xCF;

enum class ScreenMode : uint8_t { Colour, BlackWhite, Monochrome };

// 8 or 16 colours: colour; none: monochrome. (The black-and-white variant
// is there for a program that asks for it.)
ScreenMode ScreenModeFor(int colour_count);

// Indexes into the application palette.
namespace app_colour {
inline constexpr int Desktop = 1;
inline constexpr int MenuNormal = 2;
inline constexpr int MenuDisabled = 3;
inline constexpr int MenuHotKey = 4;
inline constexpr int MenuSelected = 5;
inline constexpr int MenuSelectedDisabled = 6;
inline constexpr int MenuSelectedHotKey = 7;
inline constexpr int BlueWindow = 8;    // 8 entries each, laid out as window_colour
inline constexpr int CyanWindow = 16;
inline constexpr int GreyWindow = 24;
inline constexpr int Dialog = 32;       // 32 entries, laid out as dialog_colour
inline constexpr int HelpWindow = 128;  // 8 entries
inline constexpr int Count = 135;
}  // namespace app_colour

// Indexes into a window's palette (the blue, cyan and grey schemes).
namespace window_colour {
inline constexpr int FrameInactive = 1;
inline constexpr int FrameActive = 2;
inline constexpr int FrameIcons = 3;
inline constexpr int ScrollBarPage = 4;
inline constexpr int ScrollBarControls = 5;
inline constexpr int Text = 6;
inline constexpr int SelectedText = 7;
inline constexpr int Reserved = 8;
}  // namespace window_colour

// Indexes into the dialog palette. Its first five entries have the meaning
// of a window's, so a frame and a scroll bar draw alike in both.
namespace dialog_colour {
inline constexpr int FrameInactive = 1;
inline constexpr int FrameActive = 2;
inline constexpr int FrameIcons = 3;
inline constexpr int ScrollBarPage = 4;
inline constexpr int ScrollBarControls = 5;
inline constexpr int StaticText = 6;
inline constexpr int LabelNormal = 7;
inline constexpr int LabelLit = 8;
inline constexpr int LabelHotKey = 9;
inline constexpr int ButtonNormal = 10;
inline constexpr int ButtonDefault = 11;
inline constexpr int ButtonFocused = 12;
inline constexpr int ButtonDisabled = 13;
inline constexpr int ButtonHotKey = 14;
inline constexpr int ButtonShadow = 15;
inline constexpr int ClusterNormal = 16;
inline constexpr int ClusterFocused = 17;
inline constexpr int ClusterHotKey = 18;
inline constexpr int InputNormal = 19;
inline constexpr int InputSelected = 20;
inline constexpr int InputArrows = 21;
inline constexpr int HistoryArrow = 22;
inline constexpr int HistorySides = 23;
inline constexpr int HistoryBarPage = 24;
inline constexpr int HistoryBarControls = 25;
inline constexpr int ListNormal = 26;
inline constexpr int ListFocused = 27;
inline constexpr int ListSelected = 28;
inline constexpr int ListDivider = 29;
inline constexpr int InfoPane = 30;
inline constexpr int ClusterDisabled = 31;
inline constexpr int Reserved = 32;
}  // namespace dialog_colour

// Indexes into an editor's own palette.
namespace editor_colour {
inline constexpr int Text = 1;
inline constexpr int Selection = 2;
}  // namespace editor_colour

// Indexes into the help text's own palette.
namespace help_colour {
inline constexpr int Text = 1;
inline constexpr int Reference = 2;
inline constexpr int SelectedReference = 3;
}  // namespace help_colour

// Indexes into a scroll bar's own palette.
namespace scroll_bar_colour {
inline constexpr int Page = 1;
inline constexpr int Arrows = 2;
inline constexpr int Thumb = 3;
}  // namespace scroll_bar_colour

// Indexes into an input line's own palette.
namespace input_line_colour {
inline constexpr int Normal = 1;
inline constexpr int Selected = 2;
inline constexpr int Arrows = 3;
}  // namespace input_line_colour

// Indexes into a list box's own palette.
namespace list_box_colour {
inline constexpr int Active = 1;
inline constexpr int Inactive = 2;
inline constexpr int Focused = 3;
inline constexpr int Divider = 5;
}  // namespace list_box_colour

// Indexes into a cluster's (check boxes, radio buttons) own palette.
namespace cluster_colour {
inline constexpr int Normal = 1;
inline constexpr int Focused = 2;
inline constexpr int HotKey = 3;
}  // namespace cluster_colour

// Indexes into a button's own palette.
namespace button_colour {
inline constexpr int Normal = 1;
inline constexpr int Default = 2;
inline constexpr int Focused = 3;
inline constexpr int Disabled = 4;
inline constexpr int HotKey = 5;
inline constexpr int Shadow = 6;
}  // namespace button_colour

// The application palette (135 attribute bytes) of a screen mode.
const Palette& StandardApplicationPalette(ScreenMode mode);

// The attribute of the shadow that windows and buttons cast.
uint8_t ShadowAttribute(ScreenMode mode);

// Window colour schemes: a window's palette maps into one of these blocks of
// the application palette.
enum class WindowScheme : uint8_t { Blue, Cyan, Grey, Dialog, Help };
const Palette& WindowPaletteOf(WindowScheme scheme);

}  // namespace tk
