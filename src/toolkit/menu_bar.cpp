/*
 * Draws the top menu bar and runs its drop-down menus as a modal loop. handleEvent opens a menu on
 * F10, cm::Menu, a title's hot key or a mouse press on a title, and posts the command of an item
 * whose shortcut matches. runMenu then reads events from the program itself until a command is
 * chosen or the menu is left. The open MenuBox popups form a stack, each submenu above its parent;
 * they are inserted into the program and deleted by closeBoxes. While the loop runs, open_ makes
 * handleEvent ignore events, and the program is told the current help context after each event.
 */
#include "toolkit/menu_bar.h"

#include <algorithm>

#include "toolkit/program.h"
#include "toolkit/text.h"

namespace tk {

const Palette& MenuPalette() {
  static const Palette palette{app_colour::MenuNormal,   app_colour::MenuDisabled,
                               app_colour::MenuHotKey,   app_colour::MenuSelected,
                               app_colour::MenuSelectedDisabled, app_colour::MenuSelectedHotKey};
  return palette;
}

// --- the bar -------------------------------------------------------------------------

MenuBar::MenuBar(const Rect& bounds, std::vector<MenuItem> menus)
    : View(bounds), menus_(std::move(menus)) {
  options_ |= option::PostProcess;
  grow_mode_ = grow::HiX;
}

// Each title takes its hot-text width plus one blank on either side, starting at column 1. With
// widths 5 and 7, titles start at 1, 8 and 17. An index past the end gives the column after the
// last title.
int MenuBar::titleX(int index) const {
  int x = 1;
  for (int i = 0; i < index && i < static_cast<int>(menus_.size()); ++i) {
    x += HotTextWidth(menus_[i].text) + 2;
  }
  return x;
}

int MenuBar::titleAt(int x) const {
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    int start = titleX(i);
    if (x >= start && x < start + HotTextWidth(menus_[i].text) + 2) return i;
  }
  return -1;
}

void MenuBar::draw() {
  DrawBuffer row(size_.x);
  row.fill(0, U' ', mapColour(menu_colour::Normal), size_.x);
  for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
    const MenuItem& item = menus_[i];
    bool selected = i == selected_;
    bool enabled = item.enabled(*this);
    int text = selected ? (enabled ? menu_colour::Selected : menu_colour::SelectedDisabled)
                        : (enabled ? menu_colour::Normal : menu_colour::Disabled);
    uint8_t attribute = mapColour(text);
    uint8_t hot = mapColour(selected ? menu_colour::SelectedHotKey : menu_colour::HotKey);
    int x = titleX(i);
    int width = HotTextWidth(item.text);
    row.fill(x, U' ', attribute, width + 2);
    // A disabled title draws its hot key in its plain attribute, so the key is not highlighted.
    row.putHotText(x + 1, item.text, attribute, enabled ? hot : attribute, item.glyphs);
  }
  writeCells(0, 0, row.data(), size_.x);
}

void MenuBar::handleEvent(Event& event) {
  // Events that reach the bar while runMenu's loop is running are left untouched.
  if (open_) return;
  if (event.isKey()) {
    KeyCode code = event.key.code;
    if (code == key::F10) {
      clearEvent(event);
      openMenu(0);
      return;
    }
    for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
      uint8_t hot = HotKeyOf(menus_[i].text);
      if (hot != 0 && KeyMatchesHotKey(code, hot, false)) {
        clearEvent(event);
        openMenu(i);
        return;
      }
    }
    // Item shortcuts are checked only after F10 and the title hot keys, so those two take
    // precedence.
    if (const MenuItem* item = FindMenuKey(menus_, code, *this)) {
      clearEvent(event);
      putEvent(Event::Message(ev::Command, item->command));
    }
  } else if (event.isCommand(cm::Menu)) {
    clearEvent(event);
    openMenu(0);
  } else if (event.what == ev::MouseDown) {
    int index = titleAt(makeLocal(event.mouse.where).x);
    if (index < 0) {
      clearEvent(event);
      return;
    }
    // The press is copied before it is cleared, so runMenu can replay it as its first event.
    Event first = event;
    clearEvent(event);
    runMenu(index, &first);
  }
}

