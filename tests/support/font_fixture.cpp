// Fonts made of strokes, as fixtures of the bitmap score, and random bytes.
#include "tests/support/font_fixture.h"

#include <random>

namespace {

// One glyph `width` bytes wide and `height` rows tall made of strokes, as
// fonts are: a blank row above and two below, vertical stems two pixels wide,
// horizontal bars and slanted strokes. Rows are kept in the high bits.
std::vector<uint32_t> MakeGlyph(std::mt19937& random, int width, int height) {
    const int pixels = 8 * width;
    const int last = height - 3;  // the last row drawn on
    std::vector<uint32_t> rows(static_cast<size_t>(height), 0);
    const int strokes = 2 + static_cast<int>(random() % 3);
    for (int s = 0; s < strokes; ++s) {
        const int x = 1 + static_cast<int>(random() % static_cast<unsigned>(pixels - 3));
        const uint32_t stem = 0xC0000000u >> x;
        switch (random() % 3) {
        case 0:
            for (int y = 1; y <= last; ++y) rows[y] |= stem;
            break;
        case 1: {
            const int length = 2 + static_cast<int>(random() % static_cast<unsigned>(pixels - x - 1));
            rows[1 + random() % static_cast<unsigned>(last)] |= (0xFFFFFFFFu << (32 - length)) >> x;
            break;
        }
        default:
            for (int y = 1; y <= last; ++y) rows[y] |= 0xC0000000u >> (1 + (x + y / 3) % (pixels - 3));
        }
    }
    return rows;
}

}  // namespace

std::vector<uint8_t> MakeFont(int width, int glyphs, uint32_t seed, int rows) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    for (int g = 0; g < glyphs; ++g)
        for (uint32_t row : MakeGlyph(random, width, rows))
            for (int b = 0; b < width; ++b) bytes.push_back(static_cast<uint8_t>(row >> (24 - 8 * b)));
    return bytes;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}
