// Menu contents: items with a command, the key that chooses it anywhere and
// the key's text shown on the right, separators and submenus.
#pragma once

#include <string>
#include <vector>

#include "toolkit/core/commands.h"
#include "codepage/codepage.h"
#include "toolkit/terminal/keys.h"

namespace tk {

class View;

struct MenuItem {
  std::string text;       // CP850, "~" around the hot-key letter
  Command command = 0;
  KeyCode key = 0;        // chooses the item while no menu is open
  std::string keyText;    // shown at the right ("F2", "ALT-X")
  uint16_t helpContext = 0;
  bool separator = false;
  bool hasSubmenu = false;
  std::vector<MenuItem> submenu;
  GlyphSet glyphs = GlyphSet::Cp850;

  // Submenus are always enabled; a command item follows the command set of
  // the program that `menu` belongs to.
  bool enabled(const View& menu) const;
};

MenuItem MenuCommand(std::string text, Command command, KeyCode key = 0, std::string key_text = {},
                     uint16_t help_context = 0);
MenuItem MenuSeparator();
MenuItem SubMenu(std::string text, uint16_t help_context, std::vector<MenuItem> items,
                 KeyCode key = 0);

// The first item (depth first) whose key is `key` and whose command is
// enabled in the program of `menu`, or nullptr.
const MenuItem* FindMenuKey(const std::vector<MenuItem>& items, KeyCode key, const View& menu);

}  // namespace tk
