// Putting the canvas picture on a Windows device context, each picture pixel
// a k x k block of screen pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/canvas.h"

// Picture rows top to top + rows - 1 made k times larger as 32-bit pixels
// (blue, green, red, unused: the form GDI copies fastest), each pixel a
// k x k block: rows * k rows of kWidth * k pixels, without gaps.
void ScaleRowsTo32(const CanvasImage& picture, int top, int rows, int k, uint32_t* out);

// Puts the picture on a device context in one piece. The larger picture is
// never built whole (at k = 2 it would be 4.9 MB, written once and read
// again from memory): a band of rows at a time is made larger and handed to
// the device while it is still in the processor's cache.
class CanvasPresenter {
public:
    void present(HDC dc, int x, int y, const CanvasImage& picture, int k);

    // The picture rows of one band at scale k: as many as fit about 256 KB.
    static int bandRows(int k);

private:
    BITMAPINFO info_ = {};
    std::vector<uint32_t> band_;
};
