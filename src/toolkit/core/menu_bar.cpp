/*
 * Draws the menu bar and runs its pull-down menus. While no menu is open, the bar reacts to F10,
 * title hot keys, item shortcuts, cm::Menu and clicks. runMenu then creates a MenuSession, which
 * pulls events from the program itself and works a stack of MenuBox views inserted into the
 * program: the first box hangs below a title, and each later box is a submenu of the one before.
 * The session ends on a chosen command, on leaving the menu, or when input ends. runMenu then
 * clears the selection, redraws and posts the command as an ordinary command event.
 */
#include "toolkit/core/menu_bar.h"

#include <algorithm>

#include "toolkit/core/program.h"
#include "toolkit/core/text.h"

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
  // PreProcess lets the bar see keys before the current view, so its keys work whichever view has
  // the focus.
  options_ |= option::PreProcess;
  // HiX makes the bar's right edge follow the owner's width.
  grow_mode_ = grow::HiX;
}

// Each title takes its text width plus one space on either side. With "~F~ile" (width 4) first,
// title 1 starts at 1 + 4 + 2 = 7.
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
    // A disabled title draws its hot letter in the plain attribute, so it does not stand out.
    row.putHotText(x + 1, item.text, attribute, enabled ? hot : attribute, item.glyphs);
  }
  writeCells(0, 0, row.data(), size_.x);
}

void MenuBar::handleEvent(Event& event) {
  // While a session runs it reads events itself, so anything that reaches the bar then is ignored.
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
    // The shortcut of an enabled item anywhere in the tree posts its command without opening a
    // menu.
    if (const MenuItem* item = FindMenuKey(menus_, code, *this)) {
      clearEvent(event);
      putEvent(Event::Message(ev::Command, item->command));
    }
  } else if (event.isCommand(cm::Menu)) {
    clearEvent(event);
    openMenu(0);
  } else if (event.what == ev::MouseDown) {
    int index = titleAt(makeLocal(event.mouse.where).x);
    // A press on the bar outside every title is consumed and opens nothing.
    if (index < 0) {
      clearEvent(event);
      return;
    }
    // The press is copied before it is cleared, so the session handles it as its first event and
    // can follow the drag.
    Event first = event;
    clearEvent(event);
    runMenu(index, &first);
  }
}

Command MenuBar::openMenu(int index) {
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
  // Boxes are closed from the top of the stack down to `keep`; the bar created them, so it also
  // deletes them.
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
  // The highlighted item of the innermost box overrides the title's help context.
  uint16_t context = selected_ >= 0 ? menus_[selected_].helpContext : 0;
  if (!boxes.empty()) {
    const MenuBox* top = boxes.back();
    if (top->highlighted() >= 0) context = top->items()[top->highlighted()].helpContext;
  }
  root->setMenuHelpContext(true, context);
}

// One run of an open menu: the boxes open below the bar, the keys and the
// mouse that move through them, and the command chosen (0: none).
class MenuSession {
 public:
  MenuSession(MenuBar& bar, Program& root) : bar_(bar), root_(root) {}
  // The destructor closes every box, however run ended.
  ~MenuSession() { bar_.closeBoxes(boxes_, 0); }
  MenuSession(const MenuSession&) = delete;
  MenuSession& operator=(const MenuSession&) = delete;

  Command run(int index, const Event* first_mouse);

 private:
  int count() const { return static_cast<int>(bar_.menus_.size()); }
  MenuBox* top() const { return boxes_.empty() ? nullptr : boxes_.back(); }
  void openTitle(int title);
  // Enter or a hot key on the highlighted item of the top box.
  void choose();
  // The innermost box under a screen point, or -1.
  int boxAt(Point where) const;
  // Callers use this only when more than one box is open, so the first box stays open.
  void closeTop() { bar_.closeBoxes(boxes_, boxes_.size() - 1); }
  void handleKey(KeyCode code);
  bool chooseByHotKey(KeyCode code);
  void handleMouse(const Event& event);

  MenuBar& bar_;
  Program& root_;
  std::vector<MenuBox*> boxes_;
  Command result_ = 0;
  bool done_ = false;
};

Command MenuSession::run(int index, const Event* first_mouse) {
  openTitle(index);
  Event event;
  // The mouse press that opened the menu is handled before any new event is fetched.
  if (first_mouse) event = *first_mouse;
  bool have_event = first_mouse != nullptr;
  while (!done_) {
    if (!have_event) root_.getEvent(event);
    have_event = false;
    switch (event.what) {
      case ev::Nothing:
        // On an empty event the loop keeps polling unless input has ended.
        if (root_.inputEnded()) done_ = true;
        break;
      case ev::KeyDown:
        handleKey(event.key.code);
        break;
      case ev::MouseDown:
      case ev::MouseMove:
      case ev::MouseUp:
        handleMouse(event);
        break;
      case ev::MouseAuto:
      case ev::MouseWheel:
        break;
      default:
        // A command (from the status line, say) ends the menu and is
        // handled as usual.
        root_.putEvent(event);
        done_ = true;
        break;
    }
    if (!done_) bar_.noteHelpContext(boxes_);
  }
  return result_;
}

