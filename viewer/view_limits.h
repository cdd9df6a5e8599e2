// The fixed numbers of the view, each named once; where one follows from
// others it is worked out here rather than written again.
#pragma once

#include "platform/canvas.h"

// --- Canvas ------------------------------------------------------------------

constexpr int kCanvasWidth = CanvasImage::kWidth;    // 641: pixels x = 0 .. 640
constexpr int kCanvasHeight = CanvasImage::kHeight;  // 481: pixels y = 0 .. 480
constexpr int kLastCanvasRow = kCanvasHeight - 1;    // 480: the rows a picture fills
constexpr int kBitsPerByte = 8;                      // cells per byte, side by side

// The main window's inner width: the canvas and the row scroll bar beside it.
constexpr int kWindowInnerWidth = 660;

// --- The map ---------------------------------------------------------------------

// The map stands right of the row scroll bar, as tall as the canvas, one row
// per pixel; the window is wider by its width where there is one.
constexpr int kMapWidth = 16;
constexpr int kMapX = kWindowInnerWidth - 2;
constexpr int kMapRows = kCanvasHeight;

// --- Sprite width: the range and page of WidthScroll ---------------------------

constexpr int kWidthMinimum = 1;
constexpr int kWidthMaximum = 272;
constexpr int kWidthPage = 16;
// The page keeps the thumb short of the maximum: the widest sprite reachable.
constexpr int kWidthReachable = kWidthMaximum - (kWidthPage - 1);
static_assert(kWidthReachable == 257, "the width scroll bar reaches 257 bytes");

// --- Row position: the range and page of RowScroll before any load ------------

constexpr int kRowMinimum = 0;
constexpr int kRowMaximumAtStart = kCanvasHeight;  // 481
constexpr int kRowPageAtStart = 32;

// --- Offset: the range of OffsetSpin before the width is first changed ----------

constexpr int kOffsetMinimumAtStart = 0;
constexpr int kOffsetMaximumAtStart = 1;

// --- Grid spacing: the range and start of GridXSpin and GridYSpin ---------------

constexpr int kGridMinimum = 1;
constexpr int kGridMaximum = 25;
constexpr int kGridAtStart = 8;

// --- Right-click jump ------------------------------------------------------------

// Rows moved forward per canvas pixel to the right at width 1 (the jump is
// divided by the width): the pixels of one row of bytes, 8 x width of them,
// are worth one column of 480 rows.
constexpr int kJumpRowsPerPixel = kLastCanvasRow / kBitsPerByte;
static_assert(kJumpRowsPerPixel == 60, "480 rows per 8 pixels");
