// The menu bar and its pull-down boxes. F10 (or cm::Menu) opens the first
// menu, Alt plus a title's hot key opens that menu, a click opens the menu
// under the mouse. While open: arrows move, Enter or an item's hot key
// chooses, Esc closes; a chosen command is queued as a command event. Item
// keys (F3, Alt-F2...) choose items while no menu is open.
#pragma once

#include <vector>

#include "toolkit/core/menu.h"
#include "toolkit/core/view.h"

namespace tk {

// Colour indexes of menu views (they map into the application palette).
namespace menu_colour {
inline constexpr int Normal = 1;
inline constexpr int Disabled = 2;
inline constexpr int HotKey = 3;
inline constexpr int Selected = 4;
inline constexpr int SelectedDisabled = 5;
inline constexpr int SelectedHotKey = 6;
}  // namespace menu_colour

const Palette& MenuPalette();

// One open pull-down box: a frame around the items, one row per item.
class MenuBox : public View {
 public:
  MenuBox(const Rect& bounds, const std::vector<MenuItem>& items);

  // The size a box needs for `items`.
  static Point SizeFor(const std::vector<MenuItem>& items);

  const std::vector<MenuItem>& items() const { return *items_; }
  int highlighted() const { return highlighted_; }
  void setHighlighted(int index);
  // The item index of a row of the box, or -1.
  int itemAtRow(int row) const;
  // Steps the highlight over the separators.
  void step(int direction);

  void draw() override;
  const Palette& palette() const override { return MenuPalette(); }

 private:
  const std::vector<MenuItem>* items_;
  int highlighted_ = -1;
};

class MenuSession;

// Sees focused events before the focused view (like the status line), so its
// keys work whatever has the focus, even a view that takes every key.
class MenuBar : public View {
 public:
  MenuBar(const Rect& bounds, std::vector<MenuItem> menus);

  const std::vector<MenuItem>& menus() const { return menus_; }
  // Opens menu `index` and runs the menu until a choice or Esc; returns
  // the chosen command (0: none). The command is also queued.
  Command openMenu(int index);
  // True while a menu is open.
  bool isOpen() const { return open_; }
  // The column where title `index` starts.
  int titleX(int index) const;
  // The title under column x, or -1.
  int titleAt(int x) const;

  void draw() override;
  void handleEvent(Event& event) override;
  const Palette& palette() const override { return MenuPalette(); }

 private:
  friend class MenuSession;

  Command runMenu(int index, Event* first_mouse);
  MenuBox* openBox(const std::vector<MenuItem>& items, Point where);
  void closeBoxes(std::vector<MenuBox*>& boxes, size_t keep);
  void noteHelpContext(const std::vector<MenuBox*>& boxes);

  std::vector<MenuItem> menus_;
  int selected_ = -1;
  bool open_ = false;
};

}  // namespace tk
