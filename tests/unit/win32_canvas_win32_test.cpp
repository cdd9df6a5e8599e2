// The Win32 back end's canvas on a device: every screen pixel must be the
// picture's pixel it stands for, each picture pixel a k x k block, top row
// first, in blue, green, red order, put there band by band.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/win32_canvas.h"

namespace {

// Distinct values in each channel, and in every row and column: a swapped
// channel order, a wrong stride, a flipped picture or a band drawn at the
// wrong height each show.
std::unique_ptr<CanvasImage> Pattern() {
    auto picture = std::make_unique<CanvasImage>();
    for (int y = 0; y < CanvasImage::kHeight; ++y)
        for (int x = 0; x < CanvasImage::kWidth; ++x) {
            uint8_t* p = picture->pixels + y * CanvasImage::kStride + x * 3;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x * 7 + y * 13);
        }
    return picture;
}

// Counts the pixels of a top-down 32-bit image of the picture at scale k
// (rows of `stride` pixels, its first at (x0, y0)) that are not the picture
// pixel they stand for.
int WrongPixels(const CanvasImage& picture, const uint32_t* image, size_t stride, int x0, int y0, int k) {
    int wrong = 0;
    for (int y = 0; y < CanvasImage::kHeight * k; ++y)
        for (int x = 0; x < CanvasImage::kWidth * k; ++x) {
            const uint8_t* p = picture.pixels + (y / k) * CanvasImage::kStride + (x / k) * 3;
            const uint32_t want = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
            const uint32_t got = image[(y0 + y) * stride + x0 + x];
            if ((got & 0xFFFFFF) != want && ++wrong <= 5)
                ADD_FAILURE() << "k=" << k << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << want;
        }
    return wrong;
}

// A memory device over a 32-bit top-down bitmap of its own.
struct Device {
    int w, h;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;

    Device(int width, int height) : w(width), h(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        old = SelectObject(dc, bitmap);
    }
    ~Device() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void fill(uint32_t v) {
        GdiFlush();
        std::fill_n(pixels, static_cast<size_t>(w) * h, v);
    }
    // Pixels of the one-pixel frame round the picture that are not v.
    int frameNot(uint32_t v) {
        GdiFlush();
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && pixels[static_cast<size_t>(y) * w + x] != v) ++n;
        return n;
    }
};

// At 2, then 1, then 3 with the same room for the band (a change of scale
// makes it anew), each time with a last band shorter than the others: the
// device shows the picture, and nothing round it.
TEST(Win32Canvas, EveryPixelIsAWholeBlockInPlaceAtEachScale) {
    const auto picture = Pattern();
    CanvasBand band;
    for (int k : {2, 1, 3}) {
        ASSERT_NE(CanvasImage::kHeight % CanvasBandRows(k), 0) << "k=" << k << ": no short last band";
        Device device(CanvasImage::kWidth * k + 2, CanvasImage::kHeight * k + 2);  // a pixel round the picture
        ASSERT_TRUE(device.dc && device.pixels);
        const uint32_t ground = 0x123456;
        device.fill(ground);
        PresentCanvas(device.dc, 1, 1, *picture, k, band);
        EXPECT_EQ(device.frameNot(ground), 0) << "k=" << k << ": drawn outside the picture";
        EXPECT_EQ(WrongPixels(*picture, device.pixels, device.w, 1, 1, k), 0) << "k=" << k;
    }
}

}  // namespace
