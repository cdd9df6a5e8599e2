// Pictures found by their bitmap headers: which headers count and what they
// say, how the pictures fit among the regions found by the score, and the
// whole scan with a cursor across a span's end and a colour icon whose
// pixels would score as glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <random>
#include <vector>

#include "tests/support/font_fixture.h"
#include "tests/support/scan_fixture.h"
#include "viewer/picture_headers.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The fields of a header, as an icon, a cursor or a bitmap file holds them.
struct Fields {
    uint32_t size = 40;
    int32_t width = 32, height = 64;
    uint32_t planes = 1, bits = 1, compression = 0, image = 0;
    int32_t perMetre = 0;
    uint32_t used = 0;
    uint8_t reserved = 0;  // the fourth byte of the first colour
};

// Writes the header (and for 1 bit per pixel its two colours) at `at`.
void WriteHeader(std::vector<uint8_t>& b, size_t at, const Fields& f) {
    std::memset(b.data() + at, 0, f.size);
    Put32(b, at, f.size);
    Put32(b, at + 4, static_cast<uint32_t>(f.width));
    Put32(b, at + 8, static_cast<uint32_t>(f.height));
    Put16(b, at + 12, f.planes);
    Put16(b, at + 14, f.bits);
    Put32(b, at + 16, f.compression);
    Put32(b, at + 20, f.image);
    Put32(b, at + 24, static_cast<uint32_t>(f.perMetre));
    Put32(b, at + 28, static_cast<uint32_t>(f.perMetre));
    Put32(b, at + 32, f.used);
    // The palette: black, white and greys, the fourth byte of the first
    // colour as given and of the others 0.
    const uint32_t colours = f.bits > 8 ? f.used : f.used ? f.used : 1u << f.bits;
    for (uint32_t c = 0; c < colours; ++c)
        Put32(b, at + f.size + 4 * c, (c == 0 ? 0u : 0x00FFFFFFu / c) | (c == 0 ? uint32_t{f.reserved} << 24 : 0u));
}

std::vector<HeaderPicture> Find(const std::vector<uint8_t>& b) {
    std::vector<HeaderPicture> found;
    FindPictureHeaders(b.data(), b.size(), b.size(), 1000, static_cast<int64_t>(b.size()) + 1000, found);
    return found;
}

TEST(PictureHeaders, AHeaderSaysWhereThePixelsLieHowWideTheirRowsAreAndTheirDepth) {
    struct Case {
        const char* what;
        Fields fields;
        int64_t pixels, length;  // after the header's place; 0 length: no picture
        int width;
    };
    const auto with = [](auto change) {
        Fields f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"a cursor of 32 x 32, its mask below", Fields{}, 48, 256, 4},
        {"a bitmap of 50 x 20", with([](Fields& f) { f.width = 50, f.height = 20; }), 48, 160, 8},
        {"rows from the top", with([](Fields& f) { f.height = -20; }), 48, 80, 4},
        {"the latest header's form", with([](Fields& f) { f.size = 124; }), 132, 256, 4},
        {"an icon of 256 colours, its mask of 1 bit below",
         with([](Fields& f) { f.bits = 8; }), 40 + 1024, 32 * 32 + 4 * 32, 32},
        {"a picture of 256 colours whose size says it is whole",
         with([](Fields& f) { f.bits = 8, f.image = 32 * 64; }), 40 + 1024, 32 * 64, 32},
        {"true colour with an odd height", with([](Fields& f) { f.bits = 24, f.height = 11; }), 40, 96 * 11, 96},
        {"32 bits behind masks of the colours", with([](Fields& f) { f.bits = 32, f.compression = 3, f.height = 9; }),
         52, 128 * 9, 128},
        {"a printer's resolution", with([](Fields& f) { f.perMetre = 11811; }), 48, 256, 4},
        {"no such header size", with([](Fields& f) { f.size = 44; }), 0, 0, 0},
        {"two planes", with([](Fields& f) { f.planes = 2; }), 0, 0, 0},
        {"2 bits per pixel", with([](Fields& f) { f.bits = 2; }), 0, 0, 0},
        {"compressed pixels", with([](Fields& f) { f.bits = 8, f.compression = 1; }), 0, 0, 0},
        {"no width", with([](Fields& f) { f.width = 0; }), 0, 0, 0},
        {"no height", with([](Fields& f) { f.height = 0; }), 0, 0, 0},
        {"rows wider than the view's widest", with([](Fields& f) { f.width = 8 * 276; }), 0, 0, 0},
        {"a negative resolution", with([](Fields& f) { f.perMetre = -1; }), 0, 0, 0},
        {"three colours of 1 bit", with([](Fields& f) { f.used = 3; }), 0, 0, 0},
        {"a colour that is no colour", with([](Fields& f) { f.reserved = 0x12; }), 0, 0, 0},
        {"nor among 256", with([](Fields& f) { f.bits = 8, f.reserved = 0x12; }), 0, 0, 0},
        {"pixels past the end of the file", with([](Fields& f) { f.height = 2000; }), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(4096, 0x5A);
        WriteHeader(bytes, 100, c.fields);
        const std::vector<HeaderPicture> found = Find(bytes);
        if (c.length == 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].header, 1100);
        EXPECT_EQ(found[0].start, 1100 + c.pixels);
        EXPECT_EQ(found[0].length, c.length);
        EXPECT_EQ(found[0].width, c.width);
        EXPECT_EQ(found[0].bits, static_cast<int>(c.fields.bits));
    }
}

