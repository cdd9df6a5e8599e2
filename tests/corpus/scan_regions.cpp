// Scans a file for bitmaps the way the viewer does and prints what it found:
// the corpus test's driver. Prints one line per region: the first region, then
// those "next bitmap" visits from there on: start, length, width, score.
// With --slices it prints every slice's score and width instead.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "viewer/bitmap_regions.h"
#include "viewer/bitmap_score.h"
#include "viewer/file_data.h"
#include "viewer/file_scan.h"
#include "viewer/view_limits.h"

namespace {

// The span read and scored at a time: a multiple of the slice.
constexpr size_t kSpanBytes = size_t{8} << 20;

// Reads up to count bytes at position; 0 at the end or on an error.
size_t ReadAt(FILE* file, int64_t position, uint8_t* into, size_t count) {
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, count, file);
}

// Prints every slice's start, width and score, the file read span by span.
int PrintSlices(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return 2;
    }
    std::vector<uint8_t> span(kSpanBytes);
    std::vector<WidthScore> scores;
    int64_t position = 0;
    for (size_t got; (got = ReadAt(file, position, span.data(), span.size())) > 0; position += static_cast<int64_t>(got))
        ScoreSpan(span.data(), got, position, kScoreSliceBytes, scores);
    std::fclose(file);
    for (size_t k = 0; k < scores.size(); ++k)
        std::printf("%" PRId64 " %d %.3f\n", static_cast<int64_t>(k) * kScoreSliceBytes, scores[k].width,
                    scores[k].score);
    return 0;
}

// Prints the first region and those "next bitmap" visits from there on, as
// the viewer finds them: its own scan, on a thread of its own.
int PrintRegions(const char* path) {
    int64_t size = 0;
    const int handle = OpenForReading(path, &size);
    if (handle < 0) {
        std::fprintf(stderr, "%s: cannot be opened\n", path);
        return 2;
    }
    std::unique_ptr<FileData> data(FileData::OfHandle(handle));
    FileScan scan;
    ScanFindings found;
    scan.Start(data.get(), size, kMapRows, nullptr);
    while (!found.complete)
        if (!scan.Take(found)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::vector<BitmapRegion>& regions = found.regions;
    for (const BitmapRegion* r = regions.empty() ? nullptr : &regions[0]; r; r = NextRegion(regions, r->start))
        std::printf("%" PRId64 " %" PRId64 " %d %.3f\n", r->start, r->length, r->width, r->score);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool slices = argc == 3 && std::strcmp(argv[1], "--slices") == 0;
    if (argc != 2 && !slices) {
        std::fprintf(stderr, "usage: scan_regions [--slices] FILE\n");
        return 2;
    }
    return slices ? PrintSlices(argv[2]) : PrintRegions(argv[1]);
}
