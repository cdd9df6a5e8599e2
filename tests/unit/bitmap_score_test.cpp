// The bitmap score, the width guess and the regions next/previous bitmap
// move between.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "viewer/bitmap_regions.h"
#include "viewer/bitmap_score.h"
#include "tests/support/font_fixture.h"
#include "tests/support/scan_fixture.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Text of a kind that compresses well, compressed with zlib.
std::vector<uint8_t> Compressed(size_t count) {
    std::string text;
    std::mt19937 random(5);
    const char* words[] = {"bitmap ", "font ", "glyph ", "width ", "row ", "the ", "of ", "and ", "score\n"};
    while (text.size() < 4 * count) text += words[random() % 9];
    std::vector<uint8_t> out(compressBound(text.size()));
    uLongf size = out.size();
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    out.resize(std::min<size_t>(size, count));
    return out;
}

// Machine code: a stretch of this program's own code, as it lies in memory.
std::vector<uint8_t> Code(size_t count) {
    const auto* start = reinterpret_cast<const uint8_t*>(&RankWidths);
    return std::vector<uint8_t>(start, start + count);
}

// The highest slice score of a stretch.
float HighestSlice(const std::vector<uint8_t>& bytes) {
    std::vector<WidthScore> scores;
    ScoreSpan(bytes.data(), bytes.size(), 0, kScoreSliceBytes, scores);
    float highest = 0.0f;
    for (const WidthScore& s : scores) highest = std::max(highest, s.score);
    return highest;
}

TEST(BitmapScore, PicturesAtWidthsOneToThreeScoreHighAndGuessTheirWidth) {
    for (int width : {1, 2, 3}) {
        SCOPED_TRACE(width);
        const std::vector<uint8_t> font = MakeFont(width, 96, 26);
        const WidthScore best = ScoreBytes(font.data(), font.size());
        EXPECT_EQ(best.width, width);
        EXPECT_GE(best.score, kBitmapThreshold);
        const std::vector<WidthScore> ranked = RankWidths(font.data(), font.size());
        ASSERT_EQ(ranked.size(), 32u);
        EXPECT_EQ(ranked[0].width, width);
        EXPECT_GE(ranked[0].score, ranked[1].score * 0.85f);
    }
}

// Small glyphs whose rows are padded to 32 bits, as bitmap fonts are often
// stored, agree best one whole glyph a row; the width guessed is the padded
// row's, with the glyph's height. Rows of 8 pixels in 16 bits are no glyph a
// row and keep their width.
TEST(BitmapScore, GlyphsInRowsPaddedTo32BitsGuessThePaddedWidth) {
    for (int rows : {6, 7, 8})
        for (uint32_t seed : {4u, 5u}) {
            SCOPED_TRACE(testing::Message() << rows << " rows, seed " << seed);
            // Glyphs 5 pixels wide under a blank row, each like the one before
            // but for a row at most (as accented letters follow their base),
            // so that glyphs agree with the next far better than rows with
            // the next.
            std::mt19937 gen(seed);
            std::vector<uint8_t> glyph(static_cast<size_t>(rows));
            for (uint8_t& row : glyph) row = static_cast<uint8_t>((gen() % 32) << 3);
            std::vector<uint8_t> padded;
            for (int g = 0; g < 160; ++g) {
                glyph[gen() % glyph.size()] = static_cast<uint8_t>((gen() % 32) << 3);
                glyph[0] = 0;
                for (uint8_t row : glyph) padded.insert(padded.end(), {row, 0, 0, 0});
            }
            const WidthScore best = ScoreBytes(padded.data(), padded.size());
            EXPECT_EQ(best.width, 4);
            EXPECT_EQ(best.rows, rows);
            EXPECT_GE(best.score, kBitmapThreshold);
            EXPECT_EQ(RankWidths(padded.data(), padded.size())[0].width, 4);
        }
    std::vector<uint8_t> wide;
    for (uint8_t row : MakeFont(1, 256, 6, 12)) wide.insert(wide.end(), {row, 0});
    EXPECT_EQ(ScoreBytes(wide.data(), wide.size()).width, 2);
}

// A font's strokes make rows two apart agree more than rows one glyph apart;
// that must not hide the glyph height (it did for heights with a divisor of 2,
// and 8 x 8 fonts at width 1 fell under the threshold for it).
TEST(BitmapScore, GlyphHeightShowsThroughRowsAgreeingAlongStrokes) {
    for (int rows : {8, 10, 12, 14, 15})
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << rows << " rows, seed " << seed);
            const std::vector<uint8_t> font = MakeFont(1, 128, seed, rows);
            const WidthScore best = ScoreBytes(font.data(), static_cast<size_t>(kScoreSliceBytes));
            EXPECT_EQ(best.width, 1);
            EXPECT_EQ(best.rows, rows);
            EXPECT_GE(best.score, kBitmapThreshold);
        }
}

// A font of 8 rows (or `height`) as most are drawn: dense glyphs whose rows
// are one or two runs of pixels, a stroke two pixels tall seven times in ten,
// the top row blank in three glyphs of ten and the bottom row blank in all.
std::vector<uint8_t> DenseEightRowFont(int glyphs, uint32_t seed, int height = 8) {
    std::vector<uint8_t> strokes;
    for (int v = 1; v < 256; ++v)
        if (__builtin_popcount(static_cast<unsigned>(v ^ (v >> 1)) & 0x7F) + (v >> 7) <= 4)
            strokes.push_back(static_cast<uint8_t>(v));
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    for (int g = 0; g < glyphs; ++g) {
        uint8_t row = 0;
        for (int r = 0; r < height - 1; ++r) {
            if (r == 0 && random() % 10 < 3)
                row = 0;
            else if (r == 0 || random() % 10 >= 3)
                row = strokes[random() % strokes.size()];
            bytes.push_back(row);
        }
        bytes.push_back(0);
    }
    return bytes;
}

// Dense 8-row glyphs agree little from glyph to glyph but at their blank
// row; that row alone must carry them over the threshold at width 1.
TEST(BitmapScore, DenseFontsOfEightRowsScoreAtWidthOne) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const std::vector<uint8_t> font = DenseEightRowFont(128, seed);
        const WidthScore best = ScoreBytes(font.data(), font.size());
        EXPECT_EQ(best.width, 1);
        EXPECT_GE(best.score, kBitmapThreshold);
    }
}

// The same for dense glyphs of other heights, whose blank row shows at the
// glyph height found (older console fonts of 10 rows).
TEST(BitmapScore, DenseFontsOfOtherHeightsScoreAtWidthOne) {
    for (int height : {10, 14})
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << height << " rows, seed " << seed);
            const std::vector<uint8_t> font = DenseEightRowFont(128, seed, height);
            const WidthScore best = ScoreBytes(font.data(), kScoreSliceBytes);
            EXPECT_EQ(best.width, 1);
            EXPECT_GE(best.score, kRegionThreshold);
        }
}

// Glyphs each behind a frame of their width and height, as some programs
// keep a font: 12-byte records whose first four bytes never change.
std::vector<uint8_t> FramedFont(int glyphs, uint32_t seed) {
    const std::vector<uint8_t> font = DenseEightRowFont(glyphs, seed);
    std::vector<uint8_t> bytes;
    for (size_t at = 0; at < font.size(); at += 8) {
        bytes.insert(bytes.end(), {0x08, 0x00, 0x08, 0x00});
        bytes.insert(bytes.end(), font.begin() + static_cast<std::ptrdiff_t>(at),
                     font.begin() + static_cast<std::ptrdiff_t>(at + 8));
    }
    return bytes;
}

// Every whole slice of bytes scores at least `least` at `width`, which is
// also the width "guess width" puts first on the first slice.
void ExpectEverySliceAt(const std::vector<uint8_t>& bytes, int width, float least) {
    for (size_t at = 0; at + kScoreSliceBytes <= bytes.size(); at += kScoreSliceBytes) {
        SCOPED_TRACE(at);
        const WidthScore best = ScoreBytes(bytes.data() + at, kScoreSliceBytes);
        EXPECT_EQ(best.width, width);
        EXPECT_GE(best.score, least);
    }
    EXPECT_EQ(RankWidths(bytes.data(), kScoreSliceBytes)[0].width, width);
}

