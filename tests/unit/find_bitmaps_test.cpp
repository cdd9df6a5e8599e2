// "Next bitmap", "Previous bitmap", "Guess width" and the map, through the
// viewer's own handlers on the test back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/full_viewer.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "tests/support/canvas_check.h"
#include "tests/support/font_fixture.h"
#include "tests/support/test_backend.h"
#include "variant/compact_viewer.h"
#include "viewer/file_scan.h"
#include "viewer/redraw.h"
#include "viewer/view_limits.h"
#include "viewer/viewer.h"

namespace {

// Where the fixture's fonts lie, and their widths.
constexpr int64_t kFirstFont = 300000, kSecondFont = 900000;
constexpr size_t kFileSize = 1200000;

// Hands the scan's findings to the viewer until the whole file is scored.
void WaitForScan() {
    for (int k = 0; k < 3000 && !FileFindings().complete; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TakeScanFindings();
    }
}

// "Guess width" with the byte at `position` shown first at width 1.
void GuessWidthAt(int64_t position) {
    TkSetScrollPosition(Ctl(WidthScroll), 1);
    TkSetScrollPosition(Ctl(RowScroll), position);
    Redraw();
    DispatchMenu(MenuGuessWidth);
}

class FindBitmapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        home = CurrentDirectory();
        std::mt19937 random(3);
        std::vector<uint8_t> bytes(kFileSize);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        const std::vector<uint8_t> two = MakeFont(2, 256, 11), one = MakeFont(1, 256, 12);
        std::memcpy(bytes.data() + kFirstFont, two.data(), two.size());
        std::memcpy(bytes.data() + kSecondFont, one.data(), one.size());
        path = dir + kPathSeparator + "fonts.bin";
        WriteFile(path, bytes);
        StartTestViewer(fullViewer, path);
        WaitForScan();
        ASSERT_TRUE(FileFindings().complete);
    }
    void TearDown() override {
        EndViewer();
        ChangeDirectory(home);
        RemoveTree(dir);
    }
    std::string dir, home, path;
};

// Whether the view starts at most one slice before a font, at its width.
void ExpectAtFont(int64_t font, int width) {
    EXPECT_LE(Displacement(), font);
    EXPECT_GT(Displacement(), font - kScoreSliceBytes);
    EXPECT_EQ(BytesPerRow(), width);
    EXPECT_NE(TkTitle().find("sprsize:" + std::to_string(width)), std::string::npos) << TkTitle();
    EXPECT_NE(TkTitle().find("disp:" + std::to_string(Displacement())), std::string::npos) << TkTitle();
}

TEST_F(FindBitmapsTest, NextAndPreviousMoveFromRegionToRegionAndSayWhenThereIsNoMore) {
    TestBackend& b = CurrentTestBackend();
    ASSERT_EQ(FileFindings().regions.size(), 2u);
    DispatchMenu(MenuNextBitmap);
    ExpectAtFont(kFirstFont, 2);
    EXPECT_EQ(b.status.rfind("bitmap at ", 0), 0u) << b.status;
    DispatchMenu(MenuNextBitmap);
    ExpectAtFont(kSecondFont, 1);
    const int64_t last = Displacement();
    DispatchMenu(MenuNextBitmap);
    EXPECT_EQ(Displacement(), last) << "stays at the last";
    EXPECT_EQ(b.status, "no bitmap after this one");
    DispatchMenu(MenuPreviousBitmap);
    ExpectAtFont(kFirstFont, 2);
    DispatchMenu(MenuPreviousBitmap);
    EXPECT_EQ(b.status, "no bitmap before this one");
    ExpectAtFont(kFirstFont, 2);
}

TEST_F(FindBitmapsTest, GuessWidthSetsTheBestAndShowsThreeWithTheirScores) {
    TestBackend& b = CurrentTestBackend();
    GuessWidthAt(kFirstFont);  // the two-byte font from its first byte
    EXPECT_EQ(BytesPerRow(), 2);
    EXPECT_EQ(Displacement(), kFirstFont) << "the first byte shown stays";
    EXPECT_EQ(b.status.rfind("best widths: 2 (0.", 0), 0u) << b.status;
    EXPECT_EQ(std::count(b.status.begin(), b.status.end(), '('), 3) << b.status;
}

