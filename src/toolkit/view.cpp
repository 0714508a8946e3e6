/*
 * Base of every on-screen element. A view keeps its origin relative to its owner plus a size, and
 * turns coordinates local or global by walking the owner chain, whose root is a Program while the
 * view is attached. Output goes through writeCells: each cell is checked against every owner's
 * bounds and every sibling in front, shadows are applied, and visible cells go to the program's
 * terminal in runs. Events come from the root program; mouseEvent and dragView loop on getEvent
 * until the mouse is released, Enter or Esc is pressed, or input ends. Commands live in the
 * current program, or in a process-wide set while none runs.
 */
#include "toolkit/view.h"

#include <algorithm>

#include "toolkit/group.h"
#include "toolkit/program.h"

namespace tk {
namespace {

// The command set lives as long as the process: views ask for it even while
// no program runs (a dialog built before the program starts).
CommandSet& Commands() {
  // A function-local static is built on first use and never destroyed before exit, so views may
  // call this at any time.
  static CommandSet commands;
  return commands;
}

// Returns a copy. While a program is current, the process-wide set is neither read nor written.
CommandSet CurrentCommands() {
  if (Program* root = Program::current()) return root->commands();
  return Commands();
}

void SetCommands(const CommandSet& commands) {
  if (Program* root = Program::current()) {
    root->setCommands(commands);
  } else {
    Commands() = commands;
  }
}

// The shadow is two columns to the right, from one row below the top to one row below the bottom,
// plus the row below, starting two columns in. For bounds (0,0)-(10,5) that is x 10..11 for y
// 1..5, and y 5 for x 2..11.
bool InShadowOf(const View* view, Point p) {
  Rect r = view->bounds();
  bool right = p.x >= r.b.x && p.x < r.b.x + 2 && p.y >= r.a.y + 1 && p.y < r.b.y + 1;
  bool below = p.y == r.b.y && p.x >= r.a.x + 2 && p.x < r.b.x + 2;
  return right || below;
}

}  // namespace

View::View(const Rect& bounds) : origin_(bounds.a), size_(bounds.b - bounds.a) {}

View::~View() = default;

// --- geometry ------------------------------------------------------------------

void View::locate(Rect bounds) {
  Point minimum, maximum;
  sizeLimits(minimum, maximum);
  // The upper bound is raised to the minimum because std::clamp needs lo <= hi. Only the far
  // corner moves; the origin stays. A width of 100 inside an owner 80 wide becomes 80.
  int width = std::clamp(bounds.width(), minimum.x, std::max(minimum.x, maximum.x));
  int height = std::clamp(bounds.height(), minimum.y, std::max(minimum.y, maximum.y));
  bounds.b = {bounds.a.x + width, bounds.a.y + height};
  // Unchanged bounds skip the redraw.
  if (bounds == this->bounds()) return;
  changeBounds(bounds);
  if (owner_ && visible()) {
    // The owner is redrawn, not this view, so the cells the old position covered are painted
    // again.
    owner_->drawView();
  }
}

void View::moveTo(int x, int y) { locate(Rect(x, y, x + size_.x, y + size_.y)); }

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

// Each origin is relative to its owner, so the sum along the chain, the root's origin included,
// gives screen coordinates. makeLocal undoes it in the same order.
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
  // Gives nullptr when the chain does not end in a Program, as for a view not yet inserted.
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
  // Notifications go out only for an owned view whose state really changed.
  if (!owner_ || before == state_) return;
  View* owner_view = owner_;
  // The owner redraws because a shadow lies outside the view's own bounds.
  if (flags & (state::Visible | state::Shadow)) {
    owner_view->drawView();
  }
  if (flags & state::Focused) {
    Message(owner_view, ev::Broadcast, enable ? cm::ReceivedFocus : cm::ReleasedFocus, this);
  }
  if (flags & (state::CursorVisible | state::CursorBlock)) {
    // Cursor shape and visibility reach the terminal only through the program's flush.
    if (Program* root = program()) root->flushScreen();
  }
}

void View::show() { setState(state::Visible, true); }
void View::hide() { setState(state::Visible, false); }

bool View::exposed() const {
  const View* v = this;
  for (; v->owner_; v = v->owner_) {
    if (!v->visible()) return false;
  }
  // Every view below the root must be visible; the root's own Visible flag is not checked.
  return dynamic_cast<const Program*>(v) != nullptr;
}

void View::select() {
  if (!(options_ & option::Selectable) || !owner_) return;
  // A TopSelect view is brought in front of its siblings before it becomes current.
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
  // Otherwise the position is only stored until focus or cursor state changes.
  if (focused() && getState(state::CursorVisible)) {
    if (Program* root = program()) root->flushScreen();
  }
}

// --- drawing ---------------------------------------------------------------------------

void View::draw() {
  DrawBuffer row(size_.x);
  row.fill(0, U' ', mapColour(1), size_.x);
  writeBuffer(0, 0, size_.x, size_.y, row);
}

void View::drawView() {
  // This return ensures that program() below is not null.
  if (!exposed()) return;
  Program* root = program();
  root->lockDraw();
  draw();
  root->unlockDraw();
}

const Palette& View::palette() const {
  static const Palette none;
  return none;
}

// Each non-empty palette from this view up to the root turns the index into its entry, which then
// indexes the next palette up. Empty palettes pass the index through. An index outside 1 to the
// palette's size yields kErrorAttribute.
uint8_t View::mapColour(int index) const {
  int colour = index;
  for (const View* v = this; v; v = v->owner_) {
    const Palette& p = v->palette();
    if (p.empty()) continue;
    if (colour < 1 || colour > p.size()) return kErrorAttribute;
    colour = p[colour];
  }
  return static_cast<uint8_t>(colour);
}

