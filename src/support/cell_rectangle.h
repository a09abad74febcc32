// A rectangle of cells and the two tests that keep every copy inside its memory: whether a
// rectangle lies wholly inside an area (the region routines, screen_region.h, refuse one that
// does not) and the part of it that does (the window system, virtual_windows.h, draws only
// that part of a viewport, frame or title). Coordinates are 1-based and inclusive; which area
// they are counted in (the screen, a window's composite buffer) is the caller's.
#pragma once

#include <algorithm>
#include <cstddef>

namespace tovmu {

struct CellRectangle {
  int top = 1;
  int left = 1;
  int bottom = 0;
  int right = 0;

  constexpr bool empty() const { return top > bottom || left > right; }
  constexpr int height() const { return empty() ? 0 : bottom - top + 1; }
  constexpr int width() const { return empty() ? 0 : right - left + 1; }
  constexpr std::size_t cells() const { return static_cast<std::size_t>(height()) * width(); }
};

// The area of rows x columns cells, from 1, 1.
constexpr CellRectangle AreaOf(int rows, int columns) {
  return CellRectangle{1, 1, rows, columns};
}

// Whether `r` is not empty and lies wholly inside `area`.
constexpr bool Contains(const CellRectangle& area, const CellRectangle& r) {
  return !r.empty() && r.top >= area.top && r.bottom <= area.bottom && r.left >= area.left &&
         r.right <= area.right;
}

// The cells that both rectangles hold; empty when they do not meet.
constexpr CellRectangle Intersection(const CellRectangle& a, const CellRectangle& b) {
  return CellRectangle{std::max(a.top, b.top), std::max(a.left, b.left),
                       std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

}  // namespace tovmu