Command MenuBar::openMenu(int index) {
  // An empty bar or an out-of-range index opens nothing and returns 0.
  if (menus_.empty() || index < 0 || index >= static_cast<int>(menus_.size())) return 0;
  return runMenu(index, nullptr);
}

MenuBox* MenuBar::openBox(const std::vector<MenuItem>& items, Point where) {
  Program* root = program();
  if (!root || items.empty()) return nullptr;
  Point size = MenuBox::SizeFor(items);
  Point screen = root->size();
  where.x = std::max(0, std::min(where.x, screen.x - size.x));
  where.y = std::max(0, std::min(where.y, screen.y - size.y));
  auto* box = new MenuBox(Rect(where, where + size), items);
  root->insert(box);
  box->step(+1);
  return box;
}

void MenuBar::closeBoxes(std::vector<MenuBox*>& boxes, size_t keep) {
  Program* root = program();
  // Boxes above keep are removed from the program and deleted, topmost first. keep 0 closes them
  // all.
  while (boxes.size() > keep) {
    MenuBox* box = boxes.back();
    boxes.pop_back();
    if (root) root->remove(box);
    delete box;
  }
}

void MenuBar::noteHelpContext(const std::vector<MenuBox*>& boxes) {
  Program* root = program();
  if (!root) return;
  // The open title's context is the default, and a highlighted item in the topmost box overrides
  // it.
  uint16_t context = selected_ >= 0 ? menus_[selected_].helpContext : 0;
  if (!boxes.empty()) {
    const MenuBox* top = boxes.back();
    if (top->highlighted() >= 0) context = top->items()[top->highlighted()].helpContext;
  }
  root->setMenuHelpContext(true, context);
}