// Fonts drawn white on black score as they do black on white, at their
// width: their blank is 0xFF, and the column of 0xFF right of glyphs
// narrower than 16 pixels is their margin, not a table's fixed field.
TEST(BitmapScore, FontsDrawnWhiteOnBlackScoreAtTheirWidth) {
    // Glyphs of 9 pixels in rows of 2 bytes: the ninth pixel goes on from
    // the eighth now and then.
    std::vector<uint8_t> ninePixels;
    for (uint8_t row : MakeFont(1, 96, 27, 16))
        ninePixels.insert(ninePixels.end(), {row, static_cast<uint8_t>(row & 0x01 ? 0x80 : 0)});
    const struct {
        const char* what;
        std::vector<uint8_t> font;
        int width;
    } cases[] = {
        {"a dense font of 8 rows", DenseEightRowFont(128, 5), 1},
        {"glyphs 9 pixels wide", ninePixels, 2},
        {"glyphs 24 pixels wide", MakeFont(3, 96, 28), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> inverted = c.font;
        for (uint8_t& b : inverted) b = static_cast<uint8_t>(~b);
        const WidthScore best = ScoreBytes(inverted.data(), inverted.size());
        EXPECT_EQ(best.width, c.width);
        EXPECT_GE(best.score, kRegionThreshold);
        EXPECT_EQ(RankWidths(inverted.data(), inverted.size())[0].width, c.width);
    }
}

// The frame agrees far better 12 bytes on than the glyphs' rows do one row
// on; read as blank, it leaves glyphs of 12 rows to be scored at width 1.
TEST(BitmapScore, GlyphsBehindFramesScoreAtWidthOne) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        ExpectEverySliceAt(FramedFont(256, seed), 1, kBitmapThreshold);
    }
}

// Sprites of 32 x 32 pixels, 4 bytes to a row: each a pointer, a triangle
// from its tip whose both edges slant, so that hardly a row repeats the row
// above it as the strokes of a font do.
std::vector<uint8_t> PointerSprites(int count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes;
    for (int s = 0; s < count; ++s) {
        const int tip = 2 + static_cast<int>(random() % 10), top = 3 + static_cast<int>(random() % 4);
        const double left = 0.2 + (random() % 40) / 100.0, right = 0.7 + (random() % 60) / 100.0;
        for (int y = 0; y < 32; ++y) {
            uint32_t row = 0;
            const int down = y - top;
            for (int x = 0; x < 32; ++x)
                if (down >= 0 && down < 24 && x >= tip + left * down && x <= tip + right * down) row |= 1u << (31 - x);
            for (int b = 3; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(row >> (8 * b)));
        }
    }
    return bytes;
}

// Solid shapes with slanting edges: their pixels agree with the pixels
// below and beside them though their rows differ.
// A proportional font as X servers keep it: each glyph cropped to its ink
// (3 to 7 pixels wide, 7 to 10 rows, no blank row between glyphs), drawn by
// one or two pens that drift a pixel left or right now and then from row to
// row (curves and diagonals) and a bar across now and then, its pixels from
// the left of the first byte, its rows padded with bytes of 0 to `pad`
// bytes. Slanted, the rows also move one pixel right every third row up, as
// italics do.
std::vector<uint8_t> ProportionalFont(int glyphs, uint32_t seed, size_t pad, bool slanted) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> font;
    for (int g = 0; g < glyphs; ++g) {
        const int rows = 7 + static_cast<int>(gen() % 4), slant = slanted ? (rows - 1) / 3 : 0;
        const int width = 3 + static_cast<int>(gen() % static_cast<unsigned>(5 - slant));
        std::vector<int> pens(1 + gen() % 2);
        for (int& x : pens) x = static_cast<int>(gen() % static_cast<unsigned>(width));
        std::vector<unsigned> glyph;
        unsigned ink = 0;
        for (int r = 0; r < rows; ++r) {
            unsigned row = gen() % 6 == 0 ? (1u << width) - 1 : 0;
            for (int& x : pens) {
                const unsigned drift = gen() % 4;
                x = std::clamp(x + (drift == 0 ? -1 : drift == 1 ? 1 : 0), 0, width - 1);
                row |= 1u << (width - 1 - x);
            }
            if (slanted) row <<= (rows - 1 - r) / 3;
            glyph.push_back(row);
            ink |= row;
        }
        // Cropped: the leftmost pixel of any row in the byte's highest bit.
        int left = 0;
        while (ink >> (left + 1)) ++left;
        for (const unsigned row : glyph) {
            font.push_back(static_cast<uint8_t>(row << (7 - left)));
            font.insert(font.end(), pad - 1, 0);
        }
    }
    return font;
}

// Glyphs cropped to their ink rarely repeat a row whole, slanted ones even
// less; their strokes still carry bits on from row to row, and they show at
// their padded width and make a region. 32-bit numbers that fill the same
// byte column do not, nor offsets whose middle bytes climb.
TEST(BitmapScore, ProportionalGlyphsInPaddedRowsScoreAtThePaddedWidth) {
    for (size_t pad : {2u, 4u})
        for (const bool slanted : {false, true})
            for (uint32_t seed : {1u, 2u}) {
                SCOPED_TRACE(testing::Message() << pad << " bytes a row, " << (slanted ? "slanted" : "upright")
                                                << ", seed " << seed);
                const std::vector<uint8_t> font = ProportionalFont(400, seed, pad, slanted);
                ExpectEverySliceAt(font, static_cast<int>(pad), kBitmapThreshold);
                EXPECT_GE(HighestSlice(font), kRegionThreshold);
            }
    std::mt19937 gen(8);
    std::vector<uint8_t> small, climbing;
    for (uint32_t k = 0; k < 2048; ++k) {
        const uint32_t value = gen() % 256, offset = 0x0e4400 + 16 * k + gen() % 16;
        for (int b = 0; b < 4; ++b) small.push_back(static_cast<uint8_t>(value >> (8 * b)));
        for (int b = 0; b < 4; ++b) climbing.push_back(static_cast<uint8_t>(offset >> (8 * b)));
    }
    EXPECT_LT(HighestSlice(small), kRegionThreshold);
    EXPECT_LT(HighestSlice(climbing), kRegionThreshold);
}

TEST(BitmapScore, SpritesOfSlantingShapesScoreAtTheirWidth) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        ExpectEverySliceAt(PointerSprites(32, seed), 4, kRegionThreshold);
    }
}

// 64-bit words of a program's data: zeros, small numbers and a few pointers,
// three in ten repeating the word before. At width 1 their length shows as
// a period of 8 rows, which must not pass for the glyphs of a font: the
// bytes agree better a word on than side by side, and whole words repeat.
TEST(BitmapScore, WordsOfDataAreNoGlyphsOfTheirLengthAtWidthOne) {
    const uint64_t pointers[] = {0xb978f6, 0xa9e5fa, 0xb0d1e6, 0xc14e8c, 0xba59ca, 0xb7715f};
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes;
        uint64_t word = 0;
        while (bytes.size() < 4096) {
            const unsigned pick = random() % 10;
            if (pick >= 3) word = pick < 5 ? 0 : pick < 7 ? random() % 4 : pointers[random() % 6];
            for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
        }
        for (size_t at = 0; at + kScoreSliceBytes <= bytes.size(); at += kScoreSliceBytes) {
            const WidthScore best = ScoreBytes(bytes.data() + at, kScoreSliceBytes);
            EXPECT_FALSE(best.width == 1 && best.score >= kBitmapThreshold) << "at " << at << ": " << best.score;
        }
    }
}

TEST(BitmapScore, RunsRandomCompressedAndCodeScoreLow) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"random bytes", RandomBytes(1 << 16, 1)},
        {"compressed text", Compressed(1 << 14)},
        {"zeros", std::vector<uint8_t>(1 << 16, 0x00)},
        {"0xFF padding", std::vector<uint8_t>(1 << 16, 0xFF)},
        {"a pattern of four bytes", [] {
             std::vector<uint8_t> v;
             while (v.size() < 8192) v.insert(v.end(), {0x80, 0xC3, 0xFE, 0xFF});
             return v;
         }()},
        {"machine code", Code(1 << 13)},
        {"a few bytes", {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(HighestSlice(c.bytes), kBitmapThreshold);
        EXPECT_LT(ScoreBytes(c.bytes.data(), c.bytes.size()).score, kBitmapThreshold);
    }
}

