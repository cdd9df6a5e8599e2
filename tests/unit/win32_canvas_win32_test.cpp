// The Win32 back end's canvas bitmap: what SetDIBitsToDevice is handed must be
// the picture, pixel for pixel, top row first.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win32/win32_canvas.h"

namespace {

// At each scale the header describes the whole bitmap, top row first, and
// every screen pixel is its block's picture pixel as blue, green, red:
// corners, the odd last column and distinct values in each channel catch a
// swapped order, a row stride, a flipped picture or a block out of place.
// Made at 2, then 1, then 3 into the same bitmap: a change of scale remakes it.
TEST(Win32CanvasBitmap, EveryPixelIsAWholeBlockInPlaceAtEachScale) {
    auto picture = std::make_unique<CanvasImage>();
    for (int y = 0; y < CanvasImage::kHeight; ++y)
        for (int x = 0; x < CanvasImage::kWidth; ++x) {
            uint8_t* p = picture->pixels + y * CanvasImage::kStride + x * 3;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x * 7 + y * 13);
        }
    CanvasBitmap bitmap;
    for (int k : {2, 1, 3}) {
        MakeCanvasBitmap(*picture, k, bitmap);
        const BITMAPINFOHEADER& h = bitmap.info.bmiHeader;
        EXPECT_EQ(h.biSize, sizeof h);
        EXPECT_EQ(h.biWidth, CanvasImage::kWidth * k);
        EXPECT_EQ(h.biHeight, -CanvasImage::kHeight * k);  // negative: top-down
        EXPECT_EQ(h.biBitCount, 32);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(h.biPlanes, 1);
        ASSERT_EQ(bitmap.pixels.size(), static_cast<size_t>(CanvasImage::kWidth) * CanvasImage::kHeight * k * k);
        int wrong = 0;
        for (int y = 0; y < CanvasImage::kHeight * k; ++y)
            for (int x = 0; x < CanvasImage::kWidth * k; ++x) {
                const uint32_t v = bitmap.pixels[static_cast<size_t>(y) * CanvasImage::kWidth * k + x];
                const uint8_t blue = v & 0xFF, green = (v >> 8) & 0xFF, red = (v >> 16) & 0xFF;
                if (red != static_cast<uint8_t>(x / k) || green != static_cast<uint8_t>(y / k) ||
                    blue != static_cast<uint8_t>(x / k * 7 + y / k * 13) || (v >> 24) != 0) {
                    if (++wrong <= 5)
                        ADD_FAILURE() << "k=" << k << ": pixel (" << x << ", " << y << ") is " << std::hex << v;
                }
            }
        EXPECT_EQ(wrong, 0) << "k=" << k;
    }
}

}  // namespace