Command MenuBar::runMenu(int index, Event* first_mouse) {
  Program* root = program();
  if (!root) return 0;
  open_ = true;
  std::vector<MenuBox*> boxes;
  Command result = 0;
  bool done = false;
  int count = static_cast<int>(menus_.size());

  auto open_title = [&](int title) {
    // Switching titles drops every open box, including submenus, before the new title's submenu
    // opens below it.
    closeBoxes(boxes, 0);
    selected_ = title;
    drawView();
    const MenuItem& menu = menus_[selected_];
    if (menu.hasSubmenu) {
      if (MenuBox* box = openBox(menu.submenu, makeGlobal({titleX(selected_), 1}))) boxes.push_back(box);
    }
    noteHelpContext(boxes);
  };
  // Enter or a hot key on the highlighted item of the top box.
  auto choose = [&]() {
    if (boxes.empty()) return;
    MenuBox* top = boxes.back();
    int i = top->highlighted();
    if (i < 0) return;
    const MenuItem& item = top->items()[i];
    if (item.hasSubmenu) {
      // A submenu opens to the right of its item and below it: for item 2 of a box at (10, 1), it
      // opens at (13, 5).
      Point where = top->origin() + Point{3, i + 2};
      if (MenuBox* box = openBox(item.submenu, where)) boxes.push_back(box);
    } else if (item.enabled(*this)) {
      result = item.command;
      done = true;
    }
  };
  auto box_at = [&](Point p) -> int {
    for (int b = static_cast<int>(boxes.size()) - 1; b >= 0; --b) {
      if (boxes[b]->bounds().contains(root->makeLocal(p))) return b;
    }
    return -1;
  };

  open_title(index);
  Event event;
  if (first_mouse) event = *first_mouse;
  bool have_event = first_mouse != nullptr;
  while (!done) {
    if (!have_event) root->getEvent(event);
    have_event = false;
    switch (event.what) {
      case ev::Nothing:
        // When input has ended, an empty event stops the loop so it does not keep polling.
        if (root->inputEnded()) done = true;
        break;
      case ev::KeyDown: {
        KeyCode code = event.key.code;
        MenuBox* top = boxes.empty() ? nullptr : boxes.back();
        if (code == key::Esc) {
          // Esc closes only the topmost submenu. From the first box, or with no box open, it
          // leaves the menu.
          if (boxes.size() > 1) {
            closeBoxes(boxes, boxes.size() - 1);
          } else {
            done = true;
          }
        } else if (code == key::F10) {
          done = true;
        } else if (code == key::Left) {
          if (boxes.size() > 1) {
            closeBoxes(boxes, boxes.size() - 1);
          } else {
            // Left and Right wrap around: with 3 titles, Left from title 0 opens title 2.
            open_title((selected_ + count - 1) % count);
          }
        } else if (code == key::Right) {
          if (top && top->highlighted() >= 0 && top->items()[top->highlighted()].hasSubmenu) {
            choose();
          } else {
            open_title((selected_ + 1) % count);
          }
        } else if (code == key::Up || code == key::Down) {
          if (top) top->step(code == key::Up ? -1 : +1);
        } else if (code == key::Home || code == key::End) {
          if (top) {
            // The highlight is cleared first, so the step starts from no highlighted item.
            top->setHighlighted(-1);
            top->step(code == key::Home ? +1 : -1);
          }
        } else if (code == key::Enter) {
          choose();
        } else {
          bool matched = false;
          // Alt plus a title's letter switches menus.
          for (int i = 0; i < count && !matched; ++i) {
            uint8_t hot = HotKeyOf(menus_[i].text);
            if (hot != 0 && KeyMatchesHotKey(code, hot, false)) {
              open_title(i);
              matched = true;
            }
          }
          if (!matched && top) {
            const auto& items = top->items();
            for (int i = 0; i < static_cast<int>(items.size()); ++i) {
              uint8_t hot = HotKeyOf(items[i].text);
              // Separators are skipped. The first item whose hot key matches is highlighted and
              // chosen.
              if (!items[i].separator && KeyMatchesHotKey(code, hot, true)) {
                top->setHighlighted(i);
                choose();
                break;
              }
            }
          }
        }
        break;
      }
      case ev::MouseDown:
      case ev::MouseMove:
      case ev::MouseUp: {
        Point local = makeLocal(event.mouse.where);
        int b = box_at(event.mouse.where);
        // The bar is tested in its own coordinates, and box_at tests the boxes in the program's
        // coordinates.
        if (extent().contains(local)) {
          int title = titleAt(local.x);
          // A title is reopened only when it differs from the current one or has no box, and never
          // on a release, so dragging along the bar switches menus.
          if (title >= 0 && (title != selected_ || boxes.empty()) && event.what != ev::MouseUp) {
            open_title(title);
          }
        } else if (b >= 0) {
          MenuBox* box = boxes[b];
          // Boxes above the one under the pointer are closed before the buttonless-move check, so
          // this happens on any move over a box.
          closeBoxes(boxes, static_cast<size_t>(b) + 1);
          int item = box->itemAtRow(root->makeLocal(event.mouse.where).y - box->origin().y);
          if (event.what == ev::MouseMove && event.mouse.buttons == 0) break;
          if (item >= 0) box->setHighlighted(item);
          noteHelpContext(boxes);
          // Releasing over an item chooses it, so press, drag and release selects in one gesture.
          if (event.what == ev::MouseUp && item >= 0) choose();
        } else if (event.what == ev::MouseDown) {
          // A press outside the bar and every box leaves the menu without a command.
          done = true;
        }
        break;
      }
      case ev::MouseAuto:
      case ev::MouseWheel:
        break;
      default:
        // A command (from the status line, say) ends the menu and is
        // handled as usual.
        root->putEvent(event);
        done = true;
        break;
    }
    if (!done) noteHelpContext(boxes);
  }
  closeBoxes(boxes, 0);
  selected_ = -1;
  open_ = false;
  root->setMenuHelpContext(false);
  drawView();
  // The chosen command is posted after the boxes are closed and the bar is redrawn. openMenu also
  // returns it to its caller.
  if (result != 0) putEvent(Event::Message(ev::Command, result));
  return result;
}

}  // namespace tk