TEST(BitmapScore, ScoresOneSliceAfterAnotherWithAShorterTail) {
    const std::vector<uint8_t> bytes = RandomBytes(3 * kScoreSliceBytes + 100, 2);
    std::vector<WidthScore> scores(1);  // scores are appended
    ScoreSpan(bytes.data(), bytes.size(), 5 * kScoreSliceBytes, kScoreSliceBytes, scores);
    EXPECT_EQ(scores.size(), 5u);
    EXPECT_EQ(MapIntensity(0.0f), 0.0f);
    EXPECT_GT(MapIntensity(kBitmapThreshold), 0.0f);
    EXPECT_EQ(MapIntensity(kBitmapBright), 1.0f);
}

// Slice scores written as text: ' ' a slice that said nothing (blank), '.' one
// that scored low, a digit one that scored high at that width.
std::vector<WidthScore> Slices(const std::string& pattern) {
    std::vector<WidthScore> slices;
    for (char c : pattern) {
        if (c == ' ') slices.push_back({0, 0.0f, 0});
        else if (c == '.') slices.push_back({3, 0.05f, 0});
        else if (c == 'a') slices.push_back({1, (kBitmapThreshold + kRegionThreshold) / 2, 0});  // high, not strong
        else slices.push_back({c - '0', 0.5f, 0});
    }
    return slices;
}

TEST(BitmapRegions, FindsRunsOfHighSlicesWithTheirWidth) {
    constexpr int64_t S = 100;
    struct Case {
        const char* slices;
        int64_t fileSize;
        std::vector<BitmapRegion> regions;  // score left out
    } cases[] = {
        {"....", 400, {}},
        {"..11..", 600, {{200, 200, 1, 0}}},
        {"11 11", 500, {{0, 500, 1, 0}}},  // a blank slice is bridged
        {"11.11", 500, {{0, 200, 1, 0}, {300, 200, 1, 0}}},
        {"11  11", 600, {{0, 200, 1, 0}, {400, 200, 1, 0}}},  // two are not
        {"2221", 400, {{0, 400, 2, 0}}},
        {".22", 250, {{100, 150, 2, 0}}},  // the last slice is short
        {"..aaa..", 700, {}},  // high slices make a region only with a strong one among them
        {".a1a a.", 700, {{100, 500, 1, 0}}},
        // Split where the width changes for good: three slices of one width
        // on each side.
        {"1114444", 700, {{0, 300, 1, 0}, {300, 400, 4, 0}}},
        {"111 444", 700, {{0, 300, 1, 0}, {400, 300, 4, 0}}},  // a blank slice between goes to neither
        {"1111441", 700, {{0, 700, 1, 0}}},                    // too short a change
        {"11214444", 800, {{0, 800, 4, 0}}},                   // one slice of another width among them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slices);
        const std::vector<BitmapRegion> found = FindRegions(Slices(c.slices), S, c.fileSize);
        ASSERT_EQ(found.size(), c.regions.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].start, c.regions[i].start);
            EXPECT_EQ(found[i].length, c.regions[i].length);
            EXPECT_EQ(found[i].width, c.regions[i].width);
            EXPECT_FLOAT_EQ(found[i].score, 0.5f);
        }
    }
}

TEST(BitmapRegions, NextAndPreviousGoStrictlyPastTheFirstByteShown) {
    const std::vector<BitmapRegion> regions = {{100, 50, 1, 0.5f}, {500, 50, 2, 0.5f}, {900, 50, 3, 0.5f}};
    struct Case {
        int64_t shown;
        int64_t next, previous;  // -1: none
    } cases[] = {
        {0, 100, -1}, {100, 500, -1}, {101, 500, 100}, {499, 500, 100},
        {500, 900, 100}, {900, -1, 500}, {5000, -1, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const BitmapRegion* next = NextRegion(regions, c.shown);
        const BitmapRegion* previous = PreviousRegion(regions, c.shown);
        EXPECT_EQ(next ? next->start : -1, c.next);
        EXPECT_EQ(previous ? previous->start : -1, c.previous);
    }
}

TEST(BitmapRegions, AFontAmongRandomBytesIsFoundNearItsFirstRow) {
    for (int64_t at : {1000, 5000, 5120, 7000}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> file = RandomBytes(16384, 3);
        const std::vector<uint8_t> font = MakeFont(1, 400, 4);
        file.insert(file.begin() + at, font.begin(), font.end());
        std::vector<WidthScore> scores;
        ScoreSpan(file.data(), file.size(), 0, kScoreSliceBytes, scores);
        std::vector<BitmapRegion> regions = FindRegions(scores, kScoreSliceBytes, static_cast<int64_t>(file.size()));
        RefineStarts(regions, kScoreSliceBytes, [&](int64_t position, uint8_t* into, size_t count) {
            const size_t n = std::min(count, file.size() - static_cast<size_t>(position));
            std::memcpy(into, file.data() + position, n);
            return n;
        });
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].width, 1);
        // At most a few rows before the first glyph, and never past its start by more than a window.
        EXPECT_GT(regions[0].start, at - 128);
        EXPECT_LT(regions[0].start, at + 256);
        EXPECT_NEAR(static_cast<double>(regions[0].start + regions[0].length),
                    static_cast<double>(at + static_cast<int64_t>(font.size())), kScoreSliceBytes);
    }
}

// Two runs of windows that score, as long as each other within the bytes
// looked at: a copy of a font with a bit flipped in one byte of 12 (which
// scores, but less), and a clean font that the end of those bytes cuts. The
// start goes to the one that scores more in all, not to the earlier.
TEST(BitmapRegions, OfRunsEquallyLongTheStartGoesToTheOneScoringMore) {
    std::vector<uint8_t> noisy = MakeFont(1, 64, 4, 16);
    std::mt19937 flips(9);
    for (uint8_t& b : noisy)
        if (flips() % 12 == 0) b = static_cast<uint8_t>(b ^ 1u << (flips() % 8));
    noisy.resize(544);
    std::vector<uint8_t> file = RandomBytes(1024 + 1536 - 256 - noisy.size(), 1);
    file.insert(file.end(), noisy.begin(), noisy.end());
    const std::vector<uint8_t> gap = RandomBytes(256, 2);
    file.insert(file.end(), gap.begin(), gap.end());
    const auto cleanAt = static_cast<int64_t>(file.size());
    const std::vector<uint8_t> clean = MakeFont(1, 128, 3, 16);
    file.insert(file.end(), clean.begin(), clean.end());
    std::vector<BitmapRegion> regions = {{1024, 2048, 1, 0.4f}};
    RefineStarts(regions, kScoreSliceBytes, ReaderOf(file));
    EXPECT_NEAR(static_cast<double>(regions[0].start), static_cast<double>(cleanAt), 64.0);
}

