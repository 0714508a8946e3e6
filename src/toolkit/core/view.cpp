// Views: the rectangles everything on the screen is made of. A view lives
// in a group (its owner); the program is the group at the root, holding the
// menu bar, the desktop and the status line; the desktop holds the windows,
// a window or dialog its controls. The front-to-back order of a group is the
// order of its subviews (the last is in front), and one of them is the
// group's current view: the current views from the program down make the
// focus chain.
//
// Event routing. The innermost modal view (Group::execute) asks the program
// for the next event: an interrupt, else a queued event (putEvent), else the
// terminal's input, an idle call when there is none. Keys first pass the
// status line, which turns its hot keys into commands. The modal view's
// handleEvent then sends the event down by its kind:
//   - keys, commands and program messages go down the focus chain; in each
//     group, first to the subviews marked PreProcess, then to the current
//     view, then to those marked PostProcess;
//   - mouse events go to the front-most visible subview under the mouse,
//     which is selected first when it can be (and the click then ends there
//     unless it takes the first click);
//   - broadcasts go to every subview, disabled ones too.
// A view that has dealt with an event clears it (clearEvent); whatever is
// left when it comes back up reaches eventError. Modal runs nest: execView
// inserts a view, runs its loop until endModal and gives back the command
// that ended it, once valid() agrees.
//
// Drawing (view_drawing.cpp). Nothing is composed off-screen: draw() writes
// the view's cells straight to the terminal, each cell only where the view
// is exposed (inside every owner and not under a visible view in front),
// with the shadows of the views in front darkening what they fall on. A
// colour index is mapped through the palettes from the view up to the
// program, whose palette holds the attribute bytes. drawView() draws a view
// when it is exposed; the program flushes the terminal before it waits for
// input.
#include "toolkit/core/view.h"

#include <algorithm>

#include "toolkit/core/group.h"
#include "toolkit/core/program.h"

