/*
 * Windows are groups that hold a Frame covering their whole extent. The frame draws the border,
 * title, number and icons from the window's title, number, flags and state. It turns mouse presses
 * into drags, or into cm::Close and cm::Zoom commands sent with putEvent. Window::handleEvent acts
 * on those commands once its subviews have seen the event, and only when flags_ allows them.
 * Changes of Selected, Active or Dragging redraw the window, which switches the frame between
 * double and single lines.
 */
#include "toolkit/core/window.h"

#include <algorithm>

#include "toolkit/core/program.h"
#include "toolkit/core/scroll_bar.h"

namespace tk {
namespace {

constexpr Point kMinimumWindowSize{16, 6};

struct FrameGlyphs {
  char32_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameGlyphs kDouble{U'╔', U'╗', U'╚', U'╝', U'═', U'║'};
constexpr FrameGlyphs kSingle{U'┌', U'┐', U'└', U'┘', U'─', U'│'};

}  // namespace

// --- frame --------------------------------------------------------------------------

Frame::Frame(const Rect& bounds) : View(bounds) { grow_mode_ = grow::HiX | grow::HiY; }

Window* Frame::window() const { return dynamic_cast<Window*>(owner_); }

void Frame::draw() {
  Window* w = window();
  int width = size_.x;
  int height = size_.y;
  if (width <= 0 || height <= 0) return;
  // A window that cannot be selected (a notice) always looks inactive.
  bool active = w && w->getState(state::Selected) && !getState(state::Dragging);
  uint8_t flags = w ? w->flags() : 0;
  uint8_t border = mapColour(active ? window_colour::FrameActive : window_colour::FrameInactive);
  uint8_t icons = mapColour(window_colour::FrameIcons);
  const FrameGlyphs& g = active ? kDouble : kSingle;

  DrawBuffer top(width);
  top.fill(0, g.horizontal, border, width);
  top.put(0, g.top_left, border);
  top.put(width - 1, g.top_right, border);
  if (w) {
    const std::string& title = w->title();
    if (!title.empty()) {
      // The title gets at most width minus 12 columns and is centred with a blank on each side.
      // For width 40 and a 10-character title it starts at column 15, with the blanks at 14 and
      // 25.
      int room = width - 12;
      std::string shown = title.substr(0, static_cast<size_t>(std::max(0, room)));
      int length = static_cast<int>(shown.size());
      int x = (width - length) / 2;
      top.put(x - 1, U' ', border);
      top.putText(x, shown, border, w->titleGlyphs());
      top.put(x + length, U' ', border);
    }
    // From the right: the zoom icon in columns width-5..width-3, then the
    // number two columns further left.
    // The number keeps its place whether the window is active or not.
    int right = width - 3;
    if (flags & window_flag::Zoom) {
      if (active) {
        top.put(right - 2, U'[', border);
        top.put(right - 1, w->zoomed() ? U'↕' : U'↑', icons);
        top.put(right, U']', border);
      }
      right -= 4;
    }
    // Numbers of ten and above are not drawn.
    if (w->number() != kNoWindowNumber && w->number() < 10) {
      top.put(right, static_cast<char32_t>(U'0' + w->number()), border);
    }
    if (active && (flags & window_flag::Close)) {
      top.put(2, U'[', border);
      top.put(3, U'■', icons);
      top.put(4, U']', border);
    }
  }
  writeCells(0, 0, top.data(), width);

  DrawBuffer middle(width);
  middle.fill(0, U' ', border, width);
  middle.put(0, g.vertical, border);
  middle.put(width - 1, g.vertical, border);
  for (int y = 1; y < height - 1; ++y) writeCells(0, y, middle.data(), width);

  if (height > 1) {
    DrawBuffer bottom(width);
    bottom.fill(0, g.horizontal, border, width);
    bottom.put(0, g.bottom_left, border);
    bottom.put(width - 1, g.bottom_right, border);
    // When the window is active and may grow, the last two bottom cells are redrawn in the icon
    // colour as the grow corner.
    if (active && (flags & window_flag::Grow)) {
      bottom.put(width - 2, U'─', icons);
      bottom.put(width - 1, U'┘', icons);
    }
    writeCells(0, height - 1, bottom.data(), width);
  }
}

// Only mouse presses are handled. Drags are limited to the owner's extent (the frame's own when
// the window has no owner) and to the window's sizeLimits.
void Frame::handleEvent(Event& event) {
  Window* w = window();
  if (!w || event.what != ev::MouseDown) return;
  Point local = makeLocal(event.mouse.where);
  uint8_t flags = w->flags();
  Rect limits = w->owner() ? static_cast<View*>(w->owner())->extent() : extent();
  Point minimum, maximum;
  w->sizeLimits(minimum, maximum);
  if (local.y == 0) {
    if ((flags & window_flag::Close) && local.x >= 2 && local.x <= 4) {
      // Wait for the release over the icon, as a button would.
      while (mouseEvent(event, ev::MouseMove | ev::MouseAuto)) {
      }
      if (makeLocal(event.mouse.where).y == 0 && makeLocal(event.mouse.where).x >= 2 &&
          makeLocal(event.mouse.where).x <= 4) {
        putEvent(Event::Message(ev::Command, cm::Close));
      }
      clearEvent(event);
      return;
    }
    // A double click anywhere on the title row zooms, and it is tested before moving.
    if ((flags & window_flag::Zoom) &&
        (event.mouse.doubleClick || (local.x >= size_.x - 5 && local.x <= size_.x - 3))) {
      putEvent(Event::Message(ev::Command, cm::Zoom));
      clearEvent(event);
      return;
    }
    if (flags & window_flag::Move) {
      w->dragView(event, drag::Move, limits, minimum, maximum);
      clearEvent(event);
    }
    return;
  }
  // Sizing starts only from the last two cells of the bottom row, where the grow corner is drawn.
  if ((flags & window_flag::Grow) && local.y == size_.y - 1 && local.x >= size_.x - 2) {
    w->dragView(event, drag::Grow, limits, minimum, maximum);
    clearEvent(event);
  }
}

// --- window ---------------------------------------------------------------------------

Window::Window(const Rect& bounds, std::string title, int number, WindowScheme scheme)
    : Group(bounds), title_(std::move(title)), number_(number), scheme_(scheme) {
  state_ |= state::Shadow;
  options_ |= option::Selectable | option::TopSelect | option::FirstClick;
  frame_ = new Frame(extent());
  insert(frame_);
}

void Window::setTitle(std::string title) {
  title_ = std::move(title);
  frame_->drawView();
}

// A window without an owner is never zoomed.
bool Window::zoomed() const {
  return owner_ && bounds() == static_cast<const View*>(owner_)->extent();
}

// A modal window ends with cm::Cancel without asking valid. Otherwise, if valid(cm::Close)
// refuses, the window stays open.
void Window::close() {
  if (getState(state::Modal)) {
    endModal(cm::Cancel);
    return;
  }
  if (!valid(cm::Close)) return;
  if (owner_) owner_->destroy(this);
}

// The bounds are saved only when leaving a smaller size. Restoring needs a non-empty saved rect,
// so a window created at full size stays at full size.
void Window::zoom() {
  if (!owner_) return;
  Rect whole = static_cast<View*>(owner_)->extent();
  if (bounds() != whole) {
    zoom_saved_ = bounds();
    locate(whole);
  } else if (!zoom_saved_.empty()) {
    locate(zoom_saved_);
  }
}

// The vertical bar takes the right frame column between the corners, and its grow mode moves both
// its sides with the owner's right edge. The horizontal bar takes the bottom row, leaving two
// columns at each end, and it stretches in width.
ScrollBar* Window::standardScrollBar(bool vertical) {
  Rect r = extent();
  if (vertical) {
    r = Rect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  } else {
    r = Rect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  }
  auto* bar = new ScrollBar(r);
  bar->setGrowMode(vertical ? static_cast<uint8_t>(grow::LoX | grow::HiX | grow::HiY)
                            : static_cast<uint8_t>(grow::LoY | grow::HiX | grow::HiY));
  insert(bar);
  return bar;
}

void Window::handleEvent(Event& event) {
  // Subviews get the event first. A command is left uncleared when the window's flags forbid it,
  // so other views may still take it.
  Group::handleEvent(event);
  if (event.isCommand()) {
    switch (event.message.command) {
      case cm::Close:
        if (flags_ & window_flag::Close) {
          clearEvent(event);
          close();
        }
        break;
      case cm::Zoom:
        if (flags_ & window_flag::Zoom) {
          clearEvent(event);
          zoom();
        }
        break;
      case cm::Resize:
        // mode combines just the allowed drag kinds; Move alone gives drag::Move. The command is
        // cleared before dragView receives the event.
        if (flags_ & (window_flag::Move | window_flag::Grow)) {
          uint8_t mode = 0;
          if (flags_ & window_flag::Move) mode |= drag::Move;
          if (flags_ & window_flag::Grow) mode |= drag::Grow;
          Rect limits = owner_ ? static_cast<View*>(owner_)->extent() : extent();
          Point minimum, maximum;
          sizeLimits(minimum, maximum);
          clearEvent(event);
          dragView(event, mode, limits, minimum, maximum);
        }
        break;
      default:
        break;
    }
  } else if (event.isKey()) {
    if (event.key.code == key::Tab || event.key.code == key::ShiftTab) {
      selectNext(event.key.code == key::ShiftTab);
      clearEvent(event);
    }
  } else if (event.isBroadcast(cm::SelectWindowNumber)) {
    // A window without a number, or one that is not selectable, ignores the broadcast;
    // message.value carries the wanted number.
    if (number_ != kNoWindowNumber && event.message.value == number_ &&
        (options_ & option::Selectable)) {
      select();
      clearEvent(event);
    }
  }
}

// Selecting also activates and deselecting deactivates. The redraw happens only once the window is
// inserted, since the frame's look depends on these states.
void Window::setState(uint16_t flags, bool enable) {
  Group::setState(flags, enable);
  if (flags & state::Selected) Group::setState(state::Active, enable);
  if (flags & (state::Selected | state::Active | state::Dragging)) {
    if (owner_) drawView();
  }
}

const Palette& Window::palette() const { return WindowPaletteOf(scheme_); }

// The inherited maximum is kept, and the minimum becomes 16 by 6.
void Window::sizeLimits(Point& minimum, Point& maximum) const {
  View::sizeLimits(minimum, maximum);
  minimum = kMinimumWindowSize;
}

}  // namespace tk