// Something else that scores before a font is no start: a few records that
// happen to score early in a region's first slice, with a font starting
// late in its second, where the start is looked for a slice further on; a
// longer run that shows no glyph height (a heap's chunks, here bytes whose
// bits change a little from each to the next), with or without a gap before
// the font. The start goes to the font. (Its glyphs of 14 rows show their
// height in windows of 256 bytes, as glyphs under 16 rows do.)
TEST(BitmapRegions, ShortRunsBeforeAFontAreNoStart) {
    std::vector<uint8_t> records = MakeFont(1, 64, 4, 16);
    records.resize(320);
    std::mt19937 gen(7);
    std::vector<uint8_t> drifting;
    uint8_t row = 0x3C;
    while (drifting.size() < 480) {
        if (gen() % 3 == 0) row = static_cast<uint8_t>(row ^ (1u << (gen() % 8)));
        drifting.push_back(row);
    }
    const std::vector<uint8_t> fewer(drifting.begin(), drifting.begin() + 352);
    struct Case {
        const char* what;
        const std::vector<uint8_t>& before;
        size_t fontAt;  // where the font starts, after random bytes
    };
    const std::vector<Case> cases = {
        {"records, a gap", records, 3008},
        {"bytes drifting, a gap", drifting, 3008},
        {"fewer bytes drifting right before the font", fewer, 1088 + fewer.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> file = RandomBytes(1088, 5);
        file.insert(file.end(), c.before.begin(), c.before.end());
        const std::vector<uint8_t> gap = RandomBytes(c.fontAt - file.size(), 6);
        file.insert(file.end(), gap.begin(), gap.end());
        const std::vector<uint8_t> font = MakeFont(1, 256, 3, 14);
        file.insert(file.end(), font.begin(), font.end());
        std::vector<BitmapRegion> regions = {{1024, static_cast<int64_t>(file.size()) - 1024, 1, 0.4f}};
        RefineStarts(regions, kScoreSliceBytes, ReaderOf(file));
        // Within a refinement window of the font's start.
        EXPECT_NEAR(static_cast<double>(regions[0].start), static_cast<double>(c.fontAt), 256.0);
    }
}

TEST(BitmapRegions, FontsBackToBackAreSplitWhereTheGlyphHeightChanges) {
    // Two fonts, one right after the other, as one region: heights that share
    // nothing, and a height followed by one that divides it.
    for (const auto& [tall, shorter] : {std::pair{14, 8}, std::pair{16, 8}}) {
        SCOPED_TRACE(testing::Message() << tall << " rows, then " << shorter);
        std::vector<uint8_t> file = MakeFont(1, 300, 5, tall);
        const size_t second = file.size();
        const std::vector<uint8_t> small = MakeFont(1, 400, 6, shorter);
        file.insert(file.end(), small.begin(), small.end());
        std::vector<BitmapRegion> regions = {{0, static_cast<int64_t>(file.size()), 1, 0.5f}};
        SplitAtGlyphHeights(regions, [&](int64_t position, uint8_t* into, size_t count) {
            const size_t n = std::min(count, file.size() - static_cast<size_t>(position));
            std::memcpy(into, file.data() + position, n);
            return n;
        });
        ASSERT_EQ(regions.size(), 2u);
        EXPECT_EQ(regions[0].start, 0);
        EXPECT_NEAR(static_cast<double>(regions[1].start), static_cast<double>(second), 64.0);
        EXPECT_EQ(regions[1].start + regions[1].length, static_cast<int64_t>(file.size()));
        EXPECT_EQ(regions[1].width, 1);
    }
}

// A font of 1 KiB (a PC BIOS's 8x8 glyphs of 128 characters) among other
// bytes, across a slice boundary: neither half makes a region, the bytes
// across the boundary do.
TEST(BitmapRegions, ASmallFontAcrossASliceBoundaryIsFoundAcrossIt) {
    const std::vector<uint8_t> font = DenseEightRowFont(128, 17);
    for (const int64_t at : {int64_t{4096 - 512}, int64_t{4096 - 480}, int64_t{4096 - 544}, int64_t{8192 - 500}}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> file = RandomBytes(12288, 8);
        std::copy(font.begin(), font.end(), file.begin() + at);
        std::vector<WidthScore> scores;
        ScoreSpan(file.data(), file.size(), 0, kScoreSliceBytes, scores);
        const auto size = static_cast<int64_t>(file.size());
        EXPECT_TRUE(FindRegions(scores, kScoreSliceBytes, size).empty()) << "each half alone is too little";
        ScoreAcrossSlices(scores, 0, kScoreSliceBytes, size, ReaderOf(file));
        std::vector<BitmapRegion> regions = FindRegions(scores, kScoreSliceBytes, size);
        RefineStarts(regions, kScoreSliceBytes, ReaderOf(file));
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].width, 1);
        EXPECT_GT(regions[0].start, at - 481) << "the view shows the font";
        EXPECT_LT(regions[0].start, at + 256);
    }
}

// The scan of a whole file does the same, and its map shows the font.
TEST(BitmapRegions, TheScanFindsASmallFontAcrossASliceBoundaryAndItsMapShowsIt) {
    std::vector<uint8_t> file = RandomBytes(1 << 20, 8);
    const std::vector<uint8_t> font = DenseEightRowFont(128, 17);
    const int64_t at = 500 * 1024 - 544;
    std::copy(font.begin(), font.end(), file.begin() + at);
    ASSERT_LT(ScoreBytes(file.data() + 500 * 1024, 1024).score, kBitmapThreshold) << "the slice alone is quiet";
    const ScanFindings found = ScanWhole(file, 1024);
    ASSERT_TRUE(found.complete);
    ASSERT_EQ(found.regions.size(), 1u);
    EXPECT_GT(found.regions[0].start, at - 481);
    EXPECT_LT(found.regions[0].start, at + 256);
    EXPECT_GE(found.rows[500], kBitmapThreshold) << "the map row of the slice after the boundary";
}

// What is left of a region under two windows (512 bytes) once refined is
// dropped: a few rows that score among other bytes are no picture to go to.
TEST(BitmapRegions, RegionsShorterThanTwoWindowsAreDropped) {
    std::vector<uint8_t> file = RandomBytes(16384, 12);
    const std::vector<uint8_t> font = MakeFont(1, 200, 6);
    std::copy(font.begin(), font.begin() + 2400, file.begin() + 3000);
    std::copy(font.begin(), font.begin() + 400, file.begin() + 11000);
    std::vector<BitmapRegion> regions = {{3072, 2048, 1, 0.4f}, {11000, 400, 1, 0.4f}};
    RefineRegions(regions, kScoreSliceBytes, ReaderOf(file));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_LT(regions[0].start, 3300);
}

