// Putting the canvas picture on a Windows device context, each picture pixel
// a k x k block of screen pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/canvas.h"

// Room for one band of the picture at the display scale as a top-down 32-bit
// device-independent bitmap (blue, green, red, unused: the form GDI copies
// fastest); kept from one presentation to the next.
struct CanvasBand {
    BITMAPINFO info = {};
    std::vector<uint32_t> pixels;
};

// Puts the RGB picture on the device context at (x, y) at scale k, all of
// it in this one call. The picture at k is never made whole: a band of rows
// at a time is made and copied to the device while it is still in the
// processor's cache, into the same room each time (at k = 2 the whole would
// be 4.9 MB, written out to memory and read back).
void PresentCanvas(HDC dc, int x, int y, const CanvasImage& picture, int k, CanvasBand& band);
// The picture rows of one band at scale k: about 256 KB.
int CanvasBandRows(int k);