// A PNG image's signature and chunks of the given types and lengths.
std::vector<uint8_t> Png(const std::vector<std::pair<const char*, uint32_t>>& chunks) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& [type, length] : chunks) {
        for (int k = 3; k >= 0; --k) png.push_back(static_cast<uint8_t>(length >> (8 * k)));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), length + 4, 0x3C);  // data and check
    }
    return png;
}

TEST(PictureHeaders, APngImageRunsToItsLastChunkOrAsFarAsItsChunksCanBeRead) {
    const std::vector<uint8_t> png = Png({{"IHDR", 13}, {"pHYs", 9}, {"IDAT", 3000}, {"IEND", 0}});
    std::vector<uint8_t> bytes(8000, 0x77);
    std::memcpy(bytes.data() + 500, png.data(), png.size());
    std::vector<HeaderPicture> found = Find(bytes);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].header, 1500);
    EXPECT_EQ(found[0].start, 1500);
    EXPECT_EQ(found[0].length, static_cast<int64_t>(png.size()));
    EXPECT_EQ(found[0].bits, 0);
    // Readable only up to the middle of its pixels: as far as the chunk
    // whose length was read, which ends past them.
    found.clear();
    FindPictureHeaders(bytes.data(), 1000, 1000, 0, 8000, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].length, static_cast<int64_t>(png.size()) - 12);
    // No image header first: no image.
    const std::vector<uint8_t> headless = Png({{"IDAT", 30}, {"IEND", 0}});
    std::memcpy(bytes.data() + 500, headless.data(), headless.size());
    EXPECT_TRUE(Find(bytes).empty());
}

TEST(PictureHeaders, AColourPictureHidesAtMostAMebibyte) {
    // A header of 1024 x 1024 pixels of 32 bits, found where no pixels
    // follow it (a program's memory): only its first mebibyte is left out.
    std::vector<uint8_t> bytes(4096, 0x5A);
    Fields f;
    f.width = 1024, f.height = 1023, f.bits = 32;
    WriteHeader(bytes, 0, f);
    std::vector<HeaderPicture> found;
    FindPictureHeaders(bytes.data(), bytes.size(), bytes.size(), 0, int64_t{1} << 30, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].length, int64_t{1} << 20);
}

TEST(PictureHeaders, HeadersAreFoundAtEveryPlaceAndOnlyWhereTheyStartAndFitInTheBytes) {
    std::mt19937 random(5);
    for (size_t at = 0; at < 40; ++at) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> bytes(600);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        WriteHeader(bytes, at, Fields{});
        const std::vector<HeaderPicture> found = Find(bytes);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].header, static_cast<int64_t>(1000 + at));
        // Headers starting at `starts` or after are another span's; so are
        // those whose bytes run past the readable ones.
        std::vector<HeaderPicture> none;
        FindPictureHeaders(bytes.data(), bytes.size(), at, 0, 1 << 20, none);
        FindPictureHeaders(bytes.data(), at + kPictureHeaderBytes - 1, bytes.size(), 0, 1 << 20, none);
        EXPECT_TRUE(none.empty());
    }
}

