/*
 * Builds menu items and finds the enabled command item bound to a shortcut key. The search goes
 * depth first through submenus.
 */
#include "toolkit/core/menu.h"

#include "toolkit/core/view.h"

namespace tk {

bool MenuItem::enabled(const View& menu) const {
  if (separator) return false;
  // A submenu item is made with command 0, so it counts as enabled without asking the command set.
  if (hasSubmenu) return true;
  return menu.commandEnabled(command);
}

MenuItem MenuCommand(std::string text, Command command, KeyCode key, std::string key_text,
                     uint16_t help_context) {
  MenuItem item;
  item.text = std::move(text);
  item.command = command;
  item.key = key;
  item.keyText = std::move(key_text);
  item.helpContext = help_context;
  return item;
}

MenuItem MenuSeparator() {
  MenuItem item;
  item.separator = true;
  return item;
}

MenuItem SubMenu(std::string text, uint16_t help_context, std::vector<MenuItem> items, KeyCode key) {
  MenuItem item = MenuCommand(std::move(text), 0, key, std::string(), help_context);
  item.hasSubmenu = true;
  item.submenu = std::move(items);
  return item;
}

const MenuItem* FindMenuKey(const std::vector<MenuItem>& items, KeyCode key, const View& menu) {
  // Key 0 is what an item without a shortcut holds, so it must never match.
  if (key == 0) return nullptr;
  for (const MenuItem& item : items) {
    // A submenu item's own key is not matched here; only the items inside it are.
    if (item.hasSubmenu) {
      if (const MenuItem* found = FindMenuKey(item.submenu, key, menu)) return found;
    } else if (!item.separator && item.key == key && item.enabled(menu)) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace tk
