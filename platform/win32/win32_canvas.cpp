#include "platform/win32/win32_canvas.h"

void MakeCanvasBitmap(const CanvasImage& picture, int k, CanvasBitmap& bitmap) {
    if (bitmap.scale != k) {
        bitmap.scale = k;
        BITMAPINFOHEADER& h = bitmap.info.bmiHeader;
        h = {};
        h.biSize = sizeof h;
        h.biWidth = CanvasImage::kWidth * k;
        h.biHeight = -CanvasImage::kHeight * k;  // top row first, as the picture holds it
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        bitmap.pixels.assign(static_cast<size_t>(CanvasImage::kWidth) * CanvasImage::kHeight * k * k, 0);
    }
    CanvasRowsToXrgb(picture, k, 0, CanvasImage::kHeight, reinterpret_cast<uint8_t*>(bitmap.pixels.data()),
                     static_cast<size_t>(CanvasImage::kWidth) * k * 4);
}

void BlitCanvas(HDC dc, int x, int y, const CanvasBitmap& bitmap) {
    const int w = CanvasImage::kWidth * bitmap.scale, h = CanvasImage::kHeight * bitmap.scale;
    SetDIBitsToDevice(dc, x, y, w, h, 0, 0, 0, h, bitmap.pixels.data(), &bitmap.info, DIB_RGB_COLORS);
}
