// The display scale: the desktop's dots per inch rounded to a whole scale,
// the override variable's text, the fit to the screen, and screen distances
// turned back into the program's pixels, and the picture made k times larger.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/canvas.h"
#include "platform/display_scale.h"
#include "tests/support/canvas_check.h"

TEST(DisplayScale, DpiRoundsToTheNearestWholeScaleHalvesUp) {
    const struct {
        double dpi;
        int scale;
    } cases[] = {
        {0, 1},     {-96, 1},  {48, 1},   {72, 1},   {96, 1},   {120, 1}, {143.9, 1}, {144, 2},
        {168, 2},   {192, 2},  {239, 2},  {240, 3},  {288, 3},  {384, 4}, {1e9, kLargestScale},
        {NAN, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(DisplayScale, OverrideIsAWholeNumberInRangeOrNothing) {
    const struct {
        const char* text;
        int scale;
    } cases[] = {
        {"1", 1}, {"2", 2}, {"3", 3}, {"16", 16}, {"17", 0}, {"0", 0},    {"-2", 0}, {"+2", 0},
        {" 2", 0}, {"2 ", 0}, {"2.0", 0}, {"1.5", 0}, {"two", 0}, {"", 0}, {nullptr, 0},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseScale(c.text), c.scale) << (c.text ? c.text : "(none)");
}

TEST(DisplayScale, LoweredUntilTheWindowFitsNeverBelowOne) {
    EXPECT_EQ(ScaleThatFits(2, 660, 610, 1920, 1040), 1);  // a 1080p screen with a panel
    EXPECT_EQ(ScaleThatFits(2, 660, 610, 3840, 2100), 2);
    EXPECT_EQ(ScaleThatFits(3, 660, 610, 3840, 2100), 3);
    EXPECT_EQ(ScaleThatFits(4, 660, 610, 3840, 2100), 3);
    EXPECT_EQ(ScaleThatFits(2, 660, 610, 1320, 1220), 2);  // exactly the area
    EXPECT_EQ(ScaleThatFits(2, 660, 610, 1319, 1220), 1);
    EXPECT_EQ(ScaleThatFits(3, 660, 610, 640, 480), 1);    // not even k = 1 fits: 1
    EXPECT_EQ(ScaleThatFits(0, 660, 610, 3840, 2100), 1);
}

TEST(DisplayScale, ScreenDistancesRoundDownToProgramPixels) {
    const struct {
        int screen, scale, program;
    } cases[] = {
        {0, 2, 0},   {1, 2, 0},   {2, 2, 1},   {1281, 2, 640}, {1282, 2, 641}, {-1, 2, -1},
        {-2, 2, -1}, {-3, 2, -2}, {5, 3, 1},   {-1, 3, -1},    {-4, 3, -2},    {7, 1, 7},
        {-7, 1, -7},
    };
    for (const auto& c : cases) EXPECT_EQ(Unscale(c.screen, c.scale), c.program) << c.screen << " / " << c.scale;
}

// Every screen pixel of the scaled picture is the picture pixel whose block
// it lies in: distinct values per pixel and channel catch a shifted block,
// a swapped channel or a row copied to the wrong place.
TEST(DisplayScale, ScaledCanvasShowsEachPixelAsAWholeBlock) {
    auto picture = std::make_unique<CanvasImage>();
    FillWithPositions(*picture);
    for (int k : {1, 2, 3}) {
        std::vector<uint8_t> scaled(static_cast<size_t>(CanvasImage::kStride) * CanvasImage::kHeight * k * k, 0xEE);
        ScaleCanvas(*picture, k, scaled.data());
        int wrong = 0;
        for (int y = 0; y < CanvasImage::kHeight * k; ++y)
            for (int x = 0; x < CanvasImage::kWidth * k; ++x) {
                const uint8_t* got = &scaled[(static_cast<size_t>(y) * CanvasImage::kWidth * k + x) * 3];
                const uint8_t* want = picture->pixels + (y / k) * CanvasImage::kStride + (x / k) * 3;
                if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
                    if (++wrong <= 5) ADD_FAILURE() << "k=" << k << ": screen pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0) << "k=" << k;
    }
}

// The 32-bit form, made band by band into rows with room to spare: every
// screen pixel is its block's picture pixel as 0x00RRGGBB, and the spare
// bytes at each row's end are never written.
TEST(DisplayScale, ScaledCanvasIn32BitBandsShowsEachPixelAsAWholeBlock) {
    auto picture = std::make_unique<CanvasImage>();
    FillWithPositions(*picture);
    for (int k : {1, 2, 3}) {
        const size_t stride = static_cast<size_t>(CanvasImage::kWidth) * k * 4 + 12;
        std::vector<uint8_t> scaled(stride * CanvasImage::kHeight * k, 0xEE);
        const int bands[][2] = {{0, 7}, {7, 200}, {200, 481}, {481, 481}};  // uneven, the last one empty
        for (const auto& band : bands)
            CanvasRowsToXrgb(*picture, k, band[0], band[1], scaled.data() + stride * k * band[0], stride);
        int wrong = 0;
        for (int y = 0; y < CanvasImage::kHeight * k; ++y) {
            const uint8_t* row = &scaled[y * stride];
            for (int x = 0; x < CanvasImage::kWidth * k; ++x) {
                uint32_t got;
                std::memcpy(&got, row + x * 4, 4);
                const uint8_t* p = picture->pixels + (y / k) * CanvasImage::kStride + (x / k) * 3;
                if (got != (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]))
                    if (++wrong <= 5) ADD_FAILURE() << "k=" << k << ": screen pixel (" << x << ", " << y << ")";
            }
            for (size_t i = CanvasImage::kWidth * k * 4; i < stride; ++i)
                if (row[i] != 0xEE && ++wrong <= 5) ADD_FAILURE() << "k=" << k << ": spare byte of row " << y;
        }
        EXPECT_EQ(wrong, 0) << "k=" << k;
    }
}
