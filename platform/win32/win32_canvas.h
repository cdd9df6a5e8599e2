// Putting the canvas picture on a Windows device context.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/canvas.h"

// The picture at the display scale k as a top-down 32-bit device-independent
// bitmap (blue, green, red, unused: the form GDI copies fastest), each
// picture pixel a k x k block.
struct CanvasBitmap {
    BITMAPINFO info = {};
    int scale = 0;  // 0: not made yet
    std::vector<uint32_t> pixels;
};

// Makes the bitmap from the RGB picture at scale k, in one pass.
void MakeCanvasBitmap(const CanvasImage& picture, int k, CanvasBitmap& bitmap);
// Copies the whole bitmap to the device context at (x, y), in one piece.
void BlitCanvas(HDC dc, int x, int y, const CanvasBitmap& bitmap);