TEST(PictureHeaders, RegionsLoseThePicturesAndPicturesOfOneBitAreRegionsOfTheirOwn) {
    const std::vector<HeaderPicture> pictures = {
        {10000, 10040, 2000, 128, 32},  // colour
        {12040, 12088, 256, 4, 1},      // a cursor right after it
        {12100, 12148, 64, 4, 1},       // a header among the cursor's pixels: none
        {20000, 21064, 1152, 32, 8},    // colour, its palette of 256 colours before its pixels
    };
    std::vector<BitmapRegion> regions = {
        {5000, 1000, 1, 0.5f},   // apart from every picture: kept whatever its length
        {9000, 3600, 1, 0.6f},   // 1000 bytes before the colour picture kept, the rest taken
        {19700, 3000, 2, 0.4f},  // 300 bytes before, 484 after: neither kept
        {22000, 2000, 3, 0.3f},  // from inside the last picture on: the rest kept
    };
    PlacePictures(regions, pictures);
    const std::vector<BitmapRegion> expected = {
        {5000, 1000, 1, 0.5f}, {9000, 1000, 1, 0.6f}, {12088, 256, 4, 1.0f}, {22216, 1784, 3, 0.3f}};
    ASSERT_EQ(regions.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(regions[k].start, expected[k].start);
        EXPECT_EQ(regions[k].length, expected[k].length);
        EXPECT_EQ(regions[k].width, expected[k].width);
        EXPECT_EQ(regions[k].score, expected[k].score);
    }
}

TEST(PictureHeaders, TheLongestStretchOutsideColourPicturesIsFound) {
    const std::vector<HeaderPicture> pictures = {
        {1000, 1040, 200, 32, 32}, {1400, 1400, 100, 0, 0}, {1600, 1648, 256, 4, 1}, {3000, 3040, 500, 16, 8}};
    struct Case {
        int64_t from, to, at, length;
    };
    const Case cases[] = {
        {0, 1024, 0, 1000},        // before the first
        {1024, 2048, 1500, 548},   // between a colour picture and a PNG image; the 1-bit picture counts as outside
        {1100, 1200, 1100, 0},     // inside
        {2800, 3600, 2800, 200},   // the picture runs past the end
        {4000, 5000, 4000, 1000},  // none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const auto [at, length] = LongestOutsideColour(pictures, c.from, c.to);
        EXPECT_EQ(length, c.length);
        if (c.length > 0) {
            EXPECT_EQ(at, c.at);
        }
    }
}

TEST(PictureHeaders, TheScanFindsACursorAcrossASpansEndAndNoGlyphsInAColourIcon) {
    std::mt19937 random(11);
    std::vector<uint8_t> bytes(3 << 20);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    // A cursor whose header crosses the end of the first span (1 MiB), its
    // pixels a picture of random rows.
    const size_t cursor = (1 << 20) - 20;
    WriteHeader(bytes, cursor, Fields{});
    // A colour icon of 64 x 64 in 32 bits whose pixels are glyphs at width 1,
    // its header 300 bytes into a slice.
    const size_t icon = (2 << 20) + 300;
    Fields colour;
    colour.width = 64, colour.height = 128, colour.bits = 32;
    WriteHeader(bytes, icon, colour);
    const std::vector<uint8_t> font = MakeFont(1, 1400, 9);
    std::memcpy(bytes.data() + icon + 40, font.data(), 64 * 64 * 4);
    const ScanFindings f = ScanWhole(bytes, 300);
    ASSERT_TRUE(f.complete);
    ASSERT_EQ(f.regions.size(), 1u) << "the cursor only";
    EXPECT_EQ(f.regions[0].start, static_cast<int64_t>(cursor + 48));
    EXPECT_EQ(f.regions[0].length, 256);
    EXPECT_EQ(f.regions[0].width, 4);
    EXPECT_EQ(f.regions[0].score, 1.0f);
    EXPECT_EQ(f.rows[static_cast<size_t>((cursor + 100) * 300 / bytes.size())], 1.0f) << "the map shows the cursor";
    for (const size_t at : {icon, icon + 8000, icon + 40 + 16896 - 1}) {
        SCOPED_TRACE(at);
        EXPECT_LT(f.rows[static_cast<size_t>(at * 300 / bytes.size())], kBitmapThreshold)
            << "the icon's pixels score nothing, nor the slices they share with other bytes";
    }
    // The same glyphs with no header before them are a region.
    Put32(bytes, icon, 0);
    const ScanFindings g = ScanWhole(bytes, 300);
    ASSERT_TRUE(g.complete);
    EXPECT_EQ(g.regions.size(), 2u);
}

}  // namespace