// A program's heap as a memory dump holds it: 64-bit words, most of them
// pointers into two areas (the heap, the libraries), among small numbers,
// empty words and now and then 8 characters of a string.
std::vector<uint8_t> HeapWords(size_t words, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> heap;
    for (size_t k = 0; k < words; ++k) {
        const unsigned pick = gen() % 20;
        uint64_t value = 0;
        if (pick < 9)
            value = (pick % 2 ? 0x7f2204000000u : 0x564f5a000000u) | (gen() & 0xFFFFF0u);
        else if (pick < 13)
            value = gen() % 300;
        if (pick == 19) {
            for (int b = 0; b < 8; ++b) heap.push_back(static_cast<uint8_t>('a' + gen() % 26));
            continue;
        }
        for (int b = 0; b < 8; ++b) heap.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    return heap;
}

// Lines of prose as a program keeps its messages or an interpreter its
// docstrings: words, indented lines, each message ended by a 0 and padded
// to 8 bytes, about `count` bytes in all.
std::vector<uint8_t> Messages(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    const char* words[] = {"display", "the", "time", "described", "by", "STRING,", "not", "'now'", "--date=STRING",
                           "cache", "is", "cleared", "with", "f.cache_clear()", "and", "statistics", "of", "hits"};
    std::vector<uint8_t> messages;
    while (messages.size() < count) {
        std::string line = gen() % 2 ? "  " : "\n    ";
        while (line.size() < 30 + gen() % 50) line += std::string(words[gen() % 18]) + " ";
        line += ".\n";
        messages.insert(messages.end(), line.begin(), line.end());
        if (gen() % 3 == 0) messages.resize((messages.size() + 8) / 8 * 8);
    }
    return messages;
}

// An interpreter's objects holding docstrings: a header of a count, a
// pointer to the type, a length, a hash and flags of 0xFF, then the text,
// and empty words between the objects.
std::vector<uint8_t> DocstringsAmongObjects(uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> objects;
    const auto put = [&objects](uint64_t value) {
        for (int b = 0; b < 8; ++b) objects.push_back(static_cast<uint8_t>(value >> (8 * b)));
    };
    while (objects.size() < 4096) {
        const std::vector<uint8_t> text = Messages(200 + gen() % 600, gen());
        put(1 + gen() % 4), put(0x7f6c44df1da0u), put(text.size()), put(uint64_t{gen()} << 32 | gen());
        put(~uint64_t{0});
        objects.insert(objects.end(), text.begin(), text.end());
        objects.push_back(0);
        objects.resize((objects.size() + 7) / 8 * 8 + 8 * (gen() % 24), 0);
    }
    return objects;
}

// Random bytes, the parts back to back and random bytes again, with one
// region at width 1 over the parts, refined: the regions, and where the
// parts start and end.
struct RefinedParts {
    std::vector<BitmapRegion> regions;
    size_t at = 0, end = 0;
};
RefinedParts RefineOverParts(const std::vector<const std::vector<uint8_t>*>& parts, uint32_t seed, float score) {
    std::vector<uint8_t> file = RandomBytes(4096, seed);
    RefinedParts refined;
    refined.at = file.size();
    for (const std::vector<uint8_t>* part : parts) file.insert(file.end(), part->begin(), part->end());
    refined.end = file.size();
    const std::vector<uint8_t> tail = RandomBytes(4096, seed + 1);
    file.insert(file.end(), tail.begin(), tail.end());
    refined.regions = {{static_cast<int64_t>(refined.at), static_cast<int64_t>(refined.end - refined.at), 1, score}};
    RefineRegions(refined.regions, kScoreSliceBytes, ReaderOf(file));
    return refined;
}

// A region over a heap and a font, at width 1, is the font alone once the
// heap's addresses are cut out, the heap before the font or after it.
TEST(BitmapRegions, TablesOfAddressesAreCutOutOfRegions) {
    const std::vector<uint8_t> font = MakeFont(1, 256, 8, 12);
    const std::vector<uint8_t> heap = HeapWords(128, 22);
    for (const bool heapFirst : {true, false}) {
        SCOPED_TRACE(heapFirst ? "heap, font" : "font, heap");
        const RefinedParts refined =
            RefineOverParts(heapFirst ? std::vector{&heap, &font} : std::vector{&font, &heap}, 21, 0.4f);
        const std::vector<BitmapRegion>& regions = refined.regions;
        ASSERT_EQ(regions.size(), 1u);
        // Within a refinement window of the font's start, and within a
        // window of addresses of its end.
        const auto fontAt = static_cast<int64_t>(heapFirst ? refined.at + heap.size() : refined.at);
        const auto fontEnd = fontAt + static_cast<int64_t>(font.size());
        EXPECT_NEAR(static_cast<double>(regions[0].start), static_cast<double>(fontAt), 256.0);
        EXPECT_NEAR(static_cast<double>(regions[0].start + regions[0].length), static_cast<double>(fontEnd), 512.0);
    }
}

// A font next to a program's messages, before them, after them or between
// them, is a region of its own: the prose is cut out of the region over
// both, which as a whole reads as text.
TEST(BitmapRegions, ProseIsCutOutOfRegions) {
    const std::vector<uint8_t> font = MakeFont(1, 128, 14, 8);
    const std::vector<uint8_t> before = Messages(600, 3), after = Messages(600, 4);
    struct Case {
        const char* what;
        std::vector<const std::vector<uint8_t>*> parts;
        size_t fontAt;  // bytes before the font among the parts
    };
    const std::vector<Case> cases = {
        {"a font, then messages", {&font, &after}, 0},
        {"messages, then a font", {&before, &font}, before.size()},
        {"a font between messages", {&before, &font, &after}, before.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RefinedParts refined = RefineOverParts(c.parts, 13, 0.4f);
        const std::vector<BitmapRegion>& regions = refined.regions;
        ASSERT_EQ(regions.size(), 1u);
        const auto fontAt = static_cast<int64_t>(refined.at + c.fontAt);
        // Within a refinement window of the font's start, and within a
        // string's padding of its end.
        EXPECT_NEAR(static_cast<double>(regions[0].start), static_cast<double>(fontAt), 256.0);
        EXPECT_GE(regions[0].start + regions[0].length, fontAt + static_cast<int64_t>(font.size()) - 16);
        EXPECT_LE(regions[0].start + regions[0].length, fontAt + static_cast<int64_t>(font.size()) + 16);
    }
}

// A region wider than a byte starts where a row does, wherever the picture
// lies: fonts hidden at odd places among random bytes, their pixels from the
// highest bit or from the lowest, drawn black on white or white on black,
// glyphs that fill their rows and proportional ones in padded rows.
TEST(BitmapRegions, RegionsWiderThanAByteStartWhereARowDoes) {
    const auto reversed = [](std::vector<uint8_t> bytes) {
        for (uint8_t& b : bytes) {
            uint8_t r = 0;
            for (int k = 0; k < 8; ++k) r = static_cast<uint8_t>(r | ((b >> k & 1) << (7 - k)));
            b = r;
        }
        return bytes;
    };
    const auto inverted = [](std::vector<uint8_t> bytes) {
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(~b);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> font;
        int width;
    };
    const std::vector<Case> cases = {
        {"glyphs 16 pixels wide", MakeFont(2, 256, 21, 16), 2},
        {"the same, their pixels from the lowest bit", reversed(MakeFont(2, 256, 21, 16)), 2},
        {"the same white on black", inverted(MakeFont(2, 256, 21, 16)), 2},
        {"glyphs 24 pixels wide", MakeFont(3, 200, 22, 16), 3},
        {"proportional glyphs in rows of 4 bytes", ProportionalFont(500, 3, 4, false), 4},
    };
    for (const Case& c : cases)
        for (size_t odd = 1; odd < static_cast<size_t>(c.width); ++odd) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << odd << " bytes past a row's start");
            std::vector<uint8_t> file = RandomBytes(4096 + odd, 31);
            const auto fontAt = static_cast<int64_t>(file.size());
            file.insert(file.end(), c.font.begin(), c.font.end());
            const std::vector<uint8_t> tail = RandomBytes(4096, 32);
            file.insert(file.end(), tail.begin(), tail.end());
            std::vector<BitmapRegion> regions = {{4096, static_cast<int64_t>(c.font.size()), c.width, 0.4f}};
            RefineRegions(regions, kScoreSliceBytes, ReaderOf(file));
            ASSERT_EQ(regions.size(), 1u);
            EXPECT_EQ((regions[0].start - fontAt) % c.width, 0) << "starts at " << regions[0].start;
            EXPECT_NEAR(static_cast<double>(regions[0].start), static_cast<double>(fontAt), 256.0);
        }
}

// Two fonts of one height with a description between them, as a library
// keeps its fonts, are two regions: the second starts after the name. Glyphs
// whose rows are printable characters, and names too short or without words,
// split nothing.
TEST(BitmapRegions, FontsAreSplitAtTheNamesBetweenThem) {
    const std::vector<uint8_t> first = MakeFont(1, 256, 7, 8), second = MakeFont(1, 256, 8, 8);
    const auto joined = [&](const std::string& between) {
        std::vector<uint8_t> file = first;
        file.insert(file.end(), between.begin(), between.end());
        file.insert(file.end(), second.begin(), second.end());
        return file;
    };
    struct Case {
        const char* what;
        std::string between;
        size_t pieces;
    };
    const std::vector<Case> cases = {
        {"a description and a short name", std::string("line Font 8x8\0line\0", 19), 2},
        {"a name too short", std::string("font 8x8\0", 9), 1},
        {"a name without words", std::string("Lat15-Fixed16.psf\0", 18), 1},
        {"no name", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = joined(c.between);
        std::vector<BitmapRegion> regions = {{0, static_cast<int64_t>(file.size()), 1, 0.5f}};
        SplitAtNames(regions, ReaderOf(file));
        ASSERT_EQ(regions.size(), c.pieces);
        EXPECT_EQ(regions[0].start, 0);
        EXPECT_EQ(regions.back().start + regions.back().length, static_cast<int64_t>(file.size()));
        if (c.pieces == 2) {
            EXPECT_EQ(regions[0].length, static_cast<int64_t>(first.size()));
            EXPECT_EQ(regions[1].start, static_cast<int64_t>(first.size() + 14));
        }
    }
    // The 8x8 glyph of "A" reads "<ff~fff" and a 0: printable, but no words.
    std::vector<uint8_t> glyphs;
    for (int k = 0; k < 128; ++k) glyphs.insert(glyphs.end(), {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00});
    std::vector<BitmapRegion> regions = {{0, static_cast<int64_t>(glyphs.size()), 1, 0.5f}};
    SplitAtNames(regions, ReaderOf(glyphs));
    EXPECT_EQ(regions.size(), 1u);
}

// Of a region cut at a name, a piece that is text or a table is dropped, and
// pieces too short to stand alone are joined again.
TEST(BitmapRegions, PiecesCutAtNamesAreDroppedAsTablesOrJoinedAgain) {
    std::mt19937 gen(41);
    const std::vector<uint8_t> font = MakeFont(1, 256, 9, 12);
    const std::string name("Standard vga 8x16 font\0", 23);
    // Text after the name, as a program's messages follow its font.
    const char* words[] = {"the", "font", "is", "drawn", "from", "glyphs", "of", "twelve", "rows", "each"};
    std::vector<uint8_t> text;
    while (text.size() < 1024) {
        const std::string word = words[gen() % 10];
        text.insert(text.end(), word.begin(), word.end());
        text.push_back(gen() % 8 == 0 ? '\n' : ' ');
    }
    const std::vector<uint8_t> fewGlyphs = MakeFont(1, 30, 10, 12);
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "a font, a name, text" : "a font, a name, a few more glyphs");
        const std::vector<uint8_t> named(name.begin(), name.end());
        const RefinedParts refined = RefineOverParts({&font, &named, table ? &text : &fewGlyphs}, 11, 0.5f);
        const std::vector<BitmapRegion>& regions = refined.regions;
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_NEAR(static_cast<double>(regions[0].start), static_cast<double>(refined.at), 256.0);
        const int64_t ends = regions[0].start + regions[0].length;
        EXPECT_EQ(ends, static_cast<int64_t>(table ? refined.at + font.size() : refined.end));
    }
}

