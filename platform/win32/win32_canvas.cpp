#include "platform/win32/win32_canvas.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBandBytes = 256 * 1024;

inline uint32_t Pixel32(const uint8_t* rgb) {
    return (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

}  // namespace

void ScaleRowsTo32(const CanvasImage& picture, int top, int rows, int k, uint32_t* out) {
    const size_t width = static_cast<size_t>(CanvasImage::kWidth) * k;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* src = picture.pixels + static_cast<size_t>(top + r) * CanvasImage::kStride;
        uint32_t* first = out + width * k * r;
        uint32_t* o = first;
        // The common scales written out, so that each loop is a plain one.
        switch (k) {
            case 1:
                for (int x = 0; x < CanvasImage::kWidth; ++x, src += 3) *o++ = Pixel32(src);
                break;
            case 2:
                for (int x = 0; x < CanvasImage::kWidth; ++x, src += 3, o += 2) o[0] = o[1] = Pixel32(src);
                break;
            default:
                for (int x = 0; x < CanvasImage::kWidth; ++x, src += 3) o = std::fill_n(o, k, Pixel32(src));
                break;
        }
        for (int i = 1; i < k; ++i) std::memcpy(first + width * i, first, width * sizeof *first);
    }
}

int CanvasPresenter::bandRows(int k) {
    const size_t row = static_cast<size_t>(CanvasImage::kWidth) * k * k * sizeof(uint32_t);
    return static_cast<int>(std::max<size_t>(1, std::min<size_t>(CanvasImage::kHeight, kBandBytes / row)));
}

void CanvasPresenter::present(HDC dc, int x, int y, const CanvasImage& picture, int k) {
    const int rows = bandRows(k);
    const size_t size = static_cast<size_t>(CanvasImage::kWidth) * k * rows * k;
    if (band_.size() != size) band_.assign(size, 0);
    BITMAPINFOHEADER& h = info_.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = CanvasImage::kWidth * k;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    for (int top = 0; top < CanvasImage::kHeight; top += rows) {
        const int n = std::min(rows, CanvasImage::kHeight - top);
        ScaleRowsTo32(picture, top, n, k, band_.data());
        h.biHeight = -n * k;  // top row first, as the picture holds it
        SetDIBitsToDevice(dc, x, y + top * k, CanvasImage::kWidth * k, n * k, 0, 0, 0, n * k, band_.data(), &info_,
                          DIB_RGB_COLORS);
    }
}
