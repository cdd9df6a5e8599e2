// Fonts made of strokes, as fixtures of the bitmap score.
#include "tests/support/font_fixture.h"

#include <random>

namespace {

constexpr int kGlyphRows = 12;

// One glyph `width` bytes wide and 12 rows tall made of strokes, as fonts
// are: a blank row above and two below, vertical stems two pixels wide,
// horizontal bars and slanted strokes. Rows are kept in the high bits.
std::vector<uint32_t> MakeGlyph(std::mt19937& random, int width) {
    const int pixels = 8 * width;
    std::vector<uint32_t> rows(kGlyphRows, 0);
    const int strokes = 2 + static_cast<int>(random() % 3);
    for (int s = 0; s < strokes; ++s) {
        const int x = 1 + static_cast<int>(random() % static_cast<unsigned>(pixels - 3));
        const uint32_t stem = 0xC0000000u >> x;
        switch (random() % 3) {
        case 0:
            for (int y = 1; y <= 9; ++y) rows[y] |= stem;
            break;
        case 1: {
            const int length = 2 + static_cast<int>(random() % static_cast<unsigned>(pixels - x - 1));
            rows[1 + random() % 9] |= (0xFFFFFFFFu << (32 - length)) >> x;
            break;
        }
        default:
            for (int y = 1; y <= 9; ++y) rows[y] |= 0xC0000000u >> (1 + (x + y / 3) % (pixels - 3));
        }
    }
    return rows;
}

}  // namespace

std::vector<uint8_t> MakeFont(int width, int glyphs, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    for (int g = 0; g < glyphs; ++g)
        for (uint32_t row : MakeGlyph(random, width))
            for (int b = 0; b < width; ++b) bytes.push_back(static_cast<uint8_t>(row >> (24 - 8 * b)));
    return bytes;
}