namespace tk {

View::View(const Rect& bounds) : origin_(bounds.a), size_(bounds.b - bounds.a) {}

View::~View() = default;

// --- geometry ------------------------------------------------------------------

void View::locate(Rect bounds) {
  // Only a change of size is held to the limits: a view built smaller than
  // the minimum keeps its size when it is merely moved.
  if (bounds.b - bounds.a != size_) {
    Point minimum, maximum;
    sizeLimits(minimum, maximum);
    int width = std::clamp(bounds.width(), minimum.x, std::max(minimum.x, maximum.x));
    int height = std::clamp(bounds.height(), minimum.y, std::max(minimum.y, maximum.y));
    bounds.b = {bounds.a.x + width, bounds.a.y + height};
  }
  if (bounds == this->bounds()) return;
  changeBounds(bounds);
  if (owner_ && visible()) {
    owner_->drawView();
  }
}

void View::growTo(int width, int height) {
  locate(Rect(origin_.x, origin_.y, origin_.x + width, origin_.y + height));
}

void View::changeBounds(const Rect& bounds) {
  origin_ = bounds.a;
  size_ = bounds.b - bounds.a;
}

void View::sizeLimits(Point& minimum, Point& maximum) const {
  minimum = {0, 0};
  if (owner_) {
    maximum = owner_->size();
  } else {
    maximum = {32767, 32767};
  }
}

Point View::makeGlobal(Point local) const {
  for (const View* v = this; v; v = v->owner_) local = local + v->origin_;
  return local;
}

Point View::makeLocal(Point global) const {
  for (const View* v = this; v; v = v->owner_) global = global - v->origin_;
  return global;
}

bool View::containsMouse(const Event& event) const {
  return extent().contains(makeLocal(event.mouse.where));
}

// --- owner and state -------------------------------------------------------------

Program* View::program() const {
  const View* root = this;
  while (root->owner_) root = root->owner_;
  return dynamic_cast<Program*>(const_cast<View*>(root));
}

void View::setState(uint16_t flags, bool enable) {
  uint16_t before = state_;
  if (enable) {
    state_ |= flags;
  } else {
    state_ &= static_cast<uint16_t>(~flags);
  }
  if (!owner_ || before == state_) return;
  View* owner_view = owner_;
  if (flags & (state::Visible | state::Shadow)) {
    owner_view->drawView();
  }
  if (flags & state::Focused) {
    Message(owner_view, ev::Broadcast, enable ? cm::ReceivedFocus : cm::ReleasedFocus, this);
  }
  if (flags & (state::CursorVisible | state::CursorBlock)) {
    if (Program* root = program()) root->requestFlush();
  }
}

void View::show() { setState(state::Visible, true); }

bool View::exposed() const {
  const View* v = this;
  for (; v->owner_; v = v->owner_) {
    if (!v->visible()) return false;
  }
  return dynamic_cast<const Program*>(v) != nullptr;
}

void View::select() {
  if (!(options_ & option::Selectable) || !owner_) return;
  if (options_ & option::TopSelect) makeFirst();
  owner_->setCurrent(this);
}

void View::makeFirst() {
  if (owner_) owner_->bringToFront(this);
}

uint16_t View::currentHelpContext() const { return help_context_; }

// --- cursor -------------------------------------------------------------------------

void View::setCursor(int x, int y) {
  cursor_ = {x, y};
  if (focused() && getState(state::CursorVisible)) {
    if (Program* root = program()) root->requestFlush();
  }
}

// --- events ---------------------------------------------------------------------------

void View::handleEvent(Event& event) { (void)event; }

void View::getEvent(Event& event) {
  if (Program* root = program()) {
    root->getEvent(event);
  } else {
    event.what = ev::Nothing;
  }
}

void View::putEvent(const Event& event) {
  if (Program* root = program()) root->putEvent(event);
}

bool View::mouseEvent(Event& event, EventClass mask) {
  Program* root = program();
  if (!root) return false;
  for (;;) {
    root->getEvent(event);
    if (event.what == ev::MouseUp) return false;
    if (event.what & mask) return true;
    if (event.what == ev::Nothing && root->inputEnded()) return false;
  }
}

void View::dragView(Event& event, uint8_t mode, const Rect& limits, Point min_size,
                    Point max_size) {
  Program* root = program();
  if (!root || !owner_) return;
  auto clamp_origin = [&](Point p) {
    p.x = std::clamp(p.x, limits.a.x - size_.x + 1, std::max(limits.a.x - size_.x + 1, limits.b.x - 1));
    p.y = std::clamp(p.y, limits.a.y, std::max(limits.a.y, limits.b.y - 1));
    return p;
  };
  auto clamp_size = [&](Point s) {
    s.x = std::clamp(s.x, min_size.x, std::max(min_size.x, max_size.x));
    s.y = std::clamp(s.y, min_size.y, std::max(min_size.y, max_size.y));
    return s;
  };
  View* owner_view = owner_;
  setState(state::Dragging, true);
  if (event.what == ev::MouseDown) {
    if (mode & drag::Move) {
      Point offset = origin_ - owner_view->makeLocal(event.mouse.where);
      while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
        Point p = clamp_origin(owner_view->makeLocal(event.mouse.where) + offset);
        locate(Rect(p, p + size_));
      }
    } else if (mode & drag::Grow) {
      Point offset = size_ - owner_view->makeLocal(event.mouse.where);
      while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
        Point s = clamp_size(owner_view->makeLocal(event.mouse.where) + offset);
        locate(Rect(origin_, origin_ + s));
      }
    }
  } else {
    Rect saved = bounds();
    for (;;) {
      root->getEvent(event);
      if (event.what == ev::Nothing) {
        if (root->inputEnded()) break;
        continue;
      }
      if (event.what != ev::KeyDown) continue;
      KeyCode code = event.key.code;
      if (code == key::Enter) break;
      if (code == key::Esc) {
        locate(saved);
        break;
      }
      Point step{0, 0};
      if (code == key::Left) step = {-1, 0};
      if (code == key::Right) step = {1, 0};
      if (code == key::Up) step = {0, -1};
      if (code == key::Down) step = {0, 1};
      if (step == Point{0, 0}) continue;
      bool grow = (event.key.modifiers & modifier::Shift) != 0;
      if (grow && (mode & drag::Grow)) {
        Point s = clamp_size(size_ + step);
        locate(Rect(origin_, origin_ + s));
      } else if (!grow && (mode & drag::Move)) {
        Point p = clamp_origin(origin_ + step);
        locate(Rect(p, p + size_));
      }
    }
  }
  setState(state::Dragging, false);
  clearEvent(event);
}

// --- modal execution ----------------------------------------------------------------------

Command View::execute() { return cm::Cancel; }

void View::endModal(Command command) {
  if (owner_) owner_->endModal(command);
}

// --- validity and data --------------------------------------------------------------------

bool View::valid(Command command) {
  (void)command;
  return true;
}

void View::loadData(const DataRecord& record, size_t& position) {
  (void)record;
  position += dataSize();
}

void View::storeData(DataRecord& record, size_t& position) const {
  (void)record;
  position += dataSize();
}

void View::setData(const DataRecord& record) {
  size_t position = 0;
  loadData(record, position);
}

void View::getData(DataRecord& record) const {
  size_t position = 0;
  storeData(record, position);
}

// --- commands ---------------------------------------------------------------------------------

// The command set belongs to the program. A view that is not part of one
// yet sees every command enabled and changes nothing; it looks again when
// it is inserted (awaken) and whenever the set changes.

bool View::commandEnabled(Command command) const {
  const Program* root = program();
  return !root || root->commandEnabled(command);
}

void View::enableCommand(Command command) {
  if (Program* root = program()) {
    CommandSet set = root->commands();
    set.enable(command);
    root->setCommands(set);
  }
}

void View::disableCommand(Command command) {
  if (Program* root = program()) {
    CommandSet set = root->commands();
    set.disable(command);
    root->setCommands(set);
  }
}

View* Message(View* receiver, EventClass what, Command command, void* info, intptr_t value) {
  if (!receiver) return nullptr;
  Event event = Event::Message(what, command, info, value);
  receiver->handleEvent(event);
  return event.what == ev::Nothing ? event.handledBy : nullptr;
}

}  // namespace tk
