/*
 * Makes the canvas picture into screen pixels one band of rows at a time and copies each band to
 * the device context, reusing the one buffer that CanvasBand holds. CanvasBandRows sets how many
 * picture rows fit in that buffer at scale k.
 */
#include "platform/win32/win32_canvas.h"

#include <algorithm>

namespace {

constexpr size_t kBandBytes = 256 * 1024;

}  // namespace

int CanvasBandRows(int k) {
    // One picture row at scale k fills k screen rows of kWidth * k pixels, four bytes each.
    const size_t row = static_cast<size_t>(CanvasImage::kWidth) * k * k * sizeof(uint32_t);
    // At least one row even when a row exceeds the budget, and never more than the picture's
    // height.
    return static_cast<int>(std::max<size_t>(1, std::min<size_t>(CanvasImage::kHeight, kBandBytes / row)));
}

void PresentCanvas(HDC dc, int x, int y, const CanvasImage& picture, int k, CanvasBand& band) {
    const int rows = CanvasBandRows(k), w = CanvasImage::kWidth * k;
    const size_t size = static_cast<size_t>(w) * rows * k;
    // The buffer is reallocated only when the scale changes its size.
    if (band.pixels.size() != size) band.pixels.assign(size, 0);
    BITMAPINFOHEADER& h = band.info.bmiHeader;
    h = {};
    h.biSize = sizeof h;
    h.biWidth = w;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    for (int top = 0; top < CanvasImage::kHeight; top += rows) {
        // The last band may hold fewer rows than the others.
        const int n = std::min(rows, CanvasImage::kHeight - top);
        CanvasRowsToXrgb(picture, k, top, top + n, reinterpret_cast<uint8_t*>(band.pixels.data()),
                         static_cast<size_t>(w) * 4);
        h.biHeight = -n * k;  // top row first, as the picture holds it
        SetDIBitsToDevice(dc, x, y + top * k, w, n * k, 0, 0, 0, n * k, band.pixels.data(), &band.info,
                          DIB_RGB_COLORS);
    }
}
