// Points and rectangles in character cells. A rectangle holds its top-left
// corner `a` and its bottom-right corner `b` exclusive, so its width is
// b.x - a.x; an empty rectangle has no cells.
#pragma once

#include <algorithm>

namespace tk {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point other) const { return {x + other.x, y + other.y}; }
  Point operator-(Point other) const { return {x - other.x, y - other.y}; }
};

struct Rect {
  Point a;
  Point b;

  Rect() = default;
  Rect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
  Rect(Point top_left, Point bottom_right) : a(top_left), b(bottom_right) {}

  void assign(int ax, int ay, int bx, int by) { *this = Rect(ax, ay, bx, by); }
  // Moves the rectangle by (dx, dy).
  Rect& move(int dx, int dy) {
    a.x += dx; a.y += dy; b.x += dx; b.y += dy;
    return *this;
  }
  // Widens the rectangle by dx on the left and on the right, dy at the top
  // and at the bottom (negative values shrink it).
  Rect& grow(int dx, int dy) {
    a.x -= dx; a.y -= dy; b.x += dx; b.y += dy;
    return *this;
  }
  // Keeps only the part that lies in `other` as well.
  Rect& intersect(const Rect& other) {
    a.x = std::max(a.x, other.a.x); a.y = std::max(a.y, other.a.y);
    b.x = std::min(b.x, other.b.x); b.y = std::min(b.y, other.b.y);
    return *this;
  }
  // Widens the rectangle to cover `other` as well.
  Rect& unite(const Rect& other) {
    a.x = std::min(a.x, other.a.x); a.y = std::min(a.y, other.a.y);
    b.x = std::max(b.x, other.b.x); b.y = std::max(b.y, other.b.y);
    return *this;
  }
  bool contains(Point p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
  bool empty() const { return a.x >= b.x || a.y >= b.y; }
  int width() const { return b.x - a.x; }
  int height() const { return b.y - a.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace tk
