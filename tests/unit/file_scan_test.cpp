// The scan of a whole file in the background: what it finds, that it finds
// the same regions as the finder over the whole file, and that it stops at
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/canvas_check.h"
#include "tests/support/font_fixture.h"
#include "tests/support/scan_fixture.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"

namespace {

std::atomic<int> wakes{0};
void CountWake() { ++wakes; }

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
}

// Random bytes with fonts laid into them at the positions.
struct Placed {
    int64_t at;
    int width;
};
std::vector<uint8_t> WithFonts(size_t size, const std::vector<Placed>& fonts) {
    std::vector<uint8_t> bytes = RandomBytes(size, 7);
    for (const Placed& p : fonts) {
        const std::vector<uint8_t> font = MakeFont(p.width, 256, 40 + p.width);
        std::memcpy(bytes.data() + p.at, font.data(), font.size());
    }
    return bytes;
}

// Takes into f until the scan has handed over its last findings.
void TakeUntilComplete(FileScan& scan, ScanFindings& f) {
    for (int k = 0; k < 3000 && !f.complete; ++k) {
        if (!scan.Take(f)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The scan's last findings, taken into new ones.
ScanFindings Finished(FileScan& scan) {
    ScanFindings f;
    TakeUntilComplete(scan, f);
    return f;
}

// The regions of the whole file at once, as the finder gives them.
std::vector<BitmapRegion> WholeFileRegions(const std::vector<uint8_t>& bytes) {
    std::vector<WidthScore> slices;
    ScoreSpan(bytes.data(), bytes.size(), 0, kScoreSliceBytes, slices);
    const ReadBytesAt read = ReaderOf(bytes);
    const auto size = static_cast<int64_t>(bytes.size());
    ScoreAcrossSlices(slices, 0, kScoreSliceBytes, size, read);
    std::vector<BitmapRegion> regions = FindRegions(slices, kScoreSliceBytes, size);
    RefineRegions(regions, kScoreSliceBytes, read);
    return regions;
}

TEST(FileScan, FindsWhatTheWholeFileFinderFindsSpanBySpan) {
    // Spans are 1 MiB, scored by as many threads as there are processors
    // (up to four) and placed in order: fonts on both sides of a span's end
    // and near the file's end, in a file of a few spans and in one of many.
    const struct {
        size_t size;
        std::vector<Placed> fonts;
    } kCases[] = {
        {3 << 20, {{300000, 2}, {(1 << 20) - 2000, 1}, {2500000, 3}, {(3 << 20) - 8000, 1}}},
        {19 << 20,
         {{(2 << 20) - 3000, 2}, {(5 << 20) - 100, 1}, {(8 << 20) + 5000, 3}, {(9 << 20) - 4000, 1},
          {(13 << 20) - 1500, 2}, {(14 << 20) - 700, 1}, {(19 << 20) - 9000, 2}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> bytes = WithFonts(c.size, c.fonts);
        std::unique_ptr<FileData> data(FileData::OfBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
        FileScan scan;
        wakes = 0;
        scan.Start(data.get(), static_cast<int64_t>(bytes.size()), 481, CountWake);
        const ScanFindings f = Finished(scan);
        ASSERT_TRUE(f.complete);
        EXPECT_GE(wakes.load(), 1);
        EXPECT_EQ(f.scored, static_cast<int64_t>(bytes.size()));
        const std::vector<BitmapRegion> whole = WholeFileRegions(bytes);
        ASSERT_EQ(f.regions.size(), whole.size());
        for (size_t k = 0; k < whole.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(f.regions[k].start, whole[k].start);
            EXPECT_EQ(f.regions[k].length, whole[k].length);
            EXPECT_EQ(f.regions[k].width, whole[k].width);
        }
        ASSERT_GE(f.regions.size(), c.fonts.size());
    }
}

// A sparse file, as memory dumps are: a few stretches of data (fonts among
// random bytes, one across a span's end) with holes between, the holes
// skipped unread where the system tells them. The map and the regions are
// those of the same bytes in memory, zeros and all.
TEST(FileScan, ASparseFileScansAsItsBytesDo) {
    const std::string dir = MakeTempDir(), path = dir + kPathSeparator + "sparse.bin";
    constexpr int64_t kSize = int64_t{40} << 20;
    const struct {
        int64_t at;
        size_t length;
    } kStretches[] = {{0, 300000}, {(9 << 20) - 100000, 250000}, {(23 << 20) + 4096, 70000}, {kSize - 50000, 50000}};
    std::vector<uint8_t> bytes(static_cast<size_t>(kSize), 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    uint32_t seed = 1;
    for (const auto& s : kStretches) {
        const std::vector<uint8_t> data =
            WithFonts(s.length, {{static_cast<int64_t>(s.length / 3), 1 + static_cast<int>(seed % 2)}});
        std::copy(data.begin(), data.end(), bytes.begin() + s.at);
        std::fseek(f, static_cast<long>(s.at), SEEK_SET);  // past the end: a hole before it
        std::fwrite(data.data(), 1, data.size(), f);
        ++seed;
    }
    std::fclose(f);
    int64_t size = 0;
    std::unique_ptr<FileData> onDisk(FileData::OfHandle(OpenForReading(path, &size)));
    std::unique_ptr<FileData> inMemory(FileData::OfBytes(bytes.data(), kSize));
    ASSERT_EQ(size, kSize);
    ScanFindings found[2];
    FileScan scan;
    for (int k = 0; k < 2; ++k) {
        scan.Start(k == 0 ? onDisk.get() : inMemory.get(), kSize, 481, nullptr);
        found[k] = Finished(scan);
        ASSERT_TRUE(found[k].complete);
    }
    EXPECT_EQ(found[0].rows, found[1].rows);
    ASSERT_EQ(found[0].regions.size(), found[1].regions.size());
    for (size_t k = 0; k < found[0].regions.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(found[0].regions[k].start, found[1].regions[k].start);
        EXPECT_EQ(found[0].regions[k].length, found[1].regions[k].length);
        EXPECT_EQ(found[0].regions[k].width, found[1].regions[k].width);
    }
    EXPECT_GE(found[0].regions.size(), 4u);
    onDisk.reset();
    RemoveTree(dir);
}

TEST(FileScan, MapRowsAreBrightWhereTheFontsLieAndQuietElsewhere) {
    const std::vector<uint8_t> bytes = WithFonts(1 << 20, {{500000, 2}});
    std::unique_ptr<FileData> data(FileData::OfBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    FileScan scan;
    scan.Start(data.get(), static_cast<int64_t>(bytes.size()), 100, nullptr);
    const ScanFindings f = Finished(scan);
    ASSERT_EQ(f.rows.size(), 100u);
    const int fontRow = static_cast<int>(int64_t{502000} * 100 / static_cast<int64_t>(bytes.size()));
    for (int r = 0; r < 100; ++r) {
        SCOPED_TRACE(r);
        EXPECT_GE(f.rows[r], 0.0f) << "every row is scored";
        if (r == fontRow) {
            EXPECT_GE(f.rows[r], kBitmapThreshold);
        } else if (std::abs(r - fontRow) > 1) {
            EXPECT_LT(f.rows[r], kBitmapThreshold);
        }
    }
}

TEST(FileScan, SmallFilesFillEveryRowOfTheMap) {
    const std::vector<uint8_t> bytes = MakeFont(1, 40, 3);  // under one slice, under the rows of the map
    std::unique_ptr<FileData> data(FileData::OfBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    FileScan scan;
    scan.Start(data.get(), static_cast<int64_t>(bytes.size()), 481, nullptr);
    const ScanFindings f = Finished(scan);
    ASSERT_TRUE(f.complete);
    for (float row : f.rows) EXPECT_GE(row, 0.0f);
}

TEST(FileScan, StopEndsTheWorkAtOnceAndANewStartScansTheNewData) {
    const std::vector<uint8_t> big = RandomBytes(size_t{64} << 20, 9);
    std::unique_ptr<FileData> bigData(FileData::OfBytes(big.data(), static_cast<int64_t>(big.size())));
    FileScan scan;
    scan.Start(bigData.get(), static_cast<int64_t>(big.size()), 481, nullptr);
    scan.Stop();  // returns once the thread has ended: the data may go
    ScanFindings f;
    scan.Take(f);
    EXPECT_FALSE(f.complete);
    EXPECT_LT(f.scored, static_cast<int64_t>(big.size()));
    bigData.reset();

    const std::vector<uint8_t> small = WithFonts(200000, {{100000, 1}});
    std::unique_ptr<FileData> smallData(FileData::OfBytes(small.data(), static_cast<int64_t>(small.size())));
    scan.Start(smallData.get(), static_cast<int64_t>(small.size()), 481, nullptr);
    f = Finished(scan);
    ASSERT_TRUE(f.complete);
    EXPECT_EQ(f.size, static_cast<int64_t>(small.size()));
    ASSERT_EQ(f.regions.size(), 1u);
    EXPECT_EQ(f.regions[0].width, 1);
}

TEST(FileScan, HandsEachRegionOverOnceAndANewScanStartsAfresh) {
    // Many regions, taken while the scan runs (long enough for several
    // hand-overs): each comes once, in order, and together they are the
    // whole file's.
    constexpr int64_t kSize = int64_t{96} << 20;
    std::vector<Placed> fonts;
    for (int64_t at = 20000; at + 8192 < kSize; at += 600000) fonts.push_back({at, 1 + static_cast<int>(at % 3)});
    const std::vector<uint8_t> bytes = WithFonts(static_cast<size_t>(kSize), fonts);
    std::unique_ptr<FileData> data(FileData::OfBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    FileScan scan;
    scan.Start(data.get(), static_cast<int64_t>(bytes.size()), 481, nullptr);
    ScanFindings f;
    int takes = 0;
    for (int k = 0; k < 60000 && !f.complete; ++k) {
        if (scan.Take(f))
            ++takes;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(f.complete);
    EXPECT_GT(takes, 1);
    const std::vector<BitmapRegion> whole = WholeFileRegions(bytes);
    ASSERT_EQ(f.regions.size(), whole.size());
    for (size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(f.regions[k].start, whole[k].start) << k;

    // The same findings taken from the next scan hold that scan's regions only.
    const std::vector<uint8_t> small = WithFonts(200000, {{100000, 2}});
    std::unique_ptr<FileData> smallData(FileData::OfBytes(small.data(), static_cast<int64_t>(small.size())));
    scan.Start(smallData.get(), static_cast<int64_t>(small.size()), 481, nullptr);
    f.complete = false;  // still the first scan's: taking goes on until the second's are complete
    TakeUntilComplete(scan, f);
    ASSERT_TRUE(f.complete);
    ASSERT_EQ(f.regions.size(), 1u);
    EXPECT_EQ(f.regions[0].width, 2);
}

TEST(FileScan, NoDataIsCompleteAtOnceWithNothingFound) {
    FileScan scan;
    scan.Start(nullptr, 0, 481, nullptr);
    ScanFindings f;
    ASSERT_TRUE(scan.Take(f));
    EXPECT_TRUE(f.complete);
    EXPECT_TRUE(f.regions.empty());
}

}  // namespace
