// The Win32 back end's canvas on a device: every screen pixel must be the
// picture's pixel it stands for, each picture pixel a k x k block, top row
// first, in blue, green, red order.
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

// Counts the pixels of a top-down 32-bit image of the picture at scale k,
// stride width * k, that are not the picture pixel they stand for.
int WrongPixels(const CanvasImage& picture, const uint32_t* image, int k) {
    const int w = CanvasImage::kWidth * k, h = CanvasImage::kHeight * k;
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = picture.pixels + (y / k) * CanvasImage::kStride + (x / k) * 3;
            const uint32_t want = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
            const uint32_t got = image[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "k=" << k << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << want;
        }
    return wrong;
}

TEST(Win32Canvas, RowsAreMadeLargerPixelForPixel) {
    const auto picture = Pattern();
    for (int k : {1, 2, 3}) {
        std::vector<uint32_t> out(static_cast<size_t>(CanvasImage::kWidth) * k * CanvasImage::kHeight * k);
        // In pieces of rows that do not divide the height, as the bands come.
        for (int top = 0; top < CanvasImage::kHeight; top += 100)
            ScaleRowsTo32(*picture, top, std::min(100, CanvasImage::kHeight - top), k,
                          out.data() + static_cast<size_t>(CanvasImage::kWidth) * k * top * k);
        EXPECT_EQ(WrongPixels(*picture, out.data(), k), 0) << "k=" << k;
    }
}

// Through GDI, band by band, onto a bitmap of the device: the whole picture,
// the last band shorter than the others, nothing past its edges.
TEST(Win32Canvas, PresenterPutsTheWholePictureOnTheDevice) {
    const auto picture = Pattern();
    for (int k : {1, 2, 3}) {
        ASSERT_NE(CanvasImage::kHeight % CanvasPresenter::bandRows(k), 0) << "k=" << k << ": no short last band";
        const int w = CanvasImage::kWidth * k + 2, h = CanvasImage::kHeight * k + 2;  // a pixel round it
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_TRUE(dc && bitmap && bits);
        HGDIOBJ old = SelectObject(dc, bitmap);
        auto* pixels = static_cast<uint32_t*>(bits);
        std::fill_n(pixels, static_cast<size_t>(w) * h, 0x123456u);
        CanvasPresenter presenter;
        presenter.present(dc, 1, 1, *picture, k);
        GdiFlush();
        std::vector<uint32_t> inside(static_cast<size_t>(w - 2) * (h - 2));
        int border = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = pixels[static_cast<size_t>(y) * w + x];
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    border += v != 0x123456u;
                else
                    inside[static_cast<size_t>(y - 1) * (w - 2) + (x - 1)] = v;
            }
        EXPECT_EQ(border, 0) << "k=" << k << ": pixels drawn outside the picture";
        EXPECT_EQ(WrongPixels(*picture, inside.data(), k), 0) << "k=" << k;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}

}  // namespace
