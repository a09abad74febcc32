// Rectangles of screen cells: saving and restoring them, colouring them, and scrolling their
// contents by whole rows or columns without redrawing. They work in screen memory directly,
// like the text writers (text_writers.h), with the same cell format.
//
// A rectangle is top, left, bottom, right: 1-based, inclusive. A rectangle that is empty
// (top > bottom or left > right) or does not lie on the screen is refused: nothing happens.
// Save buffers hold the rectangle's rows one after another, each exactly its width, no gaps;
// a buffer shorter than RegionCells is refused the same way. The test of lying on the screen
// is the one the window system clips with (cell_rectangle.h).
//
// The scrolls take a page argument: 255 means the active page and any other value names a
// page; this display has one page only, so every value means that page.
#pragma once

#include <span>

#include "platform/text_screen.h"
#include "support/direct_video.h"

namespace tovmu {

// The cells a save buffer for the rectangle needs: height x width, each factor taken as its low
// byte; 0 for an empty rectangle.
int RegionCells(int top, int left, int bottom, int right);

void SaveRegion(DirectVideo& video, int top, int left, int bottom, int right,
                std::span<Cell> buffer);
void RestoreRegion(DirectVideo& video, int top, int left, int bottom, int right,
                   std::span<const Cell> buffer);

// Sets the attribute of every cell; characters stay. 255 is stored like any other value here.
void PaintRegion(DirectVideo& video, int top, int left, int bottom, int right, int attribute);

// The scrolls move whole cells n rows (low byte of n) or n columns, then blank the characters
// of the n rows or columns that were left behind; their attributes stay. n = 0 changes nothing
// (so does a negative column count); n larger than the rectangle is taken as its full size,
// which blanks every character of it and moves nothing.
void ScrollRegionUp(DirectVideo& video, int top, int left, int bottom, int right, int n, int page);
void ScrollRegionDown(DirectVideo& video, int top, int left, int bottom, int right, int n,
                      int page);
void ScrollRegionLeft(DirectVideo& video, int top, int left, int bottom, int right, int n,
                      int page);
void ScrollRegionRight(DirectVideo& video, int top, int left, int bottom, int right, int n,
                       int page);

}  // namespace tovmu
