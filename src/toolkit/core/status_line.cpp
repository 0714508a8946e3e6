/*
 * Draws one row of key labels chosen by the program's current help context and turns their keys or
 * clicks into command events. currentDefinition picks the definition; drawWith lays out its
 * visible items and records it in shown_, so update() can tell when the context has moved to
 * another one; itemAt repeats the same layout to hit-test clicks. A note replaces the labels and
 * disables hit-testing while it is set.
 */
#include "toolkit/core/status_line.h"

#include "toolkit/core/menu_bar.h"
#include "toolkit/core/program.h"
#include "toolkit/core/text.h"

namespace tk {

StatusItem StatusKey(std::string text, KeyCode key, Command command) {
  return StatusItem{std::move(text), key, command};
}

// Empty texts make these items hidden: drawing and hit-testing skip them, while handleEvent still
// matches their keys.
std::vector<StatusItem> StandardHiddenStatusKeys() {
  return {
      StatusKey("", key::AltX, cm::Quit),
      StatusKey("", key::F10, cm::Menu),
      StatusKey("", key::AltFunctionKey(3), cm::Close),
      StatusKey("", key::F5, cm::Zoom),
      StatusKey("", key::CtrlFunctionKey(5), cm::Resize),
      StatusKey("", key::F6, cm::Next),
      StatusKey("", key::ShiftFunctionKey(6), cm::Prev),
  };
}

StatusLine::StatusLine(const Rect& bounds, std::vector<StatusDefinition> definitions)
    : View(bounds), definitions_(std::move(definitions)) {
  grow_mode_ = grow::LoY | grow::HiX | grow::HiY;
}

const Palette& StatusLine::palette() const { return MenuPalette(); }

const StatusDefinition* StatusLine::currentDefinition() const {
  Program* root = program();
  // Without a program the context counts as 0. Ranges are inclusive and the first matching
  // definition wins, so overlaps resolve by order.
  uint16_t context = root ? root->currentHelpContext() : 0;
  for (const StatusDefinition& definition : definitions_) {
    if (context >= definition.minimum && context <= definition.maximum) return &definition;
  }
  return nullptr;
}

void StatusLine::update() {
  if (currentDefinition() != shown_) drawView();
}

const StatusItem* StatusLine::itemAt(int x) const {
  if (!note_.empty()) return nullptr;
  const StatusDefinition* definition = currentDefinition();
  if (!definition) return nullptr;
  int start = 0;
  for (const StatusItem& item : definition->items) {
    if (item.text.empty()) continue;
    // Must match drawWith's layout: each visible item takes its text width plus one blank on each
    // side, from column 0. "~F2~ Save" is 7 wide, so it covers columns 0..8 and the next item
    // starts at 9.
    int width = HotTextWidth(item.text) + 2;
    if (x >= start && x < start + width) return &item;
    start += width;
  }
  return nullptr;
}

void StatusLine::draw() { drawWith(nullptr); }

void StatusLine::showNote(std::string note) {
  note_ = std::move(note);
  drawView();
}

void StatusLine::clearNote() {
  if (note_.empty()) return;
  note_.clear();
  drawView();
}

void StatusLine::drawWith(const StatusItem* pressed) {
  Program* root = program();
  if (root) root->lockDraw();
  shown_ = currentDefinition();
  DrawBuffer row(size_.x);
  row.fill(0, U' ', mapColour(menu_colour::Normal), size_.x);
  if (!note_.empty()) {
    row.putText(1, note_, mapColour(menu_colour::Normal));
  } else if (shown_) {
    int x = 0;
    for (const StatusItem& item : shown_->items) {
      if (item.text.empty()) continue;
      bool enabled = commandEnabled(item.command);
      bool selected = &item == pressed;
      int text = selected ? (enabled ? menu_colour::Selected : menu_colour::SelectedDisabled)
                          : (enabled ? menu_colour::Normal : menu_colour::Disabled);
      uint8_t attribute = mapColour(text);
      // A disabled item uses its text colour for the hot key too, so it shows no highlight.
      uint8_t hot = enabled ? mapColour(selected ? menu_colour::SelectedHotKey : menu_colour::HotKey)
                            : attribute;
      int width = HotTextWidth(item.text);
      row.fill(x, U' ', attribute, width + 2);
      row.putHotText(x + 1, item.text, attribute, hot);
      x += width + 2;
    }
  }
  writeCells(0, 0, row.data(), size_.x);
  if (root) root->unlockDraw();
}

void StatusLine::handleEvent(Event& event) {
  if (event.isKey()) {
    const StatusDefinition* definition = currentDefinition();
    if (!definition) return;
    for (const StatusItem& item : definition->items) {
      // Disabled items are passed over, so a later item with the same key can still take it; a key
      // no item matches is left for other views.
      if (item.key == event.key.code && commandEnabled(item.command)) {
        // The key becomes the command and travels on as one.
        event = Event::Message(ev::Command, item.command);
        return;
      }
    }
  } else if (event.what == ev::MouseDown && !note_.empty()) {
    clearNote();
    clearEvent(event);
  } else if (event.what == ev::MouseDown) {
    const StatusItem* pressed = itemAt(makeLocal(event.mouse.where).x);
    const StatusItem* under = pressed;
    drawWith(under);
    // The pressed item is highlighted only while the pointer is over it; leaving it or moving to
    // another item draws the row plain.
    while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
      Point local = makeLocal(event.mouse.where);
      const StatusItem* now = extent().contains(local) ? itemAt(local.x) : nullptr;
      if (now != under) {
        under = now;
        drawWith(under == pressed ? pressed : nullptr);
      }
    }
    Point local = makeLocal(event.mouse.where);
    const StatusItem* released = extent().contains(local) ? itemAt(local.x) : nullptr;
    drawView();
    // A command goes out only when the button is released over the item it was pressed on and that
    // command is still enabled; anything else just swallows the click.
    if (pressed && released == pressed && commandEnabled(pressed->command)) {
      event = Event::Message(ev::Command, pressed->command);
    } else {
      clearEvent(event);
    }
  } else if (event.isBroadcast(cm::CommandSetChanged)) {
    // Enabled state decides the colours, so a changed command set redraws; the broadcast is not
    // cleared, so other views still get it.
    drawView();
  }
}

}  // namespace tk