// Tables of 64-bit numbers (pointers and offsets under 2^40) score as glyphs
// with blank rows at width 1; they are dropped wherever they start, and
// pictures are kept, also those with blank rows and wide blank margins.
TEST(BitmapRegions, TablesOfNumbersAreDropped) {
    std::mt19937 gen(40);
    std::vector<uint8_t> numbers;
    for (int k = 0; k < 512; ++k) {
        const uint64_t value = 0x400000 + (gen() % 0x100000) * 8;  // pointers into a program's data
        for (int b = 0; b < 8; ++b) numbers.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    std::vector<uint8_t> pages;  // offsets of pages: the low byte is 0 throughout
    for (int k = 0; k < 256; ++k) {
        const uint64_t value = uint64_t{gen() % 0x10000} << 12;
        for (int b = 0; b < 8; ++b) pages.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // Structures of 32 bytes: a pointer, then fields that are empty.
    std::vector<uint8_t> structures;
    for (int k = 0; k < 256; ++k) {
        const uint64_t value = 0x1100000 + (gen() % 0x100000) * 8;
        for (int b = 0; b < 8; ++b) structures.push_back(static_cast<uint8_t>(value >> (8 * b)));
        structures.insert(structures.end(), 24, 0);
    }
    // A curve of 16-bit numbers, moving a few units from each to the next.
    std::vector<uint8_t> curve;
    for (int k = 0; k < 1024; ++k) {
        const int value = 0x3500 + static_cast<int>(800.0 * std::sin(k / 80.0));
        curve.push_back(static_cast<uint8_t>(value)), curve.push_back(static_cast<uint8_t>(value >> 8));
    }
    // Records of 24 bytes: a type code, flags and a size that never change
    // (the stubs of a jump table, the entries of a resource list), and two
    // numbers that do.
    std::vector<uint8_t> records;
    for (int k = 0; k < 128; ++k) {
        const uint32_t a = gen(), b = gen();
        const uint8_t record[24] = {0x2a, 0x11, 0x5c, 0, static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8),
                                    static_cast<uint8_t>(a >> 16), 0x01, static_cast<uint8_t>(b),
                                    static_cast<uint8_t>(b >> 8), 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,
                                    static_cast<uint8_t>(k), 0, 0, 0};
        records.insert(records.end(), record, record + 24);
    }
    // Records of 8 bytes: a count, two bytes that never change, and numbers.
    std::vector<uint8_t> counted;
    for (int k = 0; k < 256; ++k) {
        const uint32_t a = gen();
        counted.insert(counted.end(), {static_cast<uint8_t>(0xe0 + k % 16), 0x24, 0x27, static_cast<uint8_t>(a),
                                       static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16),
                                       static_cast<uint8_t>(a >> 24), 0});
    }
    // A jump table: 32-bit offsets back from the table to its cases, their
    // high bytes 0xFF and one more byte that never changes.
    std::vector<uint8_t> jumps;
    for (int k = 0; k < 256; ++k) {
        const uint32_t offset = 0xFFEA0000u | (gen() & 0xFFFF);
        for (int b = 0; b < 4; ++b) jumps.push_back(static_cast<uint8_t>(offset >> (8 * b)));
    }
    // A switch's table of 32-bit offsets back into the code before it, which
    // spans two 64-KiB pages; a fifth of the cases go to one place.
    std::vector<uint8_t> farJumps;
    for (int k = 0; k < 256; ++k) {
        const uint32_t page = gen() % 2 ? 0xFFFC0000u : 0xFFFE0000u;
        const uint32_t offset = gen() % 5 == 0 ? 0xFFFC4308u : page | (gen() & 0xFFFF);
        for (int b = 0; b < 4; ++b) farJumps.push_back(static_cast<uint8_t>(offset >> (8 * b)));
    }
    // Offsets back by less than 64 KiB: their two high bytes are 0xFF.
    std::vector<uint8_t> nearJumps;
    for (int k = 0; k < 256; ++k) {
        const uint32_t offset = 0xFFFF0000u | (gen() & 0xFFFF);
        for (int b = 0; b < 4; ++b) nearJumps.push_back(static_cast<uint8_t>(offset >> (8 * b)));
    }
    // Text of numbers, such as a table written out: digits, commas, line ends.
    std::vector<uint8_t> digits;
    while (digits.size() < 2048) {
        for (int k = 0; k < 12; ++k) {
            for (unsigned d = 0, n = 1 + gen() % 4; d < n; ++d)
                digits.push_back(static_cast<uint8_t>('0' + gen() % 10));
            digits.push_back(',');
        }
        digits.push_back('\n');
    }
    // Code, then one instruction of 10 bytes repeated, as a compiler pads
    // the ends of functions with traps.
    std::vector<uint8_t> repeated;
    const uint8_t trap[] = {0x0f, 0x0b, 0x48, 0x8b, 0x04, 0x25, 0, 0, 0, 0};
    for (int b = 0; b < 400; ++b) repeated.push_back(static_cast<uint8_t>(gen()));
    for (int k = 0; k < 80; ++k) repeated.insert(repeated.end(), std::begin(trap), std::end(trap));
    // Calls of 12 bytes (an argument loaded, then a call back into the code
    // before), one with a prefix of 3 bytes now and then, so that no column
    // holds one value throughout.
    std::vector<uint8_t> stubs;
    for (int k = 0; k < 100; ++k) {
        const uint32_t back = 0xFFFDF000u - 12u * static_cast<uint32_t>(k);
        if (k % 7 == 3) stubs.insert(stubs.end(), {0x48, 0x83, 0xc4});
        stubs.insert(stubs.end(), {0x48, 0x8b, 0x7b, static_cast<uint8_t>(8 * (gen() % 8)), 0x48, 0x89, 0xc6, 0xe8});
        for (int b = 0; b < 4; ++b) stubs.push_back(static_cast<uint8_t>(back >> (8 * b)));
    }
    // Calls of 12 bytes that load a number and jump back into the code
    // before (the handlers of a switch), one of 15 bytes now and then, so
    // that no column holds one value throughout: a third of the bytes repeat
    // one call on with a value other than 0 and 0xFF, where a font's rows one
    // glyph on agree mostly where blank.
    std::vector<uint8_t> handlers;
    for (int k = 0; k < 100; ++k) {
        const uint32_t back = 0xFFFFFD00u - 12u * static_cast<uint32_t>(k);
        if (gen() % 8 == 0)
            handlers.insert(handlers.end(), {0xba, 0x01, 0x00, 0x00, 0x00});
        else
            handlers.insert(handlers.end(), {0x31, 0xd2});
        handlers.insert(handlers.end(), {0xbb, static_cast<uint8_t>(gen() % 90), 0x00, 0x00, 0x00, 0xe9});
        for (int b = 0; b < 4; ++b) handlers.push_back(static_cast<uint8_t>(back >> (8 * b)));
    }
    // Structures of 32-bit fields: offsets back into the code (negative),
    // small counts, and empty fields, as a boot loader's command tables hold.
    std::vector<uint8_t> signedFields;
    for (int k = 0; k < 300; ++k) {
        const unsigned pick = gen() % 3;
        const uint32_t value = pick == 0 ? 0xFFF00000u | (gen() & 0xFFFFF) : pick == 1 ? gen() % 64 : 0;
        for (int b = 0; b < 4; ++b) signedFields.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // A few entries in an empty table: an instruction word now and then.
    std::vector<uint8_t> sparse(4096, 0);
    for (size_t at = 0; at + 4 <= sparse.size(); at += 80 + gen() % 60)
        for (size_t b = 0; b < 4; ++b) sparse[at + b] = static_cast<uint8_t>(gen());
    // Glyphs in the low seven bits: nearly every byte is below 0x80.
    std::vector<uint8_t> sevenBits = MakeFont(1, 256, 10, 8);
    for (uint8_t& b : sevenBits) b = static_cast<uint8_t>(b >> 1);
    // 64-bit numbers whose bits lie in their lowest byte: counts and flags,
    // a pointer among them now and then.
    std::vector<uint8_t> counts;
    for (int k = 0; k < 512; ++k) {
        const unsigned pick = gen() % 10;
        const uint64_t value = pick < 3 ? 0 : pick < 9 ? gen() % 64 : 0xb978f6 + (gen() % 256) * 8;
        for (int b = 0; b < 8; ++b) counts.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // Pointers (into a few areas) among small numbers and empty words: where
    // a byte and the next both carry bits (the pointers) they agree no better
    // than chance; the small numbers' empty bytes beside sparse ones would
    // pass for a picture's strokes.
    std::vector<uint8_t> mixed;
    const uint32_t highs[] = {0xa9, 0xb0, 0xb9, 0xbe, 0xc1, 0xe9, 0xeb};
    for (int k = 0; k < 512; ++k) {
        const unsigned pick = gen() % 20;
        const uint64_t value = pick < 9 ? 0 : pick < 14 ? 1 + gen() % 8 : highs[gen() % 7] << 16 | (gen() & 0xFFFF);
        for (int b = 0; b < 8; ++b) mixed.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // 32-bit numbers under 4096: sizes, counts, indexes.
    std::vector<uint8_t> sizes;
    for (int k = 0; k < 1024; ++k) {
        const uint32_t value = gen() % 5 == 0 ? 0 : gen() % 4096;
        for (int b = 0; b < 4; ++b) sizes.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // A font drawn white on black: its blank rows are 0xFF throughout.
    std::vector<uint8_t> inverted = MakeFont(1, 256, 6, 16);
    for (uint8_t& b : inverted) b = static_cast<uint8_t>(~b);
    // Glyphs of 9 pixels in rows of 2 bytes drawn white on black: the right
    // byte is 0xFF in nearly every row, as the high byte of negative
    // numbers; read as the score reads it, black on white, it is a font.
    std::vector<uint8_t> invertedNine;
    for (uint8_t row : MakeFont(1, 256, 15, 16))
        invertedNine.insert(invertedNine.end(),
                            {static_cast<uint8_t>(~row), static_cast<uint8_t>(row & 0x01 ? 0x7F : 0xFF)});
    // Program headers of 56 bytes (type and flags, then offsets, addresses
    // and sizes under 2^32), a path and a note among them, as an executable
    // starts, and the words of a hash table's filter: two rows in ten are no
    // such numbers.
    std::vector<uint8_t> headers;
    const auto put = [&headers](uint64_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) headers.push_back(static_cast<uint8_t>(value >> (8 * b)));
    };
    for (int k = 0; k < 40; ++k) {
        put(1 + gen() % 7, 4), put(4 + gen() % 3, 4);
        const uint64_t at = gen() % 0x800000;
        put(at, 8), put(at, 8), put(at, 8), put(gen() % 0x10000, 8), put(gen() % 0x10000, 8), put(0x1000, 8);
        if (k % 12 == 5) {
            const std::string path = "/lib64/ld-linux-x86-64.so.2";
            headers.insert(headers.end(), path.begin(), path.end());
            headers.resize((headers.size() + 7) / 8 * 8);
            put(4, 4), put(16, 4), put(1, 4), headers.insert(headers.end(), {'G', 'N', 'U', 0});
        }
        if (k % 4 == 3)  // words of a hash table's filter: 64 bits throughout
            for (int w = 0; w < 6; ++w) put(uint64_t{gen()} << 32 | gen(), 8);
    }
    // An interpreter's instructions of 16 bits, an operation and its
    // argument, as a memory dump holds compiled scripts: a byte and the next
    // both carry bits nearly throughout, and agree no better than chance.
    std::vector<uint8_t> wordcode;
    const uint8_t operations[] = {0x7c, 0x64, 0x7d, 0xa6, 0xab, 0x74, 0x5f, 0x6a, 0x53, 0x01, 0x97, 0x02};
    for (int k = 0; k < 1024; ++k)
        wordcode.insert(wordcode.end(), {operations[gen() % 12], static_cast<uint8_t>(gen() % 24)});
    // Objects of an interpreter's heap: pointers into two areas and small
    // numbers among strings of text (lines of documentation, underlined and
    // indented). The strings' bytes agree with one another by their own bit
    // columns, far more than the whole's densities tell.
    std::vector<uint8_t> objects;
    std::mt19937 objectsGen(2);
    const std::string words[] = {"Returns ", "the ", "value ", "----------------", "\n            ", "is ", "set ",
                                 "\n        "};
    while (objects.size() < 4096) {
        const unsigned pick = objectsGen() % 10;
        if (pick < 3) {
            std::string line;
            while (line.size() < 24 + objectsGen() % 40) line += words[objectsGen() % 8];
            objects.insert(objects.end(), line.begin(), line.end());
            objects.resize((objects.size() + 7) / 8 * 8);
            continue;
        }
        const uint64_t value = pick < 7 ? (pick % 2 ? 0x7f2204000000u : 0x564f5a000000u) | (objectsGen() & 0xFFFFF0u)
                                        : objectsGen() % 300;
        for (int b = 0; b < 8; ++b) objects.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // Pairs of 32-bit numbers under 32 (a matcher's states and their next
    // states), which score at width 8: only the lowest byte of each carries
    // bits, as in 8-pixel glyphs in rows padded to 4 bytes, but those show
    // at width 4.
    std::vector<uint8_t> statePairs;
    const uint8_t states[] = {0, 0, 0, 12, 12, 7, 7, 18, 16, 5, 25, 4};
    for (int k = 0; k < 1024; ++k)
        statePairs.insert(statePairs.end(), {states[gen() % 12], 0, 0, 0});
    // Flags in a table nearly empty: single bytes here and there, never two
    // side by side, in one byte of 14. A picture one byte wide has strokes
    // running down its rows: pairs of neighbouring bytes with bits.
    std::vector<uint8_t> flags(2048, 0);
    for (size_t at = gen() % 8; at < flags.size(); at += 2 + gen() % 24)
        flags[at] = static_cast<uint8_t>(1 + gen() % 255);
    // Glyphs of 5 rows in cells of 8, the cells' last three rows blank.
    std::vector<uint8_t> shortGlyphs = DenseEightRowFont(256, 9);
    for (size_t i = 0; i < shortGlyphs.size(); ++i)
        if (i % 8 >= 5) shortGlyphs[i] = 0;
    // Glyphs 4 pixels wide in the low bits, their rows padded to 4 bytes.
    std::vector<uint8_t> narrow;
    for (uint8_t row : MakeFont(1, 256, 8, 8)) narrow.insert(narrow.end(), {static_cast<uint8_t>(row >> 4), 0, 0, 0});
    // 32-bit numbers from 256 to 4095 (sizes, counts): the second byte's bits
    // lie in its low bits.
    std::vector<uint8_t> counts32;
    for (int k = 0; k < 1024; ++k) {
        const uint32_t value = 256 + gen() % 3840;
        for (int b = 0; b < 4; ++b) counts32.push_back(static_cast<uint8_t>(value >> (8 * b)));
    }
    // A picture 8 bytes wide whose right half is blank throughout.
    std::vector<uint8_t> halfBlank = MakeFont(4, 128, 9, 12);
    std::vector<uint8_t> wide;
    for (size_t at = 0; at < halfBlank.size(); at += 4) {
        wide.insert(wide.end(), halfBlank.begin() + static_cast<std::ptrdiff_t>(at),
                    halfBlank.begin() + static_cast<std::ptrdiff_t>(at + 4));
        wide.insert(wide.end(), 4, 0);
    }
    // Glyphs 8 pixels wide with their rows padded to 4 bytes, as bitmaps
    // aligned to 32 bits are stored: three bytes of 0 after each row.
    std::vector<uint8_t> padded;
    for (uint8_t row : MakeFont(1, 128, 7, 12)) padded.insert(padded.end(), {row, 0, 0, 0});
    // 16-bit numbers under 4096 (indexes of a lookup table, as a library of
    // character data holds them), in either byte order: the high bytes' bits
    // lie in their low four bits.
    std::vector<uint8_t> shorts, shortsBigEndian;
    for (int k = 0; k < 1024; ++k) {
        const unsigned value = gen() % 6 == 0 ? 0xbf : gen() % 4096;
        shorts.insert(shorts.end(), {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
        shortsBigEndian.insert(shortsBigEndian.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    }
    // Glyphs 10 pixels wide in rows of 2 bytes: the right byte's bits lie in
    // its high bits, and some glyphs are drawn right of their middle.
    std::vector<uint8_t> tenPixels = MakeFont(2, 256, 12, 16);
    for (size_t i = 1; i < tenPixels.size(); i += 2) tenPixels[i] &= 0xC0;
    // Elements of a collation table: one prefix of 10 bytes, then a 16-bit
    // number, now and then two, or a longer element between.
    std::vector<uint8_t> collation;
    const uint8_t prefix[] = {0x04, 0x00, 0x2d, 0x00, 0x5e, 0x05, 0x32, 0x00, 0xaf, 0x00};
    while (collation.size() < 4096) {
        collation.insert(collation.end(), std::begin(prefix), std::end(prefix));
        for (unsigned k = 0, n = gen() % 5 == 0 ? 2 : 1; k < n; ++k)
            collation.insert(collation.end(), {static_cast<uint8_t>(gen()), static_cast<uint8_t>(gen())});
        if (gen() % 8 == 0)
            for (int k = 0; k < 6; ++k) collation.push_back(static_cast<uint8_t>(gen() % 40));
    }
    // A picture in shades of grey, its runs coded: a count, then one pixel
    // of 3 bytes alike (red, green and blue) repeated, or a few such pixels.
    std::vector<uint8_t> grey;
    while (grey.size() < 2048) {
        const bool run = gen() % 2 == 0;
        const unsigned pixels = run ? 1 : 1 + gen() % 3;
        grey.push_back(static_cast<uint8_t>(run ? 0x80 | (2 + gen() % 24) : pixels - 1));
        for (unsigned k = 0; k < pixels; ++k) grey.insert(grey.end(), 3, static_cast<uint8_t>(1 + gen() % 254));
    }
    // A compiler's automaton: in each row of 16, a run of 5 of one value,
    // one less than the last row's, a place further left (a staircase).
    std::vector<uint8_t> staircase;
    for (int k = 0; k < 256; ++k) {
        const uint8_t row[16] = {};
        const size_t at = staircase.size();
        staircase.insert(staircase.end(), std::begin(row), std::end(row));
        std::fill_n(staircase.begin() + static_cast<std::ptrdiff_t>(at + 10 - k % 10), 5,
                    static_cast<uint8_t>(0x40 - k % 48));
    }
    // A font of 8 rows whose last quarter of characters, those it lacks, are
    // all one glyph, a box.
    std::vector<uint8_t> lacking = MakeFont(1, 384, 14, 8);
    const uint8_t box[8] = {0, 0x7e, 0x42, 0x42, 0x42, 0x42, 0x7e, 0};
    for (int g = 0; g < 128; ++g) lacking.insert(lacking.end(), std::begin(box), std::end(box));
    // The same glyphs with their pixels from the lowest bit up, as X bitmaps
    // keep them: the right byte's bits now lie in its low bits, as the high
    // bytes of small numbers do, but the left byte's bit 0 is the glyphs'
    // blank left edge, where a number's low byte has its lowest bit set in
    // half the rows.
    std::vector<uint8_t> lowBitFirst = tenPixels;
    for (uint8_t& b : lowBitFirst) {
        uint8_t reversed = 0;
        for (int k = 0; k < 8; ++k) reversed = static_cast<uint8_t>(reversed | ((b >> k & 1) << (7 - k)));
        b = reversed;
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t from;  // where the region starts in them
        int width;    // the width the score gave it
        bool dropped;
    };
    const std::vector<Case> cases = {
        {"a table of pointers", numbers, 0, 1, true},
        {"the same table from its fourth byte", numbers, 3, 1, true},
        {"a table of page offsets", pages, 0, 1, true},
        {"structures of a pointer and empty fields", structures, 0, 1, true},
        {"a curve of 16-bit numbers", curve, 0, 2, true},
        {"16-bit numbers under 4096 at width 2", shorts, 0, 2, true},
        {"the same from their second byte", shorts, 1, 2, true},
        {"the same in the other byte order", shortsBigEndian, 0, 2, true},
        {"glyphs 10 pixels wide at width 2", tenPixels, 0, 2, false},
        {"the same glyphs, their pixels from the lowest bit up", lowBitFirst, 0, 2, false},
        {"glyphs 16 pixels wide at width 2", MakeFont(2, 256, 13, 16), 0, 2, false},
        {"collation elements: one prefix before each number", collation, 0, 2, true},
        {"grey pixels of 3 bytes, their runs coded", grey, 0, 1, true},
        {"runs of one value stepping down by one", staircase, 0, 1, true},
        {"a font whose lacking characters are one glyph", lacking, 0, 1, false},
        {"records with fixed fields", records, 0, 1, true},
        {"records with two fixed fields", counted, 0, 8, true},
        {"a jump table of negative offsets", jumps, 0, 2, true},
        {"a jump table over two pages, a fifth of it one offset", farJumps, 0, 4, true},
        {"offsets back by less than 64 KiB", nearJumps, 0, 1, true},
        {"text of digits", digits, 0, 1, true},
        {"one instruction repeated among code", repeated, 0, 10, true},
        {"calls whose fields shift now and then", stubs, 0, 1, true},
        {"handlers of a switch, loading a number and jumping back", handlers, 0, 1, true},
        {"a heap's addresses among small numbers and strings", HeapWords(512, 31), 0, 1, true},
        {"the same heap from its third byte", HeapWords(512, 31), 2, 1, true},
        {"a few entries in an empty table", sparse, 0, 7, true},
        {"32-bit fields of both signs", signedFields, 0, 1, true},
        {"an interpreter's instructions of an operation and an argument", wordcode, 0, 1, true},
        {"an interpreter's objects: pointers and numbers among strings", objects, 0, 1, true},
        {"an interpreter's objects holding docstrings", DocstringsAmongObjects(9), 0, 1, true},
        {"single bytes here and there in a table nearly empty", flags, 0, 1, true},
        {"glyphs in the low seven bits", sevenBits, 0, 1, false},
        {"64-bit counts and flags with a pointer now and then", counts, 0, 1, true},
        {"pointers among small numbers", mixed, 0, 1, true},
        {"32-bit numbers under 4096", sizes, 0, 1, true},
        {"pairs of 32-bit numbers under 32 at width 8", statePairs, 0, 8, true},
        {"program headers with a path and a note", headers, 0, 1, true},
        {"glyphs of 5 rows in cells of 8", shortGlyphs, 0, 1, false},
        {"8 x 8 glyphs each behind a frame of their size", FramedFont(256, 5), 0, 1, false},
        {"an inverted font", inverted, 0, 1, false},
        {"an inverted font of 9-pixel glyphs at width 2", invertedNine, 0, 2, false},
        {"4-pixel glyphs in the low bits of rows padded to 4 bytes", narrow, 0, 4, false},
        {"32-bit numbers from 256 to 4095 at width 4", counts32, 0, 4, true},
        {"the same from their third byte", counts32, 2, 4, true},
        {"sixteen numbers, too few to tell", std::vector<uint8_t>(numbers.begin(), numbers.begin() + 120), 0, 1, false},
        {"an 8 x 8 font", MakeFont(1, 256, 3, 8), 0, 1, false},
        {"a dense font of 8 rows", DenseEightRowFont(256, 6), 0, 1, false},
        {"a font of 16 rows", MakeFont(1, 256, 4, 16), 0, 1, false},
        {"a picture 8 bytes wide, its right half blank", wide, 0, 8, false},
        {"8-pixel glyphs in rows padded to 4 bytes", padded, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BitmapRegion> regions = {{static_cast<int64_t>(c.from),
                                              static_cast<int64_t>(c.bytes.size() - c.from), c.width, 0.3f}};
        DropNumberTables(regions, [&](int64_t position, uint8_t* into, size_t count) {
            const size_t n = std::min(count, c.bytes.size() - static_cast<size_t>(position));
            std::memcpy(into, c.bytes.data() + position, n);
            return n;
        });
        EXPECT_EQ(regions.empty(), c.dropped);
    }
}

}  // namespace