void MenuSession::openTitle(int title) {
  // Switching titles closes all open boxes first.
  bar_.closeBoxes(boxes_, 0);
  bar_.selected_ = title;
  bar_.drawView();
  const MenuItem& menu = bar_.menus_[title];
  if (menu.hasSubmenu) {
    // The box opens one row below the bar, at the title's column.
    Point where = bar_.makeGlobal({bar_.titleX(title), 1});
    if (MenuBox* box = bar_.openBox(menu.submenu, where)) boxes_.push_back(box);
  }
  bar_.noteHelpContext(boxes_);
}

void MenuSession::choose() {
  MenuBox* box = top();
  if (!box) return;
  int i = box->highlighted();
  if (i < 0) return;
  const MenuItem& item = box->items()[i];
  if (item.hasSubmenu) {
    // The submenu opens offset from its parent box: item 2 of a box at (10, 1) opens it at (13,
    // 5).
    Point where = box->origin() + Point{3, i + 2};
    if (MenuBox* sub = bar_.openBox(item.submenu, where)) boxes_.push_back(sub);
  } else if (item.enabled(bar_)) {
    result_ = item.command;
    done_ = true;
  }
}

int MenuSession::boxAt(Point where) const {
  Point local = root_.makeLocal(where);
  for (int b = static_cast<int>(boxes_.size()) - 1; b >= 0; --b) {
    if (boxes_[b]->bounds().contains(local)) return b;
  }
  return -1;
}

void MenuSession::handleKey(KeyCode code) {
  MenuBox* box = top();
  int selected = bar_.selected_;
  switch (code) {
    case key::Esc:
      // Esc closes only the innermost submenu; from the first box it ends the session with no
      // command.
      if (boxes_.size() > 1) {
        closeTop();
      } else {
        done_ = true;
      }
      return;
    case key::F10:
      done_ = true;
      return;
    case key::Left:
      if (boxes_.size() > 1) {
        closeTop();
      } else {
        // Moving left wraps around: from title 0 of 4, (0 + 4 - 1) % 4 = 3, the last title.
        openTitle((selected + count() - 1) % count());
      }
      return;
    case key::Right:
      // Right opens the highlighted item's submenu if it has one; otherwise it moves to the next
      // title, wrapping round.
      if (box && box->highlighted() >= 0 && box->items()[box->highlighted()].hasSubmenu) {
        choose();
      } else {
        openTitle((selected + 1) % count());
      }
      return;
    case key::Up:
    case key::Down:
      if (box) box->step(code == key::Up ? -1 : +1);
      return;
    case key::Home:
    case key::End:
      if (box) {
        // The highlight is cleared so that the step starts from nothing: forward for Home,
        // backward for End.
        box->setHighlighted(-1);
        box->step(code == key::Home ? +1 : -1);
      }
      return;
    case key::Enter:
      choose();
      return;
    default:
      chooseByHotKey(code);
      return;
  }
}

bool MenuSession::chooseByHotKey(KeyCode code) {
  // Alt plus a title's letter switches menus.
  for (int i = 0; i < count(); ++i) {
    uint8_t hot = HotKeyOf(bar_.menus_[i].text);
    if (hot != 0 && KeyMatchesHotKey(code, hot, false)) {
      openTitle(i);
      return true;
    }
  }
  MenuBox* box = top();
  if (!box) return false;
  const auto& items = box->items();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    uint8_t hot = HotKeyOf(items[i].text);
    if (!items[i].separator && KeyMatchesHotKey(code, hot, true)) {
      box->setHighlighted(i);
      choose();
      return true;
    }
  }
  return false;
}

void MenuSession::handleMouse(const Event& event) {
  Point local = bar_.makeLocal(event.mouse.where);
  if (bar_.extent().contains(local)) {
    int title = bar_.titleAt(local.x);
    // Pointing at another title on the bar opens it, but a release does not. The same title opens
    // again only when no box is open.
    if (title >= 0 && (title != bar_.selected_ || boxes_.empty()) && event.what != ev::MouseUp) {
      openTitle(title);
    }
    return;
  }
  int b = boxAt(event.mouse.where);
  if (b < 0) {
    // A press outside the bar and all boxes ends the session with no command; moves and releases
    // there are ignored.
    if (event.what == ev::MouseDown) done_ = true;
    return;
  }
  MenuBox* box = boxes_[b];
  // Boxes in front of the one under the mouse close before the button check, so even a plain move
  // back over a parent box closes its submenus.
  bar_.closeBoxes(boxes_, static_cast<size_t>(b) + 1);
  int item = box->itemAtRow(root_.makeLocal(event.mouse.where).y - box->origin().y);
  if (event.what == ev::MouseMove && event.mouse.buttons == 0) return;
  if (item >= 0) box->setHighlighted(item);
  bar_.noteHelpContext(boxes_);
  // Items are chosen on release, so pressing, dragging to an item and letting go picks it.
  if (event.what == ev::MouseUp && item >= 0) choose();
}

Command MenuBar::runMenu(int index, Event* first_mouse) {
  Program* root = program();
  if (!root) return 0;
  open_ = true;
  Command result = 0;
  {
    MenuSession session(*this, *root);
    result = session.run(index, first_mouse);
  }
  selected_ = -1;
  open_ = false;
  root->setMenuHelpContext(false);
  drawView();
  // The chosen command is posted rather than handled here, so it is routed like any other command.
  if (result != 0) putEvent(Event::Message(ev::Command, result));
  return result;
}

}  // namespace tk