// False when the cell lies outside this view or any owner, or when a visible sibling later in an
// owner's list covers it. Shadows from siblings in front set `shadowed` without hiding the cell.
// The cell counts only when the chain ends at a Program.
bool View::cellVisible(int x, int y, bool& shadowed) const {
  shadowed = false;
  if (x < 0 || y < 0 || x >= size_.x || y >= size_.y) return false;
  Point p{x, y};
  const View* v = this;
  while (v->owner_) {
    const Group* owner = v->owner_;
    p = p + v->origin_;
    const View* owner_view = owner;
    if (p.x < 0 || p.y < 0 || p.x >= owner_view->size().x || p.y >= owner_view->size().y) {
      return false;
    }
    const auto& siblings = owner->subviews();
    auto it = std::find(siblings.begin(), siblings.end(), v);
    if (it == siblings.end()) return false;
    // Siblings after v in the list are drawn in front of it.
    for (++it; it != siblings.end(); ++it) {
      const View* front = *it;
      if (!front->visible()) continue;
      if (front->bounds().contains(p)) return false;
      if (front->getState(state::Shadow) && InShadowOf(front, p)) shadowed = true;
    }
    v = owner;
  }
  return dynamic_cast<const Program*>(v) != nullptr;
}

void View::writeCells(int x, int y, const Cell* cells, int count) {
  if (!exposed()) return;
  Program* root = program();
  Point global = makeGlobal({x, y});
  uint8_t shadow = root->shadowAttribute();
  Terminal& terminal = root->terminal();
  // Visible cells are written in runs; a shadowed cell keeps its glyph and
  // takes the shadow attribute.
  Cell run[512];
  // -1 means no run is open. run_start is an offset into `cells`, so cell i lands at global.x + i.
  int run_start = -1;
  int run_length = 0;
  auto flush_run = [&] {
    if (run_length > 0) terminal.writeCells(global.x + run_start, global.y, run, run_length);
    run_start = -1;
    run_length = 0;
  };
  for (int i = 0; i < count; ++i) {
    bool shadowed = false;
    if (!cellVisible(x + i, y, shadowed)) {
      // A hidden cell closes the run, so the next visible cell starts a run at its own column.
      flush_run();
      continue;
    }
    if (run_start < 0) run_start = i;
    Cell cell = cells[i];
    if (shadowed) cell.attribute = shadow;
    run[run_length++] = cell;
    // A full buffer is written out, so 600 visible cells go out as runs of 512 and 88.
    if (run_length == 512) flush_run();
  }
  flush_run();
}

void View::writeBuffer(int x, int y, int width, int height, const DrawBuffer& buffer) {
  // Only as many cells as the buffer holds are written, and the same row is repeated `height`
  // times.
  int count = std::min(width, buffer.width());
  for (int row = y; row < y + height; ++row) writeCells(x, row, buffer.data(), count);
}

void View::writeChar(int x, int y, char32_t glyph, int colour, int count) {
  if (count <= 0) return;
  DrawBuffer row(count);
  row.fill(0, glyph, mapColour(colour), count);
  writeCells(x, y, row.data(), count);
}

void View::writeText(int x, int y, std::string_view text, int colour, GlyphSet set) {
  DrawBuffer row(static_cast<int>(text.size()));
  row.putText(0, text, mapColour(colour), set);
  writeCells(x, y, row.data(), row.width());
}

// --- events ---------------------------------------------------------------------------

void View::handleEvent(Event& event) { (void)event; }

void View::getEvent(Event& event) {
  if (Program* root = program()) {
    root->getEvent(event);
  } else {
    // Without a program, callers see an empty event.
    event.what = ev::Nothing;
  }
}

void View::putEvent(const Event& event) {
  // Program::current() rather than program(), so a view that is not yet inserted can still queue
  // events.
  if (Program* root = Program::current()) root->putEvent(event);
}

// Other events are consumed and dropped. The loop returns false on mouse up or once input has
// ended.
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
    // The origin may move left until one column stays inside the limits, and right up to
    // limits.b.x - 1. Width 10 in limits 0..80 allows x from -9 to 79.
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
      // The offset keeps the grabbed point under the pointer; for Grow it is the distance to the
      // far corner.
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
    // Keyboard dragging keeps the old bounds so Esc can put them back.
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
      // Shift with an arrow grows, a plain arrow moves, each only when `mode` allows it.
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
  // The event that ended the drag is cleared so the caller does not handle it again.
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
  // The default skips dataSize() slots without reading, so views after it still find their own
  // slots.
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

bool View::commandEnabled(Command command) { return CurrentCommands().has(command); }

void View::enableCommand(Command command) {
  // Each change reads the whole set, edits the copy and stores it back.
  CommandSet set = CurrentCommands();
  set.enable(command);
  SetCommands(set);
}

void View::disableCommand(Command command) {
  CommandSet set = CurrentCommands();
  set.disable(command);
  SetCommands(set);
}

void View::enableCommands(const CommandSet& commands) {
  CommandSet set = CurrentCommands();
  set.enable(commands);
  SetCommands(set);
}

void View::disableCommands(const CommandSet& commands) {
  CommandSet set = CurrentCommands();
  set.disable(commands);
  SetCommands(set);
}

View* Message(View* receiver, EventClass what, Command command, void* info, intptr_t value) {
  if (!receiver) return nullptr;
  Event event = Event::Message(what, command, info, value);
  receiver->handleEvent(event);
  // handledBy is returned only when a receiver cleared the event.
  return event.what == ev::Nothing ? event.handledBy : nullptr;
}

}  // namespace tk
