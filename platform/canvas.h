// The drawing facility: a 24-bit RGB image in memory with the handful of
// operations the viewer and the exports need. Everything is clipped to the
// image; nothing here talks to a window system.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

// A fixed-size RGB image, rows top to bottom, pixels as red, green, blue.
struct CanvasImage {
    static constexpr int kWidth = 641;
    static constexpr int kHeight = 481;
    static constexpr int kStride = kWidth * 3;
    uint8_t pixels[kHeight * kStride];
};

// Fills the box with a corner at (x, y) and extent w by h; a negative extent
// reaches left of / above the corner, a zero extent draws nothing.
void FillBox(CanvasImage& img, int x, int y, int w, int h, Rgb colour);

// Draws the straight line from (x0, y0) to (x1, y1), both ends included.
void DrawLine(CanvasImage& img, int x0, int y0, int x1, int y1, Rgb colour);

// Colour of one pixel; only valid inside the image.
Rgb ReadPixel(const CanvasImage& img, int x, int y);

// Draws text in the built-in bitmap font with its top-left corner at (x, y),
// over an opaque box of the text's size in the background colour.
void DrawText(CanvasImage& img, int x, int y, const std::string& text, Rgb colour,
              Rgb background);

// The same, drawing only the pixel rows top..bottom-1 of it.
void DrawTextRows(CanvasImage& img, int x, int y, const std::string& text, Rgb colour, Rgb background, int top,
                  int bottom);

// Size of a text in the built-in font.
int TextWidth(const std::string& text);
int TextHeight();

// The picture k times larger as RGB rows of kStride * k bytes, into room for
// kStride * kHeight * k * k bytes: each pixel a k x k block (nearest
// neighbour). Each row is widened once and copied down.
inline void ScaleCanvas(const CanvasImage& picture, int k, uint8_t* rgb) {
    const size_t row = static_cast<size_t>(CanvasImage::kStride) * k;
    const uint8_t* src = picture.pixels;
    for (int y = 0; y < CanvasImage::kHeight; ++y) {
        uint8_t* first = rgb + row * k * y;
        uint8_t* out = first;
        for (int x = 0; x < CanvasImage::kWidth; ++x, src += 3)
            for (int i = 0; i < k; ++i, out += 3) std::memcpy(out, src, 3);
        for (int i = 1; i < k; ++i) std::memcpy(first + row * i, first, row);
    }
}

// The picture rows first..end-1, k times larger, as 32-bit pixels 0x00RRGGBB
// (in memory on a little-endian machine: blue, green, red, unused: X's
// usual true-colour image and a Windows 32-bit bitmap alike). Picture row y
// becomes the k rows from dst + (y - first) * k * stride on, each
// kWidth * k pixels: dst is where the band starts, in an image of the whole
// picture or in room for the band alone. Made for putting a band of the
// picture on screen while the next is made.
inline void CanvasRowsToXrgb(const CanvasImage& picture, int k, int first, int end, uint8_t* dst, size_t stride) {
    const size_t rowBytes = static_cast<size_t>(CanvasImage::kWidth) * k * 4;
    for (int y = first; y < end; ++y) {
        const uint8_t* p = picture.pixels + static_cast<size_t>(y) * CanvasImage::kStride;
        uint8_t* firstRow = dst + stride * k * (y - first);
        auto* out = reinterpret_cast<uint32_t*>(firstRow);
        if (k == 1) {
            for (int x = 0; x < CanvasImage::kWidth; ++x, p += 3)
                out[x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        } else if (k == 2) {
            for (int x = 0; x < CanvasImage::kWidth; ++x, p += 3)
                out[2 * x] = out[2 * x + 1] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
        } else {
            for (int x = 0; x < CanvasImage::kWidth; ++x, p += 3) {
                const uint32_t v = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
                for (int i = 0; i < k; ++i) *out++ = v;
            }
        }
        for (int i = 1; i < k; ++i) std::memcpy(firstRow + stride * i, firstRow, rowBytes);
    }
}
