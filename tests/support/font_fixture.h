// Fonts made of strokes, as fixtures of the bitmap score, and random bytes to
// hide them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A font of `glyphs` glyphs of `rows` rows (at least 8), each `width` bytes
// (1 .. 4) wide: a bitmap of that width, drawn from `seed`.
std::vector<uint8_t> MakeFont(int width, int glyphs, uint32_t seed, int rows = 12);

// `count` random bytes drawn from `seed`.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed);
