/*
 * Push button that draws a face and a shadow with drawState, tracks the mouse itself and presses
 * only when released over itself. Hot keys, Space and Enter are matched by the owner's dispatch
 * phase. Buttons built with the Default flag and the others trade the default role through
 * GrabDefault and ReleaseDefault broadcasts to the owner. The Disabled state follows the command
 * set in awaken and on CommandSetChanged.
 */
#include "toolkit/widgets/button.h"

#include "toolkit/core/group.h"
#include "toolkit/core/palette.h"
#include "toolkit/core/program.h"
#include "toolkit/core/text.h"

namespace tk {

Button::Button(const Rect& bounds, std::string title, Command command, uint8_t flags)
    : View(bounds),
      title_(std::move(title)),
      command_(command),
      flags_(flags),
      default_role_((flags & button_flag::Default) != 0) {
  // PreProcess and PostProcess let the button see keys before and after the focused view.
  options_ |= option::FirstClick | option::PreProcess | option::PostProcess;
  if (!(flags & button_flag::NoFocus)) options_ |= option::Selectable;
  // Whether its command is enabled is known once it belongs to a program
  // (awaken).
}

void Button::setTitle(std::string title) {
  title_ = std::move(title);
  drawView();
}

const Palette& Button::palette() const {
  static const Palette palette{dialog_colour::ButtonNormal,   dialog_colour::ButtonDefault,
                               dialog_colour::ButtonFocused,  dialog_colour::ButtonDisabled,
                               dialog_colour::ButtonHotKey,   dialog_colour::ButtonShadow};
  return palette;
}

void Button::awaken() {
  if (!program()) return;
  bool disabled = !commandEnabled(command_);
  // Flips state_ directly, skipping setState's redraw and notifications.
  if (disabled != getState(state::Disabled)) state_ ^= state::Disabled;
}

void Button::draw() { drawState(false); }

void Button::drawState(bool down) {
  int width = size_.x;
  if (width <= 0) return;
  int face_colour = button_colour::Normal;
  if (getState(state::Disabled)) {
    face_colour = button_colour::Disabled;
  } else if (focused()) {
    face_colour = button_colour::Focused;
  } else if (default_role_) {
    face_colour = button_colour::Default;
  }
  uint8_t face = mapColour(face_colour);
  // A disabled button shows its hot letter in the face colour.
  uint8_t hot = getState(state::Disabled) ? face : mapColour(button_colour::HotKey);
  uint8_t shadow = mapColour(button_colour::Shadow);
  // The last column holds the shadow. Pressed, the face shifts one column right over it.
  int face_width = width - 1;
  int face_x = down ? 1 : 0;
  DrawBuffer row(width);
  row.fill(0, U' ', shadow, width);
  row.fill(face_x, U' ', face, face_width);
  int text_width = HotTextWidth(title_);
  // Centred in the face: width 12 gives a face of 11, so a 6-cell title starts at (11 - 6) / 2 =
  // 2.
  int x = (flags_ & button_flag::LeftAligned) ? 1 : (face_width - text_width) / 2;
  if (x < 0) x = 0;
  DrawBuffer text(text_width);
  text.putHotText(0, title_, face, hot, glyphs_);
  // Cells past the face width are dropped, cutting long titles short.
  for (int i = 0; i < text_width && x + i < face_width; ++i) row[face_x + x + i] = text[i];
  if (!down) row.put(width - 1, U'▄', shadow);
  writeCells(0, 0, row.data(), width);
  if (size_.y > 1) {
    DrawBuffer bottom(width);
    bottom.fill(0, U' ', shadow, width);
    // The second row shows the shadow under the face, from column 1.
    if (!down) bottom.fill(1, U'▀', shadow, width - 1);
    writeBuffer(0, 1, width, 1, bottom);
  }
}

void Button::press() {
  if (getState(state::Disabled)) return;
  if (flags_ & button_flag::Broadcast) {
    // A broadcast goes to the owner at once; a command is queued for the program.
    if (owner_) Message(owner_, ev::Broadcast, command_, this);
  } else {
    putEvent(Event::Message(ev::Command, command_, this));
  }
}

void Button::takeDefaultRole(bool take) {
  // A button built with the Default flag keeps its role through focus changes.
  if (flags_ & button_flag::Default) return;
  // Focusing another button broadcasts GrabDefault, which makes a Default-flagged button give up
  // its role.
  if (owner_) Message(owner_, ev::Broadcast, take ? cm::GrabDefault : cm::ReleaseDefault, this);
  default_role_ = take;
}

void Button::setState(uint16_t flags, bool enable) {
  View::setState(flags, enable);
  if (flags & state::Focused) {
    takeDefaultRole(enable);
  }
  if (flags & (state::Focused | state::Selected | state::Active | state::Disabled)) drawView();
}

void Button::handleEvent(Event& event) {
  if (event.what == ev::MouseDown) {
    if (getState(state::Disabled)) {
      clearEvent(event);
      return;
    }
    bool down = true;
    Program* root = program();
    if (root) root->lockDraw();
    drawState(true);
    if (root) root->unlockDraw();
    // Redraws only when the pointer crosses the button's edge.
    while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
      bool inside = containsMouse(event);
      if (inside != down) {
        down = inside;
        if (root) root->lockDraw();
        drawState(down);
        if (root) root->unlockDraw();
      }
    }
    // Input that ends during tracking leaves a non-MouseUp event, so nothing is pressed.
    bool released_inside = event.what == ev::MouseUp && containsMouse(event);
    drawView();
    clearEvent(event);
    if (released_inside) press();
  } else if (event.isKey()) {
    if (getState(state::Disabled)) return;
    uint8_t hot = HotKeyOf(title_);
    // The plain letter is offered after the focused view had the key (an
    // input line types it), and to the focused button itself, which types
    // nothing.
    Phase phase = owner_ ? owner_->phase() : Phase::Focused;
    // A plain letter counts in post-processing, or while this button itself has focus.
    bool plain_letter = owner_ && (phase == Phase::PostProcess || (phase == Phase::Focused && focused()));
    if (KeyMatchesHotKey(event.key.code, hot, plain_letter) ||
        (focused() && (event.key.code == key::Enter || CharOf(event.key.code) == ' ') &&
         owner_ && owner_->phase() == Phase::Focused)) {
      clearEvent(event);
      press();
    }
  } else if (event.isBroadcast()) {
    switch (event.message.command) {
      case cm::Default:
        if (default_role_ && !getState(state::Disabled)) {
          clearEvent(event);
          press();
        }
        break;
      case cm::GrabDefault:
      case cm::ReleaseDefault:
        if ((flags_ & button_flag::Default) && event.message.info != this) {
          // A Default-flagged button loses the role on GrabDefault and regains it on
          // ReleaseDefault; its own broadcasts are ignored.
          default_role_ = event.message.command == cm::ReleaseDefault;
          drawView();
        }
        break;
      case cm::CommandSetChanged: {
        bool disabled = !commandEnabled(command_);
        // setState redraws in the new colour.
        if (disabled != getState(state::Disabled)) setState(state::Disabled, disabled);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace tk
