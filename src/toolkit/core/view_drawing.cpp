// Drawing: views write cells straight to the terminal, clipped to their
// owners and to the views in front of them, with the shadows of those views
// darkening what they fall on.
#include <algorithm>

#include "toolkit/core/group.h"
#include "toolkit/core/program.h"
#include "toolkit/core/view.h"

namespace tk {
namespace {

// Whether p, in the owner's coordinates, lies in view's shadow: two columns to its right, from one
// row below its top to one row below its bottom, and the row under it shifted two columns right.
// Bounds (10,5)-(20,8) cast it on x 20..21 for y 6..8, and on y 8 for x 12..21.
bool InShadowOf(const View* view, Point p) {
  Rect r = view->bounds();
  bool right = p.x >= r.b.x && p.x < r.b.x + 2 && p.y >= r.a.y + 1 && p.y < r.b.y + 1;
  bool below = p.y == r.b.y && p.x >= r.a.x + 2 && p.x < r.b.x + 2;
  return right || below;
}

}  // namespace

// writeBuffer repeats this one blank row for all size_.y rows.
void View::draw() {
  DrawBuffer row(size_.x);
  row.fill(0, U' ', mapColour(1), size_.x);
  writeBuffer(0, 0, size_.x, size_.y, row);
}

// exposed() has already ensured that the root is a program, so root is not null here.
void View::drawView() {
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

// Each non-empty palette on the way to the root maps the index again, and an index outside one
// gives kErrorAttribute. The editor's palette {6, 7} turns 1 into 6, which the window's palette
// then maps on.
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

bool View::cellVisible(int x, int y, bool& shadowed) const {
  shadowed = false;
  if (x < 0 || y < 0 || x >= size_.x || y >= size_.y) return false;
  Point p{x, y};
  const View* v = this;
  // Each pass moves p into the owner's coordinates. The cell is hidden once it falls outside an
  // owner, or under a visible sibling later in the owner's list, since those lie in front.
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
    for (++it; it != siblings.end(); ++it) {
      const View* front = *it;
      if (!front->visible()) continue;
      if (front->bounds().contains(p)) return false;
      if (front->getState(state::Shadow) && InShadowOf(front, p)) shadowed = true;
    }
    v = owner;
  }
  // Cells of a tree whose root is not a program never count as visible.
  return dynamic_cast<const Program*>(v) != nullptr;
}

void View::writeCells(int x, int y, const Cell* cells, int count) {
  if (!exposed()) return;
  Program* root = program();
  root->markWritten();
  Point global = makeGlobal({x, y});
  uint8_t shadow = root->shadowAttribute();
  Terminal& terminal = root->terminal();
  // Visible cells are written in runs; a shadowed cell keeps its glyph and
  // takes the shadow attribute.
  Cell run[512];
  // Each hidden cell ends a run, and so does each run that reaches 512 cells. A run is written at
  // global.x + run_start, so every terminal write covers consecutive visible cells.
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
      flush_run();
      continue;
    }
    if (run_start < 0) run_start = i;
    Cell cell = cells[i];
    if (shadowed) cell.attribute = shadow;
    run[run_length++] = cell;
    if (run_length == 512) flush_run();
  }
  flush_run();
}

// Every one of the height rows gets the same first count cells of buffer.
void View::writeBuffer(int x, int y, int width, int height, const DrawBuffer& buffer) {
  int count = std::min(width, buffer.width());
  for (int row = y; row < y + height; ++row) writeCells(x, row, buffer.data(), count);
}

void View::writeText(int x, int y, std::string_view text, int colour, GlyphSet set) {
  DrawBuffer row(static_cast<int>(text.size()));
  row.putText(0, text, mapColour(colour), set);
  writeCells(x, y, row.data(), row.width());
}

}  // namespace tk
