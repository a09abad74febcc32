#include "support/window_effects.h"

#include <algorithm>
#include <array>

namespace tovmu {
namespace {

// Refreshes and, when the screen memory changed, presents the result as a frame of its own.
class Animation {
 public:
  explicit Animation(VirtualWindows& windows) : windows_(windows) {}

  void step() {
    const TextScreen& screen = windows_.video().screen();
    std::copy(screen.cells(), screen.cells() + TextScreen::kCells, before_.begin());
    VwRefresh(windows_);
    if (!std::equal(before_.begin(), before_.end(), screen.cells())) {
      windows_.video().machine().present_frame();
    }
  }

 private:
  VirtualWindows& windows_;
  std::array<Cell, TextScreen::kCells> before_{};
};

// The window's viewport as VwGetPos and VwGetSize give it, 1-based.
struct Viewport {
  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;
};

Viewport ViewportOf(const VirtualWindows& windows, int handle) {
  Viewport v;
  VwGetPos(windows, handle, v.top, v.left);
  VwGetSize(windows, handle, v.height, v.width);
  return v;
}

}  // namespace

void WEXPLODE(VirtualWindows& windows, int handle) {
  if (!windows.is_open(handle)) {
    return;
  }
  const auto [top, left, height, width] = ViewportOf(windows, handle);

  Animation animation(windows);
  int row = top + height / 2;
  int column = left + width / 2;
  int current_height = 1;
  int current_width = 1;
  do {
    VwSetSize(windows, handle, current_height, current_width);
    VwSetPos(windows, handle, row, column);
    animation.step();
    if (top < row) {
      --row;
      current_height = std::min(current_height + 2, height);
    }
    // Two columns for every row: a text cell is about twice as high as it is wide.
    for (int twice = 0; twice < 2; ++twice) {
      if (left < column) {
        --column;
        current_width = std::min(current_width + 2, width);
      }
    }
  } while (row != top || column != left);

  VwSetSize(windows, handle, height, width);
  VwSetPos(windows, handle, top, left);
  animation.step();
}

void WCOLLAPS(VirtualWindows& windows, int handle) {
  if (!windows.is_open(handle)) {
    return;
  }
  auto [top, left, height, width] = ViewportOf(windows, handle);

  Animation animation(windows);
  const int row = top + height / 2;
  const int column = left + width / 2;
  int current_height = height;
  int current_width = width;
  // top and left are structured bindings, which clang-tidy 14 does not follow into the body.
  // NOLINTNEXTLINE(bugprone-infinite-loop)
  do {
    VwSetSize(windows, handle, current_height, current_width);
    VwSetPos(windows, handle, top, left);
    animation.step();
    if (row > top) {
      ++top;
      current_height = std::max(current_height - 2, 1);
    }
    for (int twice = 0; twice < 2; ++twice) {
      if (column > left) {
        ++left;
        current_width = std::max(current_width - 2, 1);
      }
    }
  } while (top != row || left != column);

  VwClose(windows, handle);
  animation.step();
}

}  // namespace tovmu