// A cursor of 1 bit per pixel behind its header (32 pixels wide, so 4 bytes a
// row; its pixels strokes that read best one byte wide), in random bytes:
// "Guess width" within it takes the header's width, and elsewhere the score's.
TEST(FindBitmapsHeader, GuessWidthWithinAPictureTakesTheWidthItsHeaderTells) {
    const std::string dir = MakeTempDir(), home = CurrentDirectory();
    std::mt19937 random(5);
    std::vector<uint8_t> bytes(200000);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    constexpr size_t kHeader = 100000, kPixels = kHeader + 40 + 8;
    const uint8_t header[40] = {40, 0, 0, 0, 32, 0, 0, 0, 64, 0, 0, 0, 1, 0, 1, 0};
    std::memcpy(bytes.data() + kHeader, header, sizeof header);
    const uint8_t colours[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(bytes.data() + kHeader + 40, colours, sizeof colours);
    const std::vector<uint8_t> strokes = MakeFont(1, 256, 4);
    std::memcpy(bytes.data() + kPixels, strokes.data(), 256);
    std::memset(bytes.data() + kPixels + 128, 0xFF, 128);  // the mask
    const std::string path = dir + kPathSeparator + "cursor.bin";
    WriteFile(path, bytes);
    TestBackend& b = StartTestViewer(fullViewer, path);
    WaitForScan();
    ASSERT_TRUE(FileFindings().complete);
    for (const int64_t at : {int64_t{kPixels}, int64_t{kPixels} + 60}) {
        SCOPED_TRACE(at);
        GuessWidthAt(at);
        EXPECT_EQ(BytesPerRow(), 4);
        EXPECT_EQ(Displacement(), at) << "the first byte shown stays";
        EXPECT_EQ(b.status.rfind("best widths: 4 (1.00), ", 0), 0u) << b.status;
        EXPECT_EQ(std::count(b.status.begin(), b.status.end(), '('), 3) << b.status;
        EXPECT_EQ(std::count(b.status.begin(), b.status.end(), '4'), 1) << "each width named once: " << b.status;
    }
    // Before the header, the bytes' own score decides.
    GuessWidthAt(kHeader - 2000);
    EXPECT_EQ(b.status.find("(1.00)"), std::string::npos) << b.status;
    EndViewer();
    ChangeDirectory(home);
    RemoveTree(dir);
}

TEST_F(FindBitmapsTest, TheMapShowsTheFontsBrightAndMarksTheViewAndAPressMovesIt) {
    const ControlModel& map = TkModel(Ctl(MapStrip));
    ASSERT_EQ(map.colours.size(), static_cast<size_t>(kMapRows));
    const int fontRow = static_cast<int>((kFirstFont + 1000) * kMapRows / static_cast<int64_t>(kFileSize));
    EXPECT_NE(map.colours[fontRow], map.colours[10]) << "the font stands out from the random bytes";
    EXPECT_EQ(map.markFrom, 0);
    TkUserStrip(Ctl(MapStrip), EventLeftDown, 240);
    DispatchMessage(TkWait());
    // The first byte of the row's share of the file.
    const auto rowStart = [](int64_t row) { return (row * static_cast<int64_t>(kFileSize) + kMapRows - 1) / kMapRows; };
    EXPECT_EQ(Displacement(), rowStart(240));
    EXPECT_EQ(map.markFrom, 240);
    TkUserStrip(Ctl(MapStrip), EventMouseMove, 100000);  // dragged below the map: its last row
    DispatchMessage(TkWait());
    EXPECT_EQ(Displacement(), rowStart(kMapRows - 1));
    EXPECT_EQ(map.markTo, kMapRows - 1);
}

TEST(FindBitmapsCompact, TheCompactViewerHasNeitherMapNorFind) {
    TestBackend& b = StartTestViewer(compactViewer);
    EXPECT_EQ(Ctl(MapStrip), -1);
    for (const MenuEntry& e : b.menu)
        if (e.text) {
            EXPECT_STRNE(e.text, "Find");
        }
    EndViewer();
}

}  // namespace
